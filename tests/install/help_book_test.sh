#!/usr/bin/env bash
# The help book: every link inside it leads to a place in it, every section
# of the contents exists, it says which character set it is in, and the
# build folder holds the same book for the program started there.
set -uo pipefail
book=$1
copy=$2
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

grep -Fq '<meta charset="utf-8">' "$book" || fail "no character set"
iconv -f UTF-8 -t UTF-8 "$book" >/dev/null 2>&1 || fail "not valid UTF-8"
targets=$(grep -o 'href="#[^"]*"' "$book" | sed 's/^href="#//; s/"$//' | sort -u)
[ -n "$targets" ] || fail "no contents"
for target in $targets; do
    grep -Fq "id=\"$target\"" "$book" || fail "link #$target leads nowhere"
done
ids=$(grep -o 'id="[^"]*"' "$book" | sort | uniq -d)
[ -z "$ids" ] || fail "places named twice: $ids"
# Every section heading is listed in the contents.
for id in $(grep -o '<h2 id="[^"]*"' "$book" | sed 's/.*id="//; s/"$//'); do
    grep -Fq "<li><a href=\"#$id\">" "$book" || fail "section $id is not in the contents"
done
cmp -s "$book" "$copy" || fail "$copy is not the help book of the sources"
[ "$failures" -eq 0 ]
