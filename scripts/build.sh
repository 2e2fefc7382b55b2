#!/usr/bin/env bash
# Configures and builds the plug-in, tools, tests and benchmarks (Release).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LIRRA_BUILD_DIR:-$root/build}"
jobs="${LIRRA_JOBS:-$(nproc)}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$build" --parallel "$jobs"
