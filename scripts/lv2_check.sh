#!/usr/bin/env bash
# Checks the built LV2 bundle in Linux's own LV2 hosts:
#   jalv    jalv (console) runs it for a few seconds on a JACK dummy server, headless,
#           with a control set by symbol and a factory preset loaded; no error, and
#           the server still running at the end.
#   editor  jalv.gtk3 under a virtual display embeds the editor's X11 window (via
#           suil) at 1024 x 600.
#   ardour  Ardour 7 headless (ardour7-lua, dummy backend) loads it after a noise
#           generator, loads a factory preset, sets every control, renders 3 s,
#           saves; reopened, every control reads back the same, and the plug-in's
#           own state block is the same as it saved.
# Usage: scripts/lv2_check.sh [jalv|editor|ardour]...   (default: all three)
# Each part needs its host (jalv and jackd2; jalv and xvfb; ardour): a missing host
# skips that part with a line. Exit status: 0 every part run passed, 1 a part failed,
# 77 no part could run. CTest runs the jalv part; Ardour is a manual check (its
# start-up and the export take some seconds). LIRRA_KEEP=1 keeps the work folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LIRRA_BUILD_DIR:-$root/build}"
bundle="${LIRRA_LV2_BUNDLE:-$build/LirraPlugin_artefacts/Release/LV2/Quillmere Lirra.lv2}"
uri="https://quillmere.com/plugins/lirra"
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(jalv editor ardour)

[ -f "$bundle/manifest.ttl" ] || { echo "lv2_check: no bundle at $bundle (build first)" >&2; exit 1; }

work="$(mktemp -d)"
jack_pid=""
cleanup() {
    [ -z "$jack_pid" ] || kill "$jack_pid" 2> /dev/null || true
    [ -n "${LIRRA_KEEP:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT

# Installed as a user installs it: into ~/.lv2 of a home of our own.
export HOME="$work/home"
unset LV2_PATH
mkdir -p "$HOME/.lv2"
cp -r "$bundle" "$HOME/.lv2/"

# A JACK server of our own (a name no other run uses) on the dummy driver.
start_jack() {
    export JACK_DEFAULT_SERVER="lirra-lv2-check-$$"
    jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 > "$work/jackd.log" 2>&1 &
    jack_pid=$!
    if ! timeout 10 jack_wait -w > /dev/null 2>&1; then
        echo "lv2_check: the JACK dummy server did not start:"; cat "$work/jackd.log"
        return 1
    fi
}

failed=0
ran=0

check_jalv() {
    for tool in jalv jackd jack_wait; do
        command -v "$tool" > /dev/null || { echo "lv2_check: jalv part skipped, no $tool (scripts/setup.sh installs jalv and jackd2)"; return 77; }
    done
    start_jack || return 1
    # Commands on standard input, a few seconds apart; jalv ends at the end of input.
    local preset="$uri:preset4"  # "Warm Conversation"
    local status=0
    { sleep 1; echo "cpRatio = 4"; sleep 1; echo "preset $preset"; sleep 2; echo "controls"; sleep 1; } |
        timeout 30 jalv -n lirra-check "$uri" > "$work/jalv.log" 2>&1 || status=$?
    if [ "$status" -ne 0 ] || grep -qiE 'error|fail|abort|segmentation' "$work/jalv.log" ||
       ! grep -q '^cpRatio = 4' "$work/jalv.log" || ! kill -0 "$jack_pid" 2> /dev/null; then
        echo "lv2_check: jalv FAILED (status $status):"; cat "$work/jalv.log"; return 1
    fi
    local xruns
    xruns="$(grep -ci 'xrun' "$work/jackd.log" || true)"
    echo "lv2_check: jalv ran the plug-in headless for 5 s at 48 kHz, 512-sample blocks ($xruns xruns); control set, preset loaded"
}

check_editor() {
    for tool in jalv.gtk3 jackd jack_wait xvfb-run xwininfo; do
        command -v "$tool" > /dev/null || { echo "lv2_check: editor part skipped, no $tool"; return 77; }
    done
    [ -n "$jack_pid" ] || start_jack || return 1
    cat > "$work/editor.sh" <<EOF
#!/usr/bin/env bash
jalv.gtk3 -n lirra-editor "$uri" > "$work/jalv-gtk.log" 2>&1 &
pid=\$!
for _ in \$(seq 1 100); do
    xwininfo -root -tree > "$work/tree.txt" 2>&1
    grep -q '1024x600' "$work/tree.txt" && break
    sleep 0.1
done
kill \$pid; wait \$pid || true
EOF
    chmod +x "$work/editor.sh"
    timeout 60 xvfb-run -a -s "-screen 0 1400x900x24" "$work/editor.sh" || true
    # The plug-in's own window, made by another X connection than jalv's (another id
    # base), nested inside jalv.gtk3's top-level window.
    if grep -q "$uri:UI" "$work/jalv-gtk.log" && python3 - "$work/tree.txt" <<'EOF'
import re, sys
top = None
for line in open(sys.argv[1]):
    m = re.match(r'(\s*)(0x[0-9a-f]+) (.*?)\s+(\d+)x(\d+)\+', line)
    if not m:
        continue
    depth, wid, size = len(m.group(1)), int(m.group(2), 16), (int(m.group(4)), int(m.group(5)))
    if top is None and '("jalv.gtk3"' in m.group(3) and size == (1024, 600):
        top = (depth, wid >> 21)
    elif top is not None and depth <= top[0]:
        break
    elif top is not None and size == (1024, 600) and wid >> 21 != top[1]:
        sys.exit(0)
sys.exit(1)
EOF
    then
        echo "lv2_check: jalv.gtk3 embedded the editor's X11 window at 1024 x 600"
    else
        echo "lv2_check: editor FAILED:"; cat "$work/jalv-gtk.log"; cat "$work/tree.txt"; return 1
    fi
}

check_ardour() {
    command -v ardour7-lua > /dev/null || { echo "lv2_check: ardour part skipped, no ardour7-lua (apt-get install --no-install-recommends ardour)"; return 77; }
    command -v python3 > /dev/null || { echo "lv2_check: ardour part skipped, no python3"; return 77; }

    # Every control but the three designated ports (latency, free wheeling, enabled) is
    # set: switches flipped, choices moved on by one, other values to a fraction of
    # their range that differs per control. The program first, so the edits are on it.
    cat > "$work/common.lua" <<'EOF'
function controls (p)
  local plug = p:to_insert ():plugin (0)
  local list = {}
  for which = 0, plug:parameter_count () - 1 do
    local id, ok = plug:nth_parameter (which, true)
    if plug:parameter_is_input (id) and id >= 9 then
      table.insert (list, { which = which, id = id, label = plug:parameter_label (id) })
    end
  end
  return list
end
function report (what, p)
  for _, c in ipairs (controls (p)) do
    print (string.format ("%s %d %.9g", what, c.id, ARDOUR.LuaAPI.get_processor_param (p, c.which, true)))
  end
end
EOF

    cat > "$work/save.lua" <<'EOF'
dofile (arg[2])
create_session (arg[1], "check", 48000)
local track = Session:new_audio_track (1, 2, nil, 1, "Vox", ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, true):front ()
local noise = ARDOUR.LuaAPI.new_plugin (Session, "ACE Noise", ARDOUR.PluginType.Lua, "")
track:add_processor_by_index (noise, 0, nil, true)
local p = ARDOUR.LuaAPI.new_plugin (Session, "Quillmere Lirra", ARDOUR.PluginType.LV2, "")
if p:isnil () then print ("no plug-in") os.exit (1) end
track:add_processor_by_index (p, 1, nil, true)
local plug = p:to_insert ():plugin (0)
plug:load_preset (plug:preset_by_label ("Warm Conversation"))
ARDOUR.LuaAPI.usleep (300000)
for k, c in ipairs (controls (p)) do
  local _, t = plug:get_parameter_descriptor (c.id, ARDOUR.ParameterDescriptor ())
  local d = t[2]
  local now = ARDOUR.LuaAPI.get_processor_param (p, c.which, true)
  local value
  if d.toggled then value = 1 - now
  elseif d.enumeration then value = (now + 1) % (d.upper + 1)
  else value = d.lower + (d.upper - d.lower) * (0.2 + 0.6 * ((k * 37) % 100) / 100) end
  ARDOUR.LuaAPI.set_processor_param (p, c.which, value)
end
ARDOUR.LuaAPI.usleep (500000)
report ("edited", p)
-- The track's outputs connect to the master bus asynchronously.
for _ = 1, 50 do
  if track:output ():nth (0):connected () then break end
  ARDOUR.LuaAPI.usleep (100000)
end
Session:save_state ("", false, false, false, false, false)
collectgarbage ()
close_session ()
EOF

    # The render runs on its own: Ardour 7.3's export objects sometimes end the
    # program with a double free in their teardown, after the file is written.
    cat > "$work/render.lua" <<'EOF'
load_session (arg[1], "check")
ARDOUR.LuaAPI.usleep (300000)
local export = Session:simple_export ()
export:set_name ("render")
export:set_folder (arg[2])
export:set_range (0, 3 * 48000)
export:set_preset ("75969a1c-3133-4694-864b-a1fa50e43348")  -- WAV at the session's rate
if not export:check_outputs () or not export:run_export () then print ("export failed") end
collectgarbage ()
close_session ()
EOF

    cat > "$work/open.lua" <<'EOF'
dofile (arg[2])
load_session (arg[1], "check")
ARDOUR.LuaAPI.usleep (500000)
for r in Session:get_routes ():iter () do
  local p = r:nth_plugin (1)
  if not p:isnil () then report ("reopened", p) end
end
-- Saved once more: Ardour asks the plug-in for its state and keeps the saved state's
-- folder when the two are equal. Then once more after a change, where it must not.
Session:save_state ("reopened", false, false, false, false, false)
for r in Session:get_routes ():iter () do
  local p = r:nth_plugin (1)
  if not p:isnil () then ARDOUR.LuaAPI.set_processor_param (p, 3, 7.5) end
end
ARDOUR.LuaAPI.usleep (300000)
Session:save_state ("changed", false, false, false, false, false)
collectgarbage ()
close_session ()
EOF

    local session="$work/session"
    mkdir -p "$work/export"
    local save_status=0 open_status=0
    { ardour7-lua "$work/save.lua" "$session" "$work/common.lua" || save_status=$?
      ardour7-lua "$work/render.lua" "$session" "$work/export" || true
      ardour7-lua "$work/open.lua" "$session" "$work/common.lua" || open_status=$?; } > "$work/ardour.log" 2>&1
    if [ "$save_status" -ne 0 ] || [ "$open_status" -ne 0 ]; then
        echo "lv2_check: Ardour FAILED: the session runs ended with $save_status (save) and $open_status (reopen)"
        tail -40 "$work/ardour.log"
        return 1
    fi

    python3 - "$work" "$bundle/dsp.ttl" <<'EOF'
import glob, math, os, re, struct, sys, wave
work, dsp = sys.argv[1], sys.argv[2]
log = open(os.path.join(work, "ardour.log"), errors="replace").read()
problems = []
edited = dict(l.split()[1:] for l in log.splitlines() if l.startswith("edited "))
reopened = dict(l.split()[1:] for l in log.splitlines() if l.startswith("reopened "))
if len(edited) != 59:
    problems.append(f"{len(edited)} controls edited, not 59")
if edited != reopened:
    problems.append("controls read back differently: " +
                    ", ".join(f"port {k}: {v} -> {reopened.get(k)}" for k, v in edited.items() if reopened.get(k) != v))

# The plug-in's state in each snapshot: Ardour stores it in a folder of its own and
# names that folder in the snapshot; a state equal to the one before keeps its folder.
def state_dir(snapshot):
    m = re.search(r'<lv2 [^>]*state-dir="([^"]+)"', open(os.path.join(work, "session", snapshot + ".ardour")).read())
    return m and m.group(1)
try:
    saved, again, changed = (state_dir(n) for n in ("check", "reopened", "changed"))
except OSError as e:
    saved = again = changed = None
    problems.append(f"a snapshot is missing: {e}")
if saved is None or saved != again:
    problems.append(f"the plug-in's state after reopening differs from the one saved ({saved} -> {again})")
elif changed == saved:
    problems.append("a changed control did not change the saved state")

# JUCE's base-64 form of the state block: "SIZE." and six bits a character, low first.
def decode(text):
    size, _, chars = text.partition(".")
    alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    bits = 0
    for i, c in enumerate(ch for ch in chars if ch in alphabet):
        bits |= alphabet.index(c) << (6 * i)
    data = bits.to_bytes(int(size) + 8, "little")[:int(size)]
    return data[8:].split(b"\0")[0].decode("utf-8")
blocks = []
for state in glob.glob(os.path.join(work, "session", "plugins", "*", saved or "-", "state.ttl")):
    text = open(state).read()
    m = re.search(r'StateString>\s*"""(.*?)"""', text, re.S) or re.search(r'StateString>\s*"(.*?)"', text, re.S)
    if m:
        blocks.append(decode(m.group(1).strip()))

# Each edited control moved away from its default in the saved block too.
if not blocks:
    problems.append("no plug-in state block in the saved session")
else:
    xml = blocks[-1]
    defaults = dict(re.findall(r'lv2:symbol "(\w+)" ;\s*lv2:name "[^"]*" ;\s*lv2:default ([-\d.e]+)', open(dsp).read()))
    values = {k: float(v) for k, v in re.findall(r'<PARAM id="(\w+)" value="([-\d.e]+)"', xml)}
    if not values:
        problems.append("no PARAM elements in the saved state")
    # Ardour loaded the factory preset through LV2 state: the program is the current preset.
    if 'presetName="Warm Conversation"' not in xml:
        problems.append("the factory preset Ardour loaded is not the plug-in's current preset")
    same = [k for k, d in defaults.items() if k in values and abs(values[k] - float(d)) < 1e-6]
    if same:
        problems.append("still at their defaults in the saved state: " + ", ".join(same))

renders = glob.glob(os.path.join(work, "export", "*.wav"))
if not renders:
    problems.append("no render")
else:
    with wave.open(renders[0]) as w:
        frames, channels, width = w.getnframes(), w.getnchannels(), w.getsampwidth()
        data = w.readframes(frames)
    if width == 2:
        samples = struct.unpack(f"<{len(data) // 2}h", data); scale = 32768.0
    else:
        samples = [int.from_bytes(data[i:i + width], "little", signed=True) for i in range(0, len(data), width)]; scale = float(1 << (8 * width - 1))
    peak = max(abs(s) for s in samples) / scale
    print(f"lv2_check: Ardour rendered {frames / 48000:.1f} s x {channels} channels, peak {20 * math.log10(peak) if peak > 0 else -math.inf:.1f} dBFS")
    if peak <= 0:
        problems.append("the render is silent")

if problems:
    print("lv2_check: Ardour FAILED: " + "; ".join(problems))
    print("\n".join(l for l in log.splitlines() if not l.startswith(("edited", "reopened")))[-3000:])
    sys.exit(1)
print(f"lv2_check: Ardour loaded the LV2, set {len(edited)} controls on a factory preset, rendered, saved; "
      "reopened, every control and the plug-in's state block came back the same")
EOF
}

for part in "${parts[@]}"; do
    status=0
    case "$part" in
        jalv) check_jalv || status=$? ;;
        editor) check_editor || status=$? ;;
        ardour) check_ardour || status=$? ;;
        *) echo "lv2_check: unknown part $part (jalv, editor, ardour)" >&2; exit 2 ;;
    esac
    case "$status" in
        0) ran=$((ran + 1)) ;;
        77) ;;
        *) ran=$((ran + 1)); failed=1 ;;
    esac
done

[ "$failed" -eq 0 ] && [ "$ran" -eq 0 ] && exit 77
exit "$failed"
