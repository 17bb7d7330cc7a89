#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one of them.
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]   run TARGET for SECONDS
#   scripts/fuzz.sh --runs N [TARGET...]                    a short fixed run of each target
#   scripts/fuzz.sh --list                                  the targets
# Targets and their seeds: tests/fuzz/fuzz_*.cpp, tests/fuzz/corpus/TARGET (seeds made by
# kagami-fuzz-seeds; fuzz_bmp also holds the demo's special-glyph sheet from kagami-demo-art;
# the sound and movie seeds come from tests/fuzz/make_media_seeds.sh), tests/fuzz/dict/TARGET.dict,
# and tests/fuzz/regressions/TARGET (inputs that once failed; each run replays them first).
# New corpus entries go to build-fuzz/corpus/TARGET, failing inputs to build-fuzz/artifacts/TARGET/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

# Absolute paths throughout: some targets change into a scratch directory while they run.
build=$(realpath -m "${KAGAMI_FUZZ_BUILD:-build-fuzz}")
targets=(fuzz_pkd_archive fuzz_png fuzz_bmp fuzz_system_files fuzz_extra_mode_config
         fuzz_input_timeline fuzz_script fuzz_save_slot fuzz_lint fuzz_wav fuzz_ogg fuzz_movie)

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

build_targets() {
    # KAGAMI_FUZZ_NO_BUILD=1 runs the binaries as they are (long runs while the tree changes).
    [ -z "${KAGAMI_FUZZ_NO_BUILD:-}" ] || return 0
    CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKAGAMI_FUZZ=ON >/dev/null
    cmake --build "$build" -j "$(nproc)" --target "$@"
}

# Replays the kept failures of a target; every one must pass now.
replay_regressions() {
    local target=$1 dir=$root/tests/fuzz/regressions/$1
    if [ -d "$dir" ] && [ -n "$(ls -A "$dir")" ]; then
        "$build/tests/fuzz/$target" "$dir"/* >/dev/null 2>&1 || {
            echo "$target: a kept regression input fails again:" >&2
            "$build/tests/fuzz/$target" "$dir"/* 2>&1 | tail -40 >&2
            return 1
        }
    fi
}

# run TARGET libFuzzer-options...
run_target() {
    local target=$1
    shift
    local work=$build/corpus/$target artifacts=$build/artifacts/$target
    mkdir -p "$work" "$artifacts"
    local args=("-artifact_prefix=$artifacts/" "-timeout=20" "-rss_limit_mb=2048")
    if [ -f "$root/tests/fuzz/dict/$target.dict" ]; then
        args+=("-dict=$root/tests/fuzz/dict/$target.dict")
    fi
    replay_regressions "$target"
    "$build/tests/fuzz/$target" "${args[@]}" "$@" "$work" "$root/tests/fuzz/corpus/$target"
}

case "${1:-}" in
--list)
    printf '%s\n' "${targets[@]}"
    ;;
--runs)
    runs=$2
    shift 2
    chosen=("$@")
    [ ${#chosen[@]} -gt 0 ] || chosen=("${targets[@]}")
    build_targets "${chosen[@]}"
    for target in "${chosen[@]}"; do
        # The script target runs a whole scenario per input: it gets a hundredth of the runs;
        # the movie target starts a decoding thread per input: a tenth.
        n=$runs
        case $target in
        fuzz_script) n=$((runs / 100)) ;;
        fuzz_movie) n=$((runs / 10)) ;;
        esac
        echo "== $target: $n runs =="
        log=$build/$target.log
        if ! run_target "$target" -runs="$n" -print_final_stats=1 >"$log" 2>&1; then
            tail -60 "$log" >&2
            echo "$target failed; the input is in $build/artifacts/$target/" >&2
            exit 1
        fi
        grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$log"
    done
    ;;
"" | -h | --help)
    sed -n '2,10p' "$0"
    ;;
*)
    target=$1
    seconds=${2:?"scripts/fuzz.sh TARGET SECONDS"}
    shift 2
    build_targets "$target"
    run_target "$target" -max_total_time="$seconds" -print_final_stats=1 "$@"
    ;;
esac
