#!/usr/bin/env bash
# Sets up the machine, builds the plug-in, tells where the bundles are, and runs
# Learn and a render on an example vocal through the command-line tool.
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

# The main job on an example vocal: Learn listens and prints its proposals, then
# the file is rendered with them applied. The example is synthetic (a harmonic
# tone with syllables and noise-burst sibilants, made by `lirra synth`; not a
# recording).
lirra="$build/tools/lirra"
if [ -x "$lirra" ]; then
    echo
    "$lirra" synth "$build/example-in.wav" --seconds 12
    echo
    "$lirra" learn "$build/example-in.wav"
    echo
    "$lirra" render "$build/example-in.wav" "$build/example-out.wav" --learn
    echo "Example render: $build/example-out.wav (tool: $lirra --help)"
fi
