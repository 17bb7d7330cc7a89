#!/usr/bin/env bash
# Builds Kagami and its demo game, then runs the demo: in a window when a display is there,
# otherwise headless for a few seconds, writing screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAGAMI_BUILD_TESTS=OFF >/dev/null
cmake --build build --target kagami kagami-pack demo_game

game=build/demo/game
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec build/src/app/kagami --game "$game" "$@"
fi

shots="$(pwd)/build/screenshots"
mkdir -p "$shots"
echo "No display: running the demo headless for 600 frames (10 s of game time)."
# At the title the player points at the first item and starts a new game.
timeline="$shots/title-input.txt"
printf '40 move 120 240\n50 click left 120 240\n' >"$timeline"
build/src/app/kagami --game "$game" --headless --frames 600 --log-stdout --input "$timeline" \
    --screenshot "30:$shots/frame-0030.png" --screenshot "240:$shots/frame-0240.png" \
    --screenshot "420:$shots/frame-0420.png" --screenshot "600:$shots/frame-0600.png" "$@"
echo "Screenshots:"
ls -1 "$shots"/frame-*.png
