#!/usr/bin/env bash
# Which product folder includes which: prints the table of include counts (a row for
# each including folder, a column for each included one) and every include that
# reaches a higher layer, and exits 1 if there is one.
#
# The layers, lowest first: pluginframework, dsp, smart (the correction laid over the
# engine's parameters), learn (the analysis behind Learn), plugin, ui. The company's
# widget kit, quillkit, sits beside the product below ui and knows nothing of it
# (pluginframework only); the offline tool sits on the plug-in shell and has no
# editor. Tests and benchmarks may include anything.
#
# Usage: scripts/include-graph.sh [--quiet]   (--quiet: the faults only, no table)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
quiet=0
[ "${1:-}" = "--quiet" ] && quiet=1

cd "$root"
folders="pluginframework dsp smart learn plugin quillkit ui tools"

# What each folder may include besides itself.
declare -A allowed=(
    [pluginframework]=""
    [dsp]="pluginframework"
    [smart]="pluginframework dsp"
    [learn]="pluginframework dsp smart"
    [plugin]="pluginframework dsp smart learn"
    [quillkit]="pluginframework"
    [ui]="pluginframework dsp smart learn plugin quillkit"
    [tools]="pluginframework dsp smart learn plugin"
)

# One line per product include: <including folder> <included folder> <file>:<line>.
# Includes without a product folder (same-folder or generated headers) are left out.
edges="$(
    for from in $folders; do
        grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]+[">]' "$from" \
            | sed -E 's|^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^/">]+)/.*|'"$from"' \3 \1:\2|; t; d'
    done | awk -v known=" $folders " 'index(known, " " $2 " ") > 0'
)"

if [ "$quiet" -eq 0 ]; then
    printf '| includes → | %s |\n' "$(echo $folders | sed 's/ / | /g')"
    printf '|---|%s\n' "$(for _ in $folders; do printf -- '---|'; done)"
    for from in $folders; do
        row="| $from |"
        for to in $folders; do
            n="$(awk -v f="$from" -v t="$to" '$1 == f && $2 == t' <<< "$edges" | wc -l)"
            [ "$n" -eq 0 ] && n="" || true
            row="$row $n |"
        done
        echo "$row"
    done
fi

faults=0
while read -r from to where; do
    [ -n "$from" ] || continue
    [ "$from" = "$to" ] && continue
    case " ${allowed[$from]} " in
        *" $to "*) ;;
        *) echo "include-graph: $where: $from includes $to"; faults=$((faults + 1)) ;;
    esac
done <<< "$edges"

if [ "$faults" -gt 0 ]; then
    echo "include-graph: $faults include(s) reach a higher layer"
    exit 1
fi
[ "$quiet" -eq 1 ] || echo "include-graph: every include stays in its layer or below"
