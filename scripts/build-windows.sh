#!/usr/bin/env bash
# Cross-builds the plug-in for Windows x64 with mingw-w64 (Release, statically linked):
# the VST3 bundle, the Standalone app, the lirra tool and the test executables that need
# no display, into build-windows/ (LIRRA_WINDOWS_BUILD_DIR). Extra arguments are build
# targets instead of those.
#
#   LIRRA_JUCE_SOURCE          JUCE source archive (default: ../shared/windows/juce-7.0.5-source.tar.xz)
#   LIRRA_WINDOWS_BUILD_DIR    build folder (default: build-windows/ in the source tree)
#   LIRRA_JOBS                 parallel compile jobs (default: all cores)
#
# The archive is unpacked into the build folder (again whenever it changes), never into
# the source tree. GoogleTest is built from Debian's googletest sources with the same
# toolchain. The tests are listed and run under Wine by ctest (scripts/test-windows.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${LIRRA_WINDOWS_BUILD_DIR:-$root/build-windows}"
shared="$(cd "$root/.." && pwd)/shared"
[ -d "$shared" ] || shared="$(cd "$root/../.." && pwd)/shared"   # from a worktree in a folder beside the main one
archive="${LIRRA_JUCE_SOURCE:-$shared/windows/juce-7.0.5-source.tar.xz}"
jobs="${LIRRA_JOBS:-$(nproc)}"
toolchain="$root/cmake/WindowsToolchain.cmake"
wine=/usr/lib/wine/wine64

# The test executables that run without a display (the editor's tests paint).
windows_tests=(engine_frame_tests concurrency_tests deesser_tests compressor_tests eq_tests
               wide_vs_plain_loops_tests fast_vs_exact_formulas_tests parameter_tests processor_tests audio_thread_tests vst3_host_tests
               soak_tests preset_tests ab_tests smart_correction_tests analysis_tests learn_tests
               recommendation_tests state_thread_tests tool_tests)
targets=(LirraPlugin_VST3 LirraPlugin_Standalone lirra "${windows_tests[@]}")
[ $# -gt 0 ] && targets=("$@")

fail() {
    echo "build-windows: $*" >&2
    exit 1
}

# Runs a step quietly; on failure shows the end of its log and stops with one line.
step() {
    local what="$1" log="$2"
    shift 2
    "$@" > "$log" 2>&1 || { tail -n 40 "$log" >&2; fail "$what failed (log: $log)"; }
}

"$root/scripts/setup.sh" > /dev/null || fail "installing the packages failed (scripts/setup.sh)"
command -v x86_64-w64-mingw32-g++-posix > /dev/null \
    || fail "the mingw-w64 toolchain is missing (install g++-mingw-w64-x86-64-posix)"
[ -x "$wine" ] || fail "Wine is missing: $wine (install wine64)"
[ -d /usr/src/googletest/googletest ] || fail "GoogleTest sources are missing (install googletest)"

mkdir -p "$out"
export CMAKE_BUILD_PARALLEL_LEVEL="$jobs"   # also the helper tool JUCE builds while configuring

# JUCE's source, unpacked beside the build and checked before use; a changed archive
# starts the build over, since a build folder's JUCE path must not change under it.
[ -f "$archive" ] || fail "JUCE source archive not found: $archive (set LIRRA_JUCE_SOURCE)"
sum="$(sha256sum "$archive" | cut -d' ' -f1)"
juce="$out/juce-src/JUCE"
if [ "$(cat "$out/juce-src.sha256" 2> /dev/null)" != "$sum" ]; then
    rm -rf "$out/juce-src" "$out/juce-src.sha256" "$out/build"
    mkdir -p "$out/juce-src.partial"
    tar -xJf "$archive" -C "$out/juce-src.partial" 2> "$out/unpack.log" \
        || { rm -rf "$out/juce-src.partial"; fail "cannot unpack the JUCE source archive $archive (damaged?)"; }
    [ -f "$out/juce-src.partial/JUCE/CMakeLists.txt" ] && [ -d "$out/juce-src.partial/JUCE/modules/juce_core" ] \
        || { rm -rf "$out/juce-src.partial"; fail "$archive holds no JUCE source (expected JUCE/CMakeLists.txt and JUCE/modules)"; }
    mv "$out/juce-src.partial" "$out/juce-src"
    echo "$sum" > "$out/juce-src.sha256"
fi

# GoogleTest for Windows, built once.
gtest="$out/googletest-install"
if [ ! -f "$gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
    step "configuring GoogleTest" "$out/googletest.log" \
        cmake -S /usr/src/googletest -B "$out/googletest" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$gtest" -DBUILD_GMOCK=OFF
    step "building GoogleTest" "$out/googletest.log" cmake --build "$out/googletest" --target install
fi

# The tests run under Wine in a prefix of the build's own, listed when ctest runs them.
# JUCE's headers precompiled, for a short stage on few cores.
emulator="env;WINEPREFIX=$out/wine/prefix;WINEDEBUG=-all;HOME=$out/wine/home;$wine"
echo "build-windows: configuring (JUCE from $archive)"
step "configuring" "$out/configure.log" \
    cmake -S "$root" -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DLIRRA_JUCE_SOURCE_DIR="$juce" \
        -DGTest_DIR="$gtest/lib/cmake/GTest" \
        -DLIRRA_BUILD_BENCHMARKS=OFF \
        -DLIRRA_PRECOMPILE_JUCE=ON \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" \
        -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST

printf '%s\n' "${windows_tests[@]}" > "$out/windows-tests.txt"   # what scripts/test-windows.sh runs

# Under the GPL JUCE would draw its splash screen over the editor unless its GUI code is
# compiled without it, as on Linux.
gui="$(ninja -C "$out/build" -t commands LirraPlugin_VST3 LirraPlugin_Standalone | grep -E ' -c [^ ]*juce_gui_basics\.cpp( |$)' || true)"
[ -n "$gui" ] && ! grep -qv 'JUCE_DISPLAY_SPLASH_SCREEN=0' <<< "$gui" \
    || fail "the plug-in's JUCE is not compiled with JUCE_DISPLAY_SPLASH_SCREEN=0"
echo "build-windows: building ${targets[*]}"
step "the build" "$out/build.log" cmake --build "$out/build" --parallel "$jobs" --target "${targets[@]}"

# The bundle must load on a machine without MinGW: every DLL it imports is a system DLL.
bundle="$out/build/LirraPlugin_artefacts/Release/VST3/Quillmere Lirra.vst3"
dll="$bundle/Contents/x86_64-win/Quillmere Lirra.vst3"
if [ -f "$dll" ]; then
    headers="$(x86_64-w64-mingw32-objdump -p "$dll")"
    foreign="$(sed -n 's/^\s*DLL Name: //p' <<< "$headers" | grep -iE '^lib|mingw|gcc|stdc\+\+|pthread' || true)"
    [ -z "$foreign" ] || fail "the bundle needs MinGW's runtime DLLs: $(echo $foreign)"
    grep -q 'GetPluginFactory' <<< "$headers" || fail "the bundle exports no GetPluginFactory"
    echo "VST3 bundle: $bundle"
fi
app="$out/build/LirraPlugin_artefacts/Release/Standalone/Quillmere Lirra.exe"
[ -f "$app" ] && echo "Standalone:  $app"
[ -f "$out/build/tools/lirra.exe" ] && echo "Tool:        $out/build/tools/lirra.exe"
exit 0
