#!/usr/bin/env bash
# Sets up the machine, builds everything, runs every test and the third-party VST3
# validators (scripts/validate.sh); then, unless LIRRA_QUICK=1, a short fuzz run of
# each target (LIRRA_FUZZ_SECONDS, default 45) and the ThreadSanitizer pass.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LIRRA_BUILD_DIR:-$root/build}"
jobs="${LIRRA_JOBS:-$(nproc)}"

"$root/scripts/setup.sh"
"$root/scripts/build.sh"
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 600

# Without the validator binaries a developer run goes on (validate.sh says so in one
# line); under CI their absence fails the run.
status=0
"$root/scripts/validate.sh" || status=$?
if [ "$status" -eq 77 ] && [ "${CI:-}" = true ]; then
    echo "test: CI=true needs both validators" >&2
    exit 1
elif [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
    exit "$status"
fi

if [ "${LIRRA_QUICK:-0}" = 1 ]; then
    echo "test: LIRRA_QUICK=1, fuzzing and ThreadSanitizer skipped"
    exit 0
fi

# setup.sh installed clang; a missing compiler fails here rather than skipping.
LIRRA_JOBS="$jobs" "$root/scripts/fuzz.sh" "${LIRRA_FUZZ_SECONDS:-45}"

LIRRA_JOBS="$jobs" "$root/scripts/sanitize.sh" thread
