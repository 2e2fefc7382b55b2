#!/usr/bin/env bash
# Sets up the machine, builds the plug-in and tells where the bundles are.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LIRRA_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

artefacts="$build/LirraPlugin_artefacts/Release"
echo
echo "VST3 bundle: $artefacts/VST3/Quillmere Lirra.vst3"
echo "Standalone:  $artefacts/Standalone/Quillmere Lirra"
echo "Install for a host: mkdir -p ~/.vst3 && cp -r \"$artefacts/VST3/Quillmere Lirra.vst3\" ~/.vst3/"
