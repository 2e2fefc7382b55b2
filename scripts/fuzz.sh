#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) in build-fuzz/ and runs
# each for SECONDS (default 60): scripts/fuzz.sh [SECONDS]
# A long run is the same with a large SECONDS (e.g. 3600 per target); the working
# corpus in build-fuzz/corpus/ grows across runs. Findings (crash-*, leak-*, ...)
# stay in build-fuzz/findings/; nothing is written into the source tree.
# Exits non-zero when any target reports a crash, a leak, a timeout or a sanitizer error.
# Replay a finding: build-fuzz/tests/fuzz/<target> <file>.
# Inputs may grow to LIRRA_FUZZ_MAX_LEN bytes (default 1 MiB), and the seeds include
# texts nested far deeper than the readers take, so deep and large texts are reached,
# not only the few kilobytes of the product's own files.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="${LIRRA_FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${LIRRA_JOBS:-$(nproc)}"
max_len="${LIRRA_FUZZ_MAX_LEN:-1048576}"
cc="${LIRRA_FUZZ_CC:-clang-14}"
cxx="${LIRRA_FUZZ_CXX:-clang++-14}"

targets=(state_restore_fuzz preset_file_fuzz smart_correction_fuzz favourites_fuzz)
declare -A seeds=([state_restore_fuzz]=state [preset_file_fuzz]=preset
                  [smart_correction_fuzz]=correction [favourites_fuzz]=favourites)

mkdir -p "$build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DLIRRA_FUZZ=ON -DLIRRA_BUILD_TESTS=OFF > "$build/configure.log" 2>&1 \
    || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" --parallel "$jobs" --target "${targets[@]}" fuzz_seed_writer

fuzz="$build/tests/fuzz"
# Leaks count as findings: libFuzzer checks after an input that allocated more than it freed.
export ASAN_OPTIONS="detect_leaks=1 ${ASAN_OPTIONS:-}"
# JUCE's number parsers (CharacterFunctions) overflow an int on very long digit runs or
# exponents in any number text; that is JUCE's, and the readers clamp what they get.
printf 'signed-integer-overflow:juce_CharacterFunctions.h\n' > "$build/ubsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1 suppressions=$build/ubsan.supp ${UBSAN_OPTIONS:-}"
symbolizer=/usr/lib/llvm-14/bin/llvm-symbolizer
[ -x "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH="$symbolizer"
export TMPDIR="$build/tmp"
rm -rf "$build/seeds" "$TMPDIR"
mkdir -p "$TMPDIR" "$build/findings"
"$fuzz/fuzz_seed_writer" "$build/seeds" > /dev/null

failed=0
summary=()
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    log="$build/findings/$target.log"
    dict="$root/tests/fuzz/dict/$target.dict"
    # Large inputs leave the sanitizer's allocator holding far more than they use (a
    # 127 KB state peaked at 2 GB resident, 14 MB without sanitizers), so the resident
    # limit is generous; a single allocation above 2.5 GB still counts as a finding.
    options=(-max_total_time="$seconds" -print_final_stats=1 -timeout=25 -rss_limit_mb=6144
             -malloc_limit_mb=2560 -max_len="$max_len"
             -artifact_prefix="$build/findings/$target-")
    [ -f "$dict" ] && options+=(-dict="$dict")

    echo "fuzz: $target for ${seconds}s"
    status=0
    "$fuzz/$target" "${options[@]}" "$corpus" "$build/seeds/${seeds[$target]}" > "$log" 2>&1 || status=$?
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)"
    rate="$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)"
    if [ "$status" -ne 0 ] || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|fuzz invariant broken' "$log"; then
        failed=1
        summary+=("$target: FAILED after ${runs:-?} executions (log: $log)")
        grep -E 'ERROR|runtime error|invariant|SUMMARY|Test unit written' "$log" | head -20 >&2 || true
    else
        summary+=("$target: ${runs:-?} executions (${rate:-?}/s), no findings")
    fi
done

printf '%s\n' "${summary[@]}"
exit "$failed"
