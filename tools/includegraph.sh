#!/bin/sh
# Prints the include graph of interpreter/'s folders and checks its floors:
#
#   floor 0  values                 the byte-code block, tables, strings, arrays
#   floor 1  core, expr             dispatcher, errors, pump test; evaluator, functions
#   floor 2  console, graphics, files
#   floor 3  load, shell            loader; entry, window, pump, buttons, menus
#
# An include runs up when it goes from a folder to one on a higher floor;
# where a lower floor must reach a higher one at run time it calls a hook
# that the higher floor installs. The check fails when more than MAXUP
# includes run up, or when a circle of folders (each reaching the others
# through includes) ties more than MAXCIRCLE of them. The limits hold the
# floors where they stand so that no new include runs up; the aim is 3 and
# 3, which needs the dispatcher's handler table and the built-in functions'
# table filled from the top floor and the error report reached through a
# hook.
#
# Usage: tools/includegraph.sh [SOURCE_DIR]   (default: the repository)
set -eu
root=${1:-$(dirname "$0")/..}
cd "$root/interpreter"
MAXUP=22
MAXCIRCLE=8

# One line per include between folders: FROM-FOLDER TO-FOLDER FILE HEADER
find . -name '*.h' -o -name '*.cpp' | sort | while read -r f; do
    from=$(echo "$f" | cut -d/ -f2)
    sed -n 's/^#include "\([a-z]*\)\/\([^"]*\)".*/\1 \1\/\2/p' "$f" | while read -r to header; do
        if [ -d "$to" ] && [ "$to" != "$from" ]; then echo "$from $to ${f#./} $header"; fi
    done
done | awk -v maxup=$MAXUP -v maxcircle=$MAXCIRCLE '
BEGIN {
    split("values core expr console graphics files load shell", names, " ")
    floor["values"] = 0; floor["core"] = 1; floor["expr"] = 1
    floor["console"] = 2; floor["graphics"] = 2; floor["files"] = 2
    floor["load"] = 3; floor["shell"] = 3
    n = 8
}
{
    count[$1, $2]++
    reach[$1, $2] = 1
    if (floor[$1] < floor[$2]) { up++; upline[up] = "  " $3 " -> " $4 }
}
END {
    print "include graph of interpreter/ (folder -> folder: includes)"
    for (i = 1; i <= n; i++) {
        line = sprintf("  %-8s (floor %d):", names[i], floor[names[i]])
        for (j = 1; j <= n; j++) {
            c = count[names[i], names[j]]
            if (c) line = line sprintf(" %s %d%s", names[j], c, floor[names[i]] < floor[names[j]] ? " (UP)" : "")
        }
        print line
    }
    printf "includes running up: %d (at most %d)\n", up, maxup
    for (k = 1; k <= up; k++) print upline[k]
    # Circles: the folders that reach each other, from the transitive closure.
    for (k = 1; k <= n; k++) for (i = 1; i <= n; i++) for (j = 1; j <= n; j++)
        if (reach[names[i], names[k]] && reach[names[k], names[j]]) reach[names[i], names[j]] = 1
    worst = 1
    for (i = 1; i <= n; i++) {
        if (seen[i]) continue
        members = names[i]; size = 1
        for (j = i + 1; j <= n; j++)
            if (reach[names[i], names[j]] && reach[names[j], names[i]]) { members = members " " names[j]; size++; seen[j] = 1 }
        if (size > 1) print "circle: " members
        if (size > worst) worst = size
    }
    printf "largest circle: %d folders (at most %d)\n", worst, maxcircle
    if (up > maxup || worst > maxcircle) { print "includegraph: the floors do not hold"; exit 1 }
}'
