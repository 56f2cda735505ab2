#!/usr/bin/env bash
# The Artikel pair with an Access target: for each size N and each of a Jet 4
# and an ACE file (empty files made by Access, the table made by the tests'
# fixture maker, a unique text index on ArtNr and a non-unique one on
# Bezeichnung, filled through the writer), times `feldwerk /batch` syncing
# the indexed Access target, the same table without indexes and the SQLite
# target from the SQLite import, in turn; prints medians, peak memory and the
# ratio to the SQLite sync, runs the consistency check on each synced Access
# file and compares its records with the import's, and gives the writer's
# own fill and sync figures.
#   bench/run_access_artikel_bench.sh [N ...]        default: 100000 1000000
# RUNS (default 3) sets the runs per figure (the median is printed), JOBS the
# parallel build jobs, SHARED_DATA the shared data folder (default
# ../shared/data), whose empty Access files the targets are made in.
set -euo pipefail
cd "$(dirname "$0")/.."
bash bench/install-bench-deps.sh >/dev/null
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(100000 1000000)
runs=${RUNS:-3}
templates=${SHARED_DATA:-$PWD/../shared/data}/access/real/templates
[ -d "$templates" ] || { echo "run_access_artikel_bench: $templates is missing" >&2; exit 2; }
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DFELDWERK_TESTS=OFF >/dev/null
cmake --build build-bench -j"${JOBS:-$(nproc)}" \
    --target feldwerk artikel_bench access_artikel_bench jet_check >/dev/null
bin=$PWD/build-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column_median() { awk -v c="$2" '{ print $c }' "$1" | median; }
# One /batch run of the rule TARGET*IMPORT*Artikel#ArtNr after copying FROM
# to TARGET (untimed, flushed); prints "seconds peak-KiB exit-code".
batch() {
    local d=$1 from=$2 target=$3
    cp "$from" "$target"
    rm -f "$target-journal"
    printf '%s\r\n' "$target*$d/import.sqlite*Artikel#ArtNr" >"$d/home/Batch.cfg"
    sync
    /usr/bin/time -f '%e %M %x' -o "$work/time" \
        env FELDWERK_HOME="$d/home" ODBCSYSINI="$d/odbc" ODBCINI="$d/odbc/odbc.ini" \
        "$bin/feldwerk" /batch >"$work/batch.out" 2>&1 || true
    tail -n 1 "$work/time"
}

for n in "${sizes[@]}"; do
    d=$work/$n
    "$bin/bench/artikel_bench" generate "$d" "$n" >/dev/null
    mkdir -p "$d/home" "$d/odbc"
    : >"$d/odbc/odbc.ini"; : >"$d/odbc/odbcinst.ini"
    printf 'aus\r\n' >"$d/home/Batchmodus.txt"
    for empty in empty2003.mdb empty2010.accdb; do
        ext=${empty##*.}
        printf '\nn = %s, %s (median of %s runs, taken in turn)\n' "$n" "$empty" "$runs"
        printf '  writer: '
        "$bin/bench/access_artikel_bench" make "$templates/$empty" "$d/ziel.$ext" "$n"
        "$bin/bench/access_artikel_bench" make "$templates/$empty" "$d/plain.$ext" "$n" plain \
            >/dev/null
        cp "$d/ziel.$ext" "$d/w.$ext"
        "$bin/bench/access_artikel_bench" sync "$d/w.$ext" "$n" | sed 's/^/  writer: /'
        : >"$work/runs"
        for _ in $(seq "$runs"); do
            read -r a1 a2 ax < <(batch "$d" "$d/ziel.$ext" "$d/z.$ext")
            read -r p1 p2 px < <(batch "$d" "$d/plain.$ext" "$d/p.$ext")
            read -r s1 s2 sx < <(batch "$d" "$d/ziel.sqlite" "$d/z.sqlite")
            echo "$a1 $a2 $ax $p1 $p2 $px $s1 $s2 $sx" | awk '{ print $0, $1 / $7 }' >>"$work/runs"
        done
        ax=$(column_median "$work/runs" 3); px=$(column_median "$work/runs" 6)
        if [ "$ax" != 0 ] || [ "$px" != 0 ]; then
            printf '  feldwerk /batch on the Access targets ended with %s / %s; its last lines:\n' \
                "$ax" "$px"
            batch "$d" "$d/ziel.$ext" "$d/z.$ext" >/dev/null
            tail -n 5 "$work/batch.out" | sed 's/^/    /'
        fi
        printf '  feldwerk /batch, Access, text indexes  %8.2f s  %7d KiB peak\n' \
            "$(column_median "$work/runs" 1)" "$(column_median "$work/runs" 2)"
        printf '  feldwerk /batch, Access, no index      %8.2f s  %7d KiB peak\n' \
            "$(column_median "$work/runs" 4)" "$(column_median "$work/runs" 5)"
        printf '  feldwerk /batch, SQLite, no index      %8.2f s  %7d KiB peak\n' \
            "$(column_median "$work/runs" 7)" "$(column_median "$work/runs" 8)"
        printf '  ratio indexed Access / SQLite %.2f (target <= 2), median of the runs\n' \
            "$(column_median "$work/runs" 10)"
        for f in "$d/z.$ext" "$d/p.$ext"; do
            printf '  '; "$bin/bench/jet_check" "$f" | tail -n 1 || true
            printf '  '; "$bin/bench/access_artikel_bench" verify "$f" "$n" || true
        done
    done
done
