#!/usr/bin/env bash
# The menu entry passes desktop-file-validate without an error, a warning or
# a hint, and names the installed program and icon.
set -uo pipefail
entry=$1
command -v desktop-file-validate >/dev/null ||
    { echo "desktop-file-validate is needed (scripts/install-deps.sh installs it)"; exit 1; }
failures=0
report=$(desktop-file-validate "$entry" 2>&1)
status=$?
if [ "$status" -ne 0 ] || [ -n "$report" ]; then
    echo "desktop-file-validate: $report"
    failures=$((failures + 1))
fi
for line in "Exec=feldwerk" "Icon=feldwerk" "Categories=Office;Database;" \
    "Name=KEMO-Feldwerk" "Name[de]=KEMO-Feldwerk"; do
    grep -Fqx "$line" "$entry" || { echo "no line $line"; failures=$((failures + 1)); }
done
for key in "Comment=" "Comment[de]=" "GenericName=" "GenericName[de]="; do
    grep -Eq "^$(printf '%s' "$key" | sed 's/[][]/\\&/g').+" "$entry" ||
        { echo "no $key text"; failures=$((failures + 1)); }
done
[ "$failures" -eq 0 ]
