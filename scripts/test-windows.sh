#!/usr/bin/env bash
# The Windows stage: cross-builds (scripts/build-windows.sh), then under Wine runs the
# test executables, Steinberg's Windows validator on the bundle, and the example vocal
# through the Windows tool (lirra synth, lirra render --learn), whose render must match
# the Linux tool's within float rounding. Exits non-zero on any failure.
#
#   LIRRA_WINDOWS_BUILD_DIR   the Windows build folder (default: build-windows/)
#   LIRRA_BUILD_DIR           the Linux build, for its lirra (default: build/)
#   LIRRA_VST3_VALIDATOR_EXE  the Windows validator (default: ../shared/tools/validator.exe)
#   LIRRA_JUCE_SOURCE         JUCE's source archive (default: ../shared/windows/juce-7.0.5-source.tar.xz)
#   LIRRA_JOBS                parallel jobs (default: all cores)
# Exit status: 0 passed, 1 a step failed, 77 skipped because the JUCE source archive or
# the Windows validator (material from outside the repository) is missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${LIRRA_WINDOWS_BUILD_DIR:-$root/build-windows}"
linux="${LIRRA_BUILD_DIR:-$root/build}"
shared="$(cd "$root/.." && pwd)/shared"
[ -d "$shared" ] || shared="$(cd "$root/../.." && pwd)/shared"   # from a worktree in a folder beside the main one
validator="${LIRRA_VST3_VALIDATOR_EXE:-$shared/tools/validator.exe}"
archive="${LIRRA_JUCE_SOURCE:-$shared/windows/juce-7.0.5-source.tar.xz}"
jobs="${LIRRA_JOBS:-$(nproc)}"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

fail() {
    echo "test-windows: $*" >&2
    exit 1
}

# Neither piece is in the repository (see docs/windows.md); without them the stage
# cannot run, which scripts/test.sh reports as a skip except under CI=true.
missing=()
[ -f "$archive" ] || missing+=("JUCE's source archive ($archive; set LIRRA_JUCE_SOURCE)")
[ -f "$validator" ] || missing+=("the Windows VST3 validator ($validator; set LIRRA_VST3_VALIDATOR_EXE)")
if [ ${#missing[@]} -gt 0 ]; then
    joined="$(printf '%s, ' "${missing[@]}")"
    echo "test-windows: skipped, missing ${joined%, }"
    exit 77
fi

start="$(date +%s)"
LIRRA_JUCE_SOURCE="$archive" LIRRA_WINDOWS_BUILD_DIR="$out" LIRRA_JOBS="$jobs" "$root/scripts/build-windows.sh"
build="$out/build"
bundle="$build/LirraPlugin_artefacts/Release/VST3/Quillmere Lirra.vst3"

# A prefix of the stage's own (the tests write into its user profile), with a home
# folder of its own so Wine links no folder of the real user's into it.
export WINEPREFIX="$out/wine/prefix" WINEDEBUG=-all HOME="$out/wine/home"
mkdir -p "$HOME" "$WINEPREFIX"
# One server for the whole stage (an earlier run's, if left, is ended first), ended with
# it; the first start creates the prefix.
"$wineserver" -k 2> /dev/null || true
"$wineserver" -p > "$out/wine.log" 2>&1 || fail "Wine's server does not start ($wineserver; log: $out/wine.log)"
trap '"$wineserver" -k 2> /dev/null || true' EXIT
timeout 300 "$wine" wineboot --init >> "$out/wine.log" 2>&1 \
    || fail "Wine does not start ($wine wineboot; log: $out/wine.log)"

echo "test-windows: tests under Wine"
labels="$(paste -sd'|' "$out/windows-tests.txt")"
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 900 -L "^($labels)\$" \
    || fail "tests failed under Wine"

echo "test-windows: Windows VST3 validator under Wine"
"$wine" "$validator" -e "$bundle" > "$out/validator.log" 2>&1 \
    || { tail -n 30 "$out/validator.log" >&2; fail "the validator failed on $bundle (log: $out/validator.log)"; }
grep -E '^Result:' "$out/validator.log" || true
grep -qE 'Result: [0-9]+ tests passed, 0 tests failed' "$out/validator.log" \
    || fail "the validator reported failures (log: $out/validator.log)"

# The example vocal through both builds of the tool: the synthesised input and the
# render with Learn's proposals applied, compared sample by sample. 32-bit float output,
# so only float rounding can tell the two apart.
echo "test-windows: example vocal, Windows tool against Linux tool"
lirra_linux="$linux/tools/lirra"
[ -x "$lirra_linux" ] || fail "the Linux tool is missing: $lirra_linux (build it first: scripts/build.sh)"
example="$out/example"
rm -rf "$example"
mkdir -p "$example"
(
    cd "$example"
    "$wine" "$build/tools/lirra.exe" synth windows-in.wav --seconds 12 > /dev/null
    "$wine" "$build/tools/lirra.exe" render windows-in.wav windows-out.wav --learn --float
    "$lirra_linux" synth linux-in.wav --seconds 12 > /dev/null
    "$lirra_linux" render linux-in.wav linux-out.wav --learn --float > /dev/null
) || fail "the example render failed"
# The inputs are 24-bit (one step is 1.19e-7); the renders floats of a signal below 1.
python3 "$root/scripts/compare-wav.py" "$example/linux-in.wav" "$example/windows-in.wav" 1.2e-7 \
    || fail "the Windows synth differs from the Linux synth"
python3 "$root/scripts/compare-wav.py" "$example/linux-out.wav" "$example/windows-out.wav" 1.0e-6 \
    || fail "the Windows render differs from the Linux render"

echo "test-windows: passed in $(( $(date +%s) - start )) s"
