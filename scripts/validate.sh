#!/usr/bin/env bash
# Runs the third-party VST3 validators on the built bundle:
#   pluginval at strictness 10 with two random seeds, under xvfb-run (its editor
#   tests need a display), and Steinberg's VST3 validator with its extended tests (-e).
# Usage: scripts/validate.sh [BUNDLE]   (default: the Release bundle in the build folder)
# The binaries come from LIRRA_PLUGINVAL and LIRRA_VST3_VALIDATOR, else ../shared/tools/.
# LIRRA_PLUGINVAL_SEEDS fixes the seeds (e.g. "12345 777") to repeat a run.
# Exit status: 0 all passed, 1 a validator failed, 77 a validator or xvfb-run is missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LIRRA_BUILD_DIR:-$root/build}"
bundle="${1:-$build/LirraPlugin_artefacts/Release/VST3/Quillmere Lirra.vst3}"
tools="$root/../shared/tools"
pluginval="${LIRRA_PLUGINVAL:-$tools/pluginval}"
validator="${LIRRA_VST3_VALIDATOR:-$tools/validator}"
logs="$build/validate"

missing=()
[ -x "$pluginval" ] || missing+=("pluginval ($pluginval; set LIRRA_PLUGINVAL)")
[ -x "$validator" ] || missing+=("VST3 validator ($validator; set LIRRA_VST3_VALIDATOR)")
command -v xvfb-run > /dev/null || missing+=("xvfb-run (scripts/setup.sh installs xvfb)")
if [ ${#missing[@]} -gt 0 ]; then
    echo "validate: skipped, not found: $(printf '%s; ' "${missing[@]}" | sed 's/; $//')"
    exit 77
fi

if [ ! -d "$bundle" ]; then
    echo "validate: no bundle at $bundle (build first)" >&2
    exit 1
fi

mkdir -p "$logs"
read -r -a seeds <<< "${LIRRA_PLUGINVAL_SEEDS:-$(( (RANDOM << 15) | RANDOM )) $(( (RANDOM << 15) | RANDOM ))}"

failed=0
for seed in "${seeds[@]}"; do
    log="$logs/pluginval-$seed.log"
    status=0
    xvfb-run -a -s "-screen 0 1280x1024x24" \
        "$pluginval" --strictness-level 10 --timeout-ms 120000 --random-seed "$seed" \
        --validate "$bundle" > "$log" 2>&1 || status=$?
    if [ "$status" -ne 0 ] || grep -q '^!!!' "$log"; then
        failed=1
        echo "validate: pluginval seed $seed FAILED (log: $log)"
        grep -E '^!!!|FAILED' "$log" | head -20 || true
    else
        echo "validate: pluginval seed $seed passed"
    fi
done

log="$logs/vst3-validator.log"
status=0
"$validator" -e "$bundle" > "$log" 2>&1 || status=$?
result="$(grep -E '^Result:' "$log" | tail -1 || true)"
if [ "$status" -ne 0 ] || ! grep -qE '^Result: [0-9]+ tests passed, 0 tests failed' "$log"; then
    failed=1
    echo "validate: VST3 validator FAILED: ${result:-no result} (log: $log)"
    grep -B4 '\[Failed\]' "$log" | head -40 || true
else
    echo "validate: VST3 validator: $result"
fi

exit "$failed"
