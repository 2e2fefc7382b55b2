#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Safe to run again.
set -euo pipefail

packages=(
    # toolchain
    build-essential g++ cmake ninja-build pkg-config git ca-certificates
    # JUCE 7 (modules, CMake package, juceaide) and the system libraries it links
    juce-modules-source juce-modules-source-data juce-tools
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev
    libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev libgl-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    # typefaces for the editor
    fonts-dejavu-core fontconfig fonts-texgyre
    # editor tests and screenshots under a virtual display
    xvfb xauth
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # an independent loudness meter (ffmpeg's ebur128 filter) for the loudness tests
    ffmpeg
    # real spoken and sung recordings that Learn is checked against (the test skips without them)
    pocketsphinx-testdata puredata-doc sonic-pi-samples
    # fuzzing (scripts/fuzz.sh): clang, libFuzzer's runtime, the symbolizer for reports
    clang-14 libclang-rt-14-dev llvm-14
    # the VST3 validators (scripts/validate.sh): a virtual display for pluginval's editor tests
    xvfb xauth
    # the LV2 bundle in Linux hosts (tests/lv2, scripts/lv2_check.sh): lilv's tools, jalv,
    # and a JACK server for jalv's dummy driver
    lilv-utils jalv jackd2
    # the Windows build and its tests under Wine (scripts/build-windows.sh, test-windows.sh)
    g++-mingw-w64-x86-64-posix wine64 googletest python3
    # the flaky-test finder (scripts/stress-tests.sh): load on every core
    stress-ng
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: all packages present"
    exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# jackd2 asks whether to raise the real-time limits; the checks run JACK without them.
echo "jackd2 jackd/tweak_rt_limits boolean false" | $SUDO debconf-set-selections 2> /dev/null || true
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
