#!/usr/bin/env bash
# The demo in a real window under Xvfb, as a player would start it: time from start to the
# first picture, processor time used until then, processor load and presents per second while
# the picture stands still, and anonymous memory (RssAnon). With Debian's `onscripter`
# installed, the same 800 x 600 background is shown by it too, runs alternating, for a
# yardstick. A third program shows the same picture with a 32 x 32 square changing 30 times a
# second (a blinking cursor) through the engine's renderer, and the demo shows a text page with
# its blinking page-end marker. See README.md (Benchmarks).
#
# usage: bench/window_bench.sh [BUILD_DIR]     (default build-bench)
# environment: RUNS (default 3), MEASURE_MS (still-screen window, default 10000),
#              KAGAMI (engine binary, default BUILD_DIR/src/app/kagami; set it to measure
#              another build of the engine on the same demo)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-bench}
runs=${RUNS:-3}
measure_ms=${MEASURE_MS:-10000}
kagami=${KAGAMI:-$build/src/app/kagami}
probe=$build/bench/kagami-window-probe
counter=$build/bench/libkagami_present_counter.so
blink=$build/bench/kagami-blink-scene
picture=$build/demo/stage/bg/BG/hall.png

for f in "$kagami" "$probe" "$counter" "$blink" "$picture" "$build/demo/game/system.pkd"; do
    if [ ! -e "$f" ]; then
        echo "missing $f: build the engine, the demo and the benchmarks in $build first" >&2
        exit 1
    fi
done
if ! command -v xvfb-run >/dev/null; then
    echo "xvfb-run is needed (Debian package xvfb)" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The engine writes its system files into the game directory: run a copy.
mkdir -p "$work/kagami"
cp "$build"/demo/game/*.pkd "$work/kagami/"

onscripter=$(command -v onscripter || ls /usr/games/onscripter 2>/dev/null || true)
if [ -n "$onscripter" ]; then
    # The same picture, shown at once and kept until a click, in an 800 x 600 window.
    mkdir -p "$work/ons"
    cp "$picture" "$work/ons/hall.png"
    ln -s "$(fc-match -f '%{file}' sans)" "$work/ons/default.ttf"
    printf ';mode800\r\n*define\r\ngame\r\n*start\r\nbg "hall.png",1\r\n*still\r\nclick\r\ngoto *still\r\n' \
        >"$work/ons/0.txt"
else
    echo "(onscripter is not installed: measuring Kagami alone)" >&2
fi

measure() {
    local name=$1
    local share=$2
    shift 2
    local line
    line=$(xvfb-run -a -s "-screen 0 800x600x24" "$probe" --reference "$picture" \
        --match-share "$share" --counter-lib "$(realpath "$counter")" \
        --measure-ms "$measure_ms" -- "$@" 2>/dev/null) ||
        line="failed"
    echo "$name $line" | tee -a "$work/results"
}

for ((run = 1; run <= runs; ++run)); do
    measure kagami 0.95 "$(realpath "$kagami")" --game "$work/kagami" --start bench_still
    # The message window covers part of the picture.
    measure kagami-text 0.7 "$(realpath "$kagami")" --game "$work/kagami" --start bench_text
    measure kagami-blink 0.95 "$(realpath "$blink")" "$(realpath "$picture")"
    if [ -n "$onscripter" ]; then
        measure onscripter 0.95 "$onscripter" -r "$work/ons"
    fi
done

echo
echo "medians over $runs runs:"
awk '
$2 == "failed" { next }
{
    name = $1
    names[name] = 1
    for (i = 2; i <= NF; ++i) {
        split($i, kv, "=")
        key[kv[1]] = 1
        n = ++count[name, kv[1]]
        value[name, kv[1], n] = kv[2]
    }
}
END {
    for (name in names) {
        line = name
        for (k in key) {
            n = count[name, k]
            # insertion sort, then the middle value
            for (i = 2; i <= n; ++i) {
                v = value[name, k, i]
                for (j = i - 1; j >= 1 && value[name, k, j] > v + 0; --j) {
                    value[name, k, j + 1] = value[name, k, j]
                }
                value[name, k, j + 1] = v
            }
            line = line " " k "=" value[name, k, int((n + 1) / 2)]
        }
        print line
    }
}' "$work/results" | sort
