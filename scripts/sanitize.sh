#!/usr/bin/env bash
# Builds and runs tests under a sanitizer: scripts/sanitize.sh [thread|address]
# thread: the tests that run the engine across threads; address: every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
kind="${1:-thread}"
# Its own folder: never the main build that LIRRA_BUILD_DIR may point at.
build="${LIRRA_SANITIZE_BUILD_DIR:-$root/build-$kind}"
jobs="${LIRRA_JOBS:-$(nproc)}"

case "$kind" in
    thread)
        targets=(concurrency_tests smart_correction_tests engine_frame_tests state_thread_tests soak_tests)
        export TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}"
        # The soak test runs by time here: the fixed block count is too slow under TSan.
        export LIRRA_SOAK_SECONDS="${LIRRA_SOAK_SECONDS:-60}"
        ;;
    address)
        targets=(all)
        # JUCE keeps singletons alive until exit; leak reports there are noise.
        export ASAN_OPTIONS="detect_leaks=0 ${ASAN_OPTIONS:-}"
        # JUCE's FLAC reader left-shifts negative samples; g++ defines that as the arithmetic shift.
        mkdir -p "$build"
        printf 'shift-base:juce_FlacAudioFormat.cpp\n' > "$build/ubsan.supp"
        export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1 suppressions=$build/ubsan.supp ${UBSAN_OPTIONS:-}"
        ;;
    *)
        echo "usage: $0 [thread|address]" >&2
        exit 2
        ;;
esac

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLIRRA_SANITIZER="$kind"
cmake --build "$build" --parallel "$jobs" --target "${targets[@]}"

if [ "$kind" = thread ]; then
    labels="$(IFS='|'; echo "${targets[*]}")"
    ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 900 -L "^($labels)\$"
else
    ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 900
fi
