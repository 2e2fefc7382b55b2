#!/usr/bin/env bash
# Builds the benchmarks in Release, runs each pinned to one core and prints a
# markdown table of the medians, with the machine they ran on.
#
#   LIRRA_BUILD_DIR   build directory (default: build/ in the source tree)
#   LIRRA_JOBS        parallel compile jobs (default: all cores)
#   LIRRA_BENCH_CPU   the core to pin to when taskset is available (default: 0)
#   LIRRA_BENCH_REPS  repetitions per benchmark, the median is reported (default: 3)
#   LIRRA_BENCH_BEFORE  a build directory of earlier code (built with its own
#                     benchmarks): each of its benchmarks of the same name runs right
#                     after this build's, and the table shows both figures
#   LIRRA_BENCH_BEFORE_ONLY  with LIRRA_BENCH_BEFORE: the benchmark executables to
#                     compare (space-separated; default: all that exist there)
#   LIRRA_BENCH_ONLY  the benchmark executables to run (space-separated; default: all)
#   LIRRA_BENCH_INSTRUCTIONS  when 1 (and valgrind is installed): after the table,
#                     the instructions of one pass of each processor_bench row over
#                     the sung passage, processBlock only (callgrind), for this build
#                     and, with LIRRA_BENCH_BEFORE, the earlier one; they hold on a
#                     busy machine where the times do not
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LIRRA_BUILD_DIR:-$root/build}"
jobs="${LIRRA_JOBS:-$(nproc)}"
cpu="${LIRRA_BENCH_CPU:-0}"
reps="${LIRRA_BENCH_REPS:-3}"
before="${LIRRA_BENCH_BEFORE:-}"
before_only="${LIRRA_BENCH_BEFORE_ONLY:-}"
only="${LIRRA_BENCH_ONLY:-}"
instructions="${LIRRA_BENCH_INSTRUCTIONS:-0}"

benches=(processor_bench eq_bench deesser_bench compressor_bench frame_bench
         analysis_bench smart_correction_bench preset_bench views_bench quillkit_bench
         preset_ui_bench graphs_bench learn_views_bench editor_bench)
if [ -n "$only" ]; then
    read -r -a benches <<< "$only"
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLIRRA_BUILD_TESTS=ON > /dev/null
cmake --build "$build" --parallel "$jobs" --target "${benches[@]}" > /dev/null

pin=()
if command -v taskset > /dev/null && taskset -c "$cpu" true 2> /dev/null; then
    pin=(taskset -c "$cpu")
fi

# What each benchmark measures, for the table.
describe() {
    case "$1" in
        fullChain) echo "whole plug-in, every module on: input high-pass, EQ with both pass filters, shelves and bells, both dynamic bands, de-esser, compressor with auto makeup" ;;
        typicalVocalChain/64) echo "whole plug-in on a sung passage, the typical vocal setting (input high-pass 80 Hz, bells 300 Hz -3 dB and 3 kHz +2 dB, high shelf 10 kHz +2 dB, de-esser at 6 kHz, compressor -20 dB 3:1 10/100 ms knee 6 dB makeup +4 dB), 64-sample host blocks" ;;
        typicalVocalChain/512) echo "the same, 512-sample host blocks" ;;
        typicalVocalChain/32) echo "the same, 32-sample host blocks" ;;
        typicalVocalChain/16) echo "the same, 16-sample host blocks" ;;
        typicalVocalLevelMatched/512) echo "the typical vocal setting with the level match on (it measures input and output while on), 512-sample host blocks" ;;
        loudnessMeter) echo "the output loudness meter alone (K-weighting, gates, true peak), as its worker thread runs it in 512-sample chunks" ;;
        loudnessFeed) echo "what the audio thread pays for the loudness meter: each chunk of output interleaved into the meter's queue" ;;
        everyModuleChain/64) echo "whole plug-in on a sung passage, the typical setting with every module on (both pass filters, low shelf and third bell, both dynamic bands, auto makeup), 64-sample host blocks" ;;
        everyModuleChain/512) echo "the same, 512-sample host blocks" ;;
        everyModuleChain/32) echo "the same, 32-sample host blocks" ;;
        everyModuleChain/16) echo "the same, 16-sample host blocks" ;;
        eqSectionRealTimeFactor) echo "equaliser alone, every filter and both dynamic bands active, settings moving" ;;
        deEsserLive) echo "de-esser alone, publishing its band" ;;
        deEsserFading) echo "de-esser alone, not publishing" ;;
        BM_CompressorIntimate) echo "compressor alone, \"Intimate\"" ;;
        BM_CompressorBalanced) echo "compressor alone, \"Balanced\"" ;;
        BM_CompressorForward) echo "compressor alone, \"Forward\"" ;;
        BM_CompressorPublishing) echo "compressor alone, publishing meters" ;;
        frameWithInputHighPass) echo "engine frame alone (sections off): input gain, polarity, input high-pass, output" ;;
        frameGainsOnly) echo "engine frame alone, input high-pass off" ;;
        frameAnalysis) echo "Learn frame analysis of 20 s" ;;
        measurements) echo "Learn measurements from the frames of 20 s" ;;
        wholeAnalysis20s) echo "Learn analysis of 20 s (frames and measurements)" ;;
        learn120s) echo "Learn analysis of 120 s of a sung passage (frames and measurements)" ;;
        applySmartCorrectionCalls) echo "\`applySmartCorrection\`, a full correction laid over a snapshot" ;;
        readPresetFileRate) echo "reading a factory preset written as a user file" ;;
        chainStrip/1) echo "chain strip, 552 x 50, five slots with activity bars" ;;
        levelMeter/1) echo "level meter, 26 x 408" ;;
        reductionMeter/1) echo "reduction meter, 12 x 390" ;;
        inputScope/1) echo "input scope, 560 x 408, 200 entries" ;;
        inputScope/2) echo "input scope at display scale 2" ;;
        inputScopeOverArtwork/1) echo "input scope as the editor shows it, over the artwork (cached backdrop, glow blended into the frame), peaks as jagged as a voice's" ;;
        inputScopeOverArtwork/2) echo "the same at display scale 2" ;;
        deEssScope/1) echo "de-ess scope, 560 x 236, 150 entries with reduction bars" ;;
        deEssScope/2) echo "de-ess scope at display scale 2" ;;
        deEssBandView/1) echo "de-ess band view, 560 x 128, two curves of 160 responses" ;;
        deEssBandView/2) echo "de-ess band view at display scale 2" ;;
        percentBar/1) echo "Intensity percent bar, 180 x 30" ;;
        bandPicker/1) echo "band picker, 640 x 24, nine segments" ;;
        backgroundRenderScale1) echo "editor background artwork rendered at 1024 x 600, scale 1 (only on a new size or display scale)" ;;
        backgroundRenderScale2) echo "editor background artwork rendered at 1024 x 600, scale 2" ;;
        editorPaintScale1) echo "whole editor window as first opened (EQ panel, nothing played), artwork cached, scale 1" ;;
        editorPaintScale2) echo "the same at scale 2" ;;
        presetBarPaint/1) echo "preset bar, 186 x 42, title, modified mark and tag" ;;
        presetBarPaint/2) echo "preset bar at display scale 2" ;;
        presetBrowserPaint/1) echo "open preset browser, 996 x 484, 52 presets (a dozen user presets, four favourites)" ;;
        presetBrowserPaint/2) echo "open preset browser at display scale 2" ;;
        presetBrowserOverMeter/1) echo "open preset browser repainting only the 26 x 408 strip of a meter under it" ;;
        presetBrowserOverMeter/2) echo "the same strip at display scale 2" ;;
        presetBarPoll) echo "preset bar's 100 ms poll with nothing changed" ;;
        presetBrowserPoll) echo "open preset browser's 125 ms poll with nothing changed" ;;
        eqGraphPaintScale1) echo "one full paint of the EQ graph, 968 x 262, both spectra and every curve, scale 1" ;;
        eqGraphPaintScale2) echo "the same paint at scale 2" ;;
        analyserPull) echo "one spectrum analyser pull: a tick of new samples, window, FFT, bins" ;;
        eqPanelAt30FpsScale1) echo "the EQ panel for one second while a voice plays: 30 ticks (two pulls each) and the repaints they ask for, scale 1" ;;
        eqPanelAt30FpsScale2) echo "the same at scale 2" ;;
        eqPanelStoppedAt30Fps) echo "the same second with the playback stopped and the spectra faded (nothing to repaint)" ;;
        learnPanelPaint/0) echo "Learn panel painted (968 x 410, scale 1, children included), Ready: two long paragraphs" ;;
        learnPanelPaint/1) echo "Learn panel painted during a capture: figure, line, paragraph, Stop and Cancel" ;;
        learnPanelPaint/2) echo "Learn panel painted with a result: summary and three proposals" ;;
        learnPanelRelayoutAndPaint) echo "Learn panel after a change of state: texts laid out anew, then painted (Ready)" ;;
        learnBarPaint) echo "Learn bar painted (404 x 58) during a capture, with its progress bar" ;;
        learnTimerTicks) echo "one timer tick of the Learn bar and one of the panel, nothing new to show" ;;
        editorTick/panel:0) echo "one 33 ms editor timer tick, every meter value moving, correction applied, Input panel shown" ;;
        editorTick/panel:1) echo "the same tick, EQ panel shown" ;;
        editorTick/panel:2) echo "the same tick, De-ess panel shown" ;;
        editorTick/panel:3) echo "the same tick, Compress panel shown" ;;
        editorTick/panel:4) echo "the same tick, Output panel shown (status rows rebuilt)" ;;
        editorTick/panel:5) echo "the same tick, Learn panel shown" ;;
        editorPaint/panel:0/scale:1) echo "whole editor window painted, Input panel after a sung passage, scale 1" ;;
        editorPaint/panel:1/scale:1) echo "whole editor window painted, EQ panel (no spectrum: headless), scale 1" ;;
        editorPaint/panel:1/scale:2) echo "the same at scale 2" ;;
        editorPaint/panel:2/scale:1) echo "whole editor window painted, De-ess panel, scale 1" ;;
        editorPaint/panel:3/scale:1) echo "whole editor window painted, Compress panel, scale 1" ;;
        editorPaint/panel:3/scale:2) echo "the same at scale 2" ;;
        editorPaint/panel:4/scale:1) echo "whole editor window painted, Output panel with the status view, scale 1" ;;
        editorPaint/panel:5/scale:1) echo "whole editor window painted, Learn panel (applied corrections), scale 1" ;;
        *) echo "" ;;
    esac
}

# Reads Google Benchmark JSON and prints "name<TAB>counter<TAB>value" for each median
# (for the single run when there is one repetition).
medians() {
    awk -v reps="$reps" '
        /"name":/           { name = $2; gsub (/[",]/, "", name); agg = "" }
        /"aggregate_name":/ { agg = $2; gsub (/[",]/, "", agg) }
        /"(rtf|callsPerSecond|filesPerSecond|msPerPaint|msPerPull|msPerTick|corePercent)":/ {
            counter = $1; gsub (/[":]/, "", counter)
            value = $2; gsub (/,/, "", value)
            if (agg == "median" || (reps == 1 && agg == "")) {
                sub (/_median$/, "", name)
                printf "%s\t%s\t%s\n", name, counter, value
            }
        }
    '
}

format_value() {
    awk -v c="$1" -v v="$2" 'BEGIN {
        if (c == "rtf") printf "%.0fx real time", v
        else if (c == "callsPerSecond" && v < 1e6) printf "%.0f thousand calls/s", v / 1e3
        else if (c == "callsPerSecond") printf "%.2f million calls/s", v / 1e6
        else if (c == "msPerPaint") printf "%.3f ms per paint", v
        else if (c == "msPerPull") printf "%.3f ms per pull", v
        else if (c == "msPerTick") printf "%.3f ms per tick", v
        else if (c == "corePercent") printf "%.1f %% of one core", v
        else printf "%.0f files/s", v
    }'
}

model="$(grep -m1 'model name' /proc/cpuinfo 2> /dev/null | cut -d: -f2- | sed 's/^ *//')"
echo "Machine: ${model:-unknown CPU}, $(nproc) cores, $(uname -m), $(uname -sr)"
echo "Load before the run: $(cut -d' ' -f1-3 /proc/loadavg 2> /dev/null || echo unknown) (1, 5, 15 min)"
echo "Pinned: ${pin[*]:-no (taskset not available)}; median of $reps repetitions; Release build in $build"
if [ -n "$before" ]; then
    echo "Before: the earlier code's build in $before, each benchmark right after this build's"
fi
echo
echo "| benchmark | what | real-time factor (or rate) |"
echo "|---|---|---|"

run_bench() {
    "${pin[@]}" "$1" --benchmark_format=json --benchmark_repetitions="$reps" \
                --benchmark_report_aggregates_only=true 2> /dev/null | medians
}

for b in "${benches[@]}"; do
    figures="$(run_bench "$build/bench/$b")"
    earlier=""
    if [ -n "$before" ] && [ -x "$before/bench/$b" ] \
        && { [ -z "$before_only" ] || [[ " $before_only " == *" $b "* ]]; }; then
        earlier="$(run_bench "$before/bench/$b")"
    fi
    while IFS=$'\t' read -r name counter value; do
        [ -n "$name" ] || continue
        cell="$(format_value "$counter" "$value")"
        old="$(printf '%s\n' "$earlier" | awk -F '\t' -v n="$name" '$1 == n { print $3; exit }')"
        if [ -n "$old" ]; then
            cell="$cell (before: $(format_value "$counter" "$old"))"
        fi
        echo "| \`$b\` $name | $(describe "$name") | $cell |"
    done <<< "$figures"
done

echo
echo "Load after the run: $(cut -d' ' -f1-3 /proc/loadavg 2> /dev/null || echo unknown)"

# Instructions of one pass (one benchmark iteration; a pass under callgrind takes
# longer than the minimum time, so there is only the one) of processBlock.
instructions_of() {
    local out
    out="$(mktemp)"
    valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect='*LirraProcessor::processBlock*' \
        "$1" --benchmark_filter="^$2\$" --benchmark_min_time=0.01 > /dev/null 2>&1 || true
    awk '/^(summary|totals):/ { printf "%.1f", $2 / 1e6; exit }' "$out"
    rm -f "$out"
}

if [ "$instructions" = 1 ] && command -v valgrind > /dev/null; then
    echo
    echo "Instructions per pass over 8 s of the sung passage (callgrind, processBlock only):"
    echo
    if [ -n "$before" ]; then
        echo "| setting | block | before | now | before / now |"
        echo "|---|---|---|---|---|"
    else
        echo "| setting | block | instructions |"
        echo "|---|---|---|"
    fi
    for row in typicalVocalChain everyModuleChain; do
        for block in 512 64 32 16; do
            name="$row/$block"
            setting="typical vocal"
            [ "$row" = everyModuleChain ] && setting="every module on"
            now="$(instructions_of "$build/bench/processor_bench" "$name")"
            if [ -n "$before" ] && [ -x "$before/bench/processor_bench" ]; then
                old="$(instructions_of "$before/bench/processor_bench" "$name")"
                ratio="$(awk -v a="$old" -v b="$now" 'BEGIN { if (a > 0 && b > 0) printf "%.2f", a / b; else printf "-" }')"
                echo "| $setting | $block | ${old:--} million | ${now:--} million | $ratio |"
            else
                echo "| $setting | $block | ${now:--} million |"
            fi
        done
    done
fi
