#!/usr/bin/env bash
# Looks for flaky tests: runs the whole suite RUNS times (default 10) while stress-ng keeps
# every core it may use busy. Each run has its own seed, printed; every test executable
# runs its tests in the order that seed gives (--gtest_shuffle). At the end it lists each
# test that failed at least once with the seeds it failed under; exit status 1 if any did.
# A finding is repeated with `build/tests/<executable> --gtest_shuffle --gtest_random_seed=SEED`.
# A tool for finding flaky tests, not part of CI. Builds first (scripts/build.sh).
#
#   scripts/stress-tests.sh [RUNS]
#   LIRRA_STRESS_CPUS   the cores for the tests and the load, as taskset takes them
#                       (default: all; "0,1" plays CI's two cores)
#   LIRRA_STRESS_JOBS   test executables at once (default: the number of those cores)
#   LIRRA_STRESS_FILTER a grep pattern of executables to run (default: all)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LIRRA_BUILD_DIR:-$root/build}"
runs="${1:-10}"
cpus="${LIRRA_STRESS_CPUS:-0-$(( $(nproc) - 1 ))}"
count_cpus() { taskset -c "$cpus" nproc; }
jobs="${LIRRA_STRESS_JOBS:-$(count_cpus)}"
logs="$build/stress"

command -v stress-ng > /dev/null || { echo "stress-tests: stress-ng is missing (scripts/setup.sh installs it)" >&2; exit 1; }
"$root/scripts/build.sh" > /dev/null

# The GoogleTest executables CTest knows (their tests carry a --gtest_filter), each
# once; the other checks CTest runs (scripts) take no shuffle and are left out.
mapfile -t executables < <(ctest --test-dir "$build" --show-only=json-v1 | python3 -c '
import json, sys
seen = []
for t in json.load(sys.stdin)["tests"]:
    command = t.get("command", [])
    if command and any(a.startswith("--gtest_filter") for a in command[1:]) and command[0] not in seen:
        seen.append(command[0])
print("\n".join(seen))' | grep -E "${LIRRA_STRESS_FILTER:-.}")
[ ${#executables[@]} -gt 0 ] || { echo "stress-tests: no test executables found in $build" >&2; exit 1; }

rm -rf "$logs"
mkdir -p "$logs"
taskset -c "$cpus" stress-ng --cpu "$(count_cpus)" --cpu-method matrixprod --quiet > "$logs/stress-ng.log" 2>&1 &
load=$!
trap 'kill "$load" 2> /dev/null || true; wait "$load" 2> /dev/null || true' EXIT

echo "stress-tests: $runs runs of ${#executables[@]} executables on cores $cpus, all of them busy, $jobs at once"
for run in $(seq 1 "$runs"); do
    seed=$(( (RANDOM << 15 | RANDOM) % 99999 + 1 ))
    began="$(date +%s)"
    mkdir -p "$logs/$run"
    # One line per executable that failed: its name, then the failed tests or how it ended.
    printf '%s\n' "${executables[@]}" | xargs -P "$jobs" -I{} bash -c '
        exe="$1"; seed="$2"; out="$3/$(basename "$exe").log"; cpus="$4"
        status=0
        ( cd "$(dirname "$exe")" && timeout 1200 taskset -c "$cpus" "$exe" --gtest_shuffle --gtest_random_seed="$seed" ) > "$out" 2>&1 || status=$?
        if [ "$status" -ne 0 ]; then
            failed="$(sed -n "s/^\[  FAILED  \] \([A-Za-z0-9_/.]*\).*/\1/p" "$out" | sort -u | tr "\n" " ")"
            echo "$(basename "$exe") ${failed:-(exit-status-$status)}"
        fi
        true' _ {} "$seed" "$logs/$run" "$cpus" > "$logs/$run/failures.txt"
    echo "run $run, seed $seed: $(wc -l < "$logs/$run/failures.txt") executables with failures, $(( $(date +%s) - began )) s"
    while read -r exe tests; do
        for t in $tests; do echo "$exe $t $seed"; done
    done < "$logs/$run/failures.txt" >> "$logs/all-failures.txt"
done

if [ ! -s "$logs/all-failures.txt" ]; then
    echo "stress-tests: no test failed in $runs runs"
    exit 0
fi
echo "stress-tests: tests that failed at least once (executable, test, seeds); logs in $logs/RUN/"
sort "$logs/all-failures.txt" | awk '{ key = $1 " " $2; seeds[key] = seeds[key] " " $3; n[key]++ }
    END { for (k in seeds) printf "  %s  failed %d times, seeds%s\n", k, n[k], seeds[k] }' | sort
exit 1
