#!/usr/bin/env bash
# Opens the editor in a real window under a virtual display, with a sung passage
# playing, and saves a PNG of every panel, a few EQ bands, the Learn states, the
# preset browser, a window made larger by the user and one at display scale 2.
#
#   scripts/screenshots.sh [FOLDER]     (default: build/screenshots)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LIRRA_BUILD_DIR:-$root/build}"
jobs="${LIRRA_JOBS:-$(nproc)}"
folder="$(realpath -m "${1:-$build/screenshots}")"

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLIRRA_BUILD_TESTS=ON > /dev/null
cmake --build "$build" --parallel "$jobs" --target editor_window

mkdir -p "$folder"
rm -f "$folder"/*.png
# A screen large enough for the window at display scale 2.
xvfb-run -a -s "-screen 0 2200x1400x24" "$build/bench/editor_window" shots "$folder"
echo "screenshots: $(ls "$folder"/*.png | wc -l) files in $folder"
