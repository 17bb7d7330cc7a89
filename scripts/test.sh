#!/usr/bin/env bash
# Installs what is needed, builds Kagami twice (Release with the benchmarks, and Debug with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs the whole test suite on both builds.
# Between them the two builds compile everything at -O3 and at -O0 with -Werror. Then the fuzz
# targets are built with clang and each runs for a short fixed number of inputs (scripts/fuzz.sh
# runs them long).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$(pwd)/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run_build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300
}

echo "== optimised build =="
run_build build-test -DCMAKE_BUILD_TYPE=Release -DKAGAMI_BUILD_BENCH=ON
echo "== sanitizer build =="
run_build build-asan -DCMAKE_BUILD_TYPE=Debug -DKAGAMI_SANITIZE=ON -DKAGAMI_BUILD_BENCH=OFF
echo "== fuzz targets, short runs =="
scripts/fuzz.sh --runs "${KAGAMI_FUZZ_RUNS:-20000}"
