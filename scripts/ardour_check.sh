#!/usr/bin/env bash
# Checks the built VST3 bundle in Ardour 7, run headless (ardour7-lua with its dummy
# audio backend): edits made right after choosing a factory program are kept, and a
# session saved with them reopens with them. The host is the judge here: it reads
# the values back as it shows them. A manual check, not part of scripts/test.sh (the
# framework tests replay the same call sequences in-process); it needs Debian's
# `ardour` package (apt-get install --no-install-recommends ardour).
# Usage: scripts/ardour_check.sh [BUNDLE]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LIRRA_BUILD_DIR:-$root/build}"
bundle="${1:-$build/LirraPlugin_artefacts/Release/VST3/Quillmere Lirra.vst3}"

command -v ardour7-lua > /dev/null || { echo "ardour_check: ardour7-lua not found (install ardour)" >&2; exit 77; }
[ -d "$bundle" ] || { echo "ardour_check: no bundle at $bundle (build first)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Ardour's configuration and plug-in cache stay in here.
export HOME="$work/home"
mkdir -p "$HOME/.vst3"
cp -r "$bundle" "$HOME/.vst3/"
installed="$HOME/.vst3/$(basename "$bundle")"
# The scanner caches by bundle time, so the bundle must be older than its cache entry.
find "$installed" -exec touch -d '-10 minute' {} +
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f -q "$installed"

# Ardour numbers the plug-in's parameters in host order and shows them normalised:
# 48 is "Threshold", 49 "Ratio". The program is "Warm Conversation" (threshold -22 dB,
# ratio 2.2); the edits are -27 dB (0.55) and 5.15 (0.7).
cat > "$work/common.lua" <<'EOF'
function report (what, p)
  print (string.format ("%s %.4f %.4f", what,
    ARDOUR.LuaAPI.get_processor_param (p, 48, true), ARDOUR.LuaAPI.get_processor_param (p, 49, true)))
end
EOF

cat > "$work/save.lua" <<'EOF'
dofile (arg[2])
create_session (arg[1], "check", 48000)
local track = Session:new_audio_track (1, 2, nil, 1, "Vox", ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, true):front ()
for _ in ARDOUR.LuaAPI.list_plugins ():iter () do end
local p = ARDOUR.LuaAPI.new_plugin (Session, "Quillmere Lirra", ARDOUR.PluginType.VST3, "")
if p:isnil () then print ("no plug-in") os.exit (1) end
track:add_processor_by_index (p, 0, nil, true)
ARDOUR.LuaAPI.usleep (300000)
local plug = p:to_insert ():plugin (0)
plug:load_preset (plug:preset_by_label ("Warm Conversation"))
ARDOUR.LuaAPI.set_processor_param (p, 48, 0.55)
ARDOUR.LuaAPI.set_processor_param (p, 49, 0.7)
ARDOUR.LuaAPI.usleep (500000)
report ("edited", p)
-- Set once more, well after the program: the saved session holds the edits
-- whatever happened above, so the reopening is checked on its own.
ARDOUR.LuaAPI.set_processor_param (p, 48, 0.55)
ARDOUR.LuaAPI.set_processor_param (p, 49, 0.7)
ARDOUR.LuaAPI.usleep (500000)
Session:save_state ("", false, false, false, false, false)
collectgarbage ()
close_session ()
EOF

cat > "$work/open.lua" <<'EOF'
dofile (arg[2])
load_session (arg[1], "check")
ARDOUR.LuaAPI.usleep (500000)
for r in Session:get_routes ():iter () do
  local p = r:nth_plugin (0)
  if not p:isnil () then report ("reopened", p) end
end
collectgarbage ()
close_session ()
EOF

session="$work/session"
results="$( { ardour7-lua "$work/save.lua" "$session" "$work/common.lua"
              ardour7-lua "$work/open.lua" "$session" "$work/common.lua"; } 2>&1 | grep -E '^(edited|reopened|no plug-in)' || true)"
echo "$results"

failed=0
for what in edited reopened; do
    line="$(grep "^$what " <<< "$results" || true)"
    if [ -z "$line" ] || ! awk '{ exit !(($2 - 0.55)^2 < 1e-6 && ($3 - 0.7)^2 < 1e-6) }' <<< "$line"; then
        echo "ardour_check: $what values are not the edits (threshold 0.55, ratio 0.7)"
        failed=1
    fi
done
[ "$failed" -eq 0 ] && echo "ardour_check: edits after a program change kept, and kept on reopening"
exit "$failed"
