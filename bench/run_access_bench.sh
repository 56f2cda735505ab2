#!/usr/bin/env bash
# Access targets at scale: builds the program and the benchmark optimised,
# fills a real table with a number primary key and no text index (indexTest's
# Table3) to N records in a Jet 4 and an ACE file, makes a SQLite target of
# the same shape and one SQLite import (5 % changed, 1 % new), and times
# `feldwerk /batch` reconciling each target from it, each on a fresh copy;
# prints the medians, the peak memory, the Access syncs' ratios to the SQLite
# sync, and checks every reconciled target (the consistency check, the records).
#   bench/run_access_bench.sh [N]     default: 100000
# RUNS (default 3) sets the runs per figure, JOBS the parallel build jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-100000}
runs=${RUNS:-3}
export SHARED_DATA=${SHARED_DATA:-$PWD/../shared/data}
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DFELDWERK_TESTS=OFF >/dev/null
cmake --build build-bench -j"${JOBS:-$(nproc)}" --target feldwerk access_sync_bench >/dev/null
bin=$PWD/build-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

"$bin/bench/access_sync_bench" import "$work/import.sqlite" "$n"
declare -A ext=([sqlite]=sqlite [jet4]=mdb [ace]=accdb)
declare -A seconds
for kind in sqlite jet4 ace; do
    master=$work/master.${ext[$kind]}
    "$bin/bench/access_sync_bench" target "$kind" "$master" "$n"
    home=$work/home-$kind
    mkdir -p "$home/sys"
    : >"$home/sys/odbcinst.ini"
    target=$home/target.${ext[$kind]}
    printf '%s*%s*Table3#id\r\n' "$target" "$work/import.sqlite" >"$home/Batch.cfg"
    : >"$work/$kind.times"
    for ((r = 0; r < runs; r++)); do
        cp "$master" "$target"
        sync
        FELDWERK_HOME=$home ODBCSYSINI=$home/sys ODBCINI=$home/odbc.ini \
            /usr/bin/time -f '%e %M' -o "$work/time" "$bin/feldwerk" /batch >"$work/out" 2>&1 ||
            { cat "$work/out"; exit 1; }
        cat "$work/time" >>"$work/$kind.times"
    done
    grep -o 'Regel / Rule 1:.*' "$work/out" || true
    "$bin/bench/access_sync_bench" check "$target" "$n"
    seconds[$kind]=$(awk '{ print $1 }' "$work/$kind.times" | median)
    peak=$(awk '{ print $2 }' "$work/$kind.times" | median)
    printf '%s target, %d records: sync %.2f s (median of %d), peak %d MB\n' \
        "$kind" "$n" "${seconds[$kind]}" "$runs" "$((peak / 1024))"
done
for kind in jet4 ace; do
    awk -v a="${seconds[$kind]}" -v s="${seconds[sqlite]}" -v k="$kind" \
        'BEGIN { printf "%s sync / SQLite sync: %.2f (target <= 2)\n", k, a / s }'
done
