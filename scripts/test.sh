#!/usr/bin/env bash
# Sets up the machine, builds everything, runs every test and the third-party VST3
# validators (scripts/validate.sh), the Windows stage (scripts/test-windows.sh); then,
# unless LIRRA_QUICK=1, a short fuzz run of each target (LIRRA_FUZZ_SECONDS, default 45)
# and the ThreadSanitizer pass. Prints how long each stage took.
#
# The validators and the Windows stage need material from outside the repository (the
# folder ../shared beside it holds it). Without it a stage is skipped with one line that
# names what is missing; with CI=true a missing piece fails the run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LIRRA_BUILD_DIR:-$root/build}"
jobs="${LIRRA_JOBS:-$(nproc)}"

timings=()
stage() {
    local name="$1" began status=0
    shift
    began="$(date +%s)"
    "$@" || status=$?
    timings+=("$(printf '%-12s %5d s' "$name" $(( $(date +%s) - began )))")
    # 77: the stage could not run for want of outside material.
    if [ "$status" -eq 77 ]; then
        if [ "${CI:-}" = true ]; then
            echo "test: CI=true needs every stage; $name could not run" >&2
            exit 1
        fi
        timings[-1]+="  (skipped)"
    elif [ "$status" -ne 0 ]; then
        echo "test: stage $name failed" >&2
        exit "$status"
    fi
}

report() {
    echo "test: time per stage"
    printf '  %s\n' "${timings[@]}"
}
trap report EXIT

stage setup "$root/scripts/setup.sh"
stage build "$root/scripts/build.sh"
stage tests ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 600
stage validators "$root/scripts/validate.sh"

# The Windows stage: cross-build, its tests and the validator under Wine, the example
# render against Linux's. LIRRA_WINDOWS=0 skips it.
if [ "${LIRRA_WINDOWS:-1}" = 0 ]; then
    echo "test: LIRRA_WINDOWS=0, the Windows stage skipped"
else
    LIRRA_JOBS="$jobs" stage windows "$root/scripts/test-windows.sh"
fi

if [ "${LIRRA_QUICK:-0}" = 1 ]; then
    echo "test: LIRRA_QUICK=1, fuzzing and ThreadSanitizer skipped"
    exit 0
fi

# setup.sh installed clang; a missing compiler fails here rather than skipping.
LIRRA_JOBS="$jobs" stage fuzz "$root/scripts/fuzz.sh" "${LIRRA_FUZZ_SECONDS:-45}"
LIRRA_JOBS="$jobs" stage tsan "$root/scripts/sanitize.sh" thread
