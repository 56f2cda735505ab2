#!/usr/bin/env bash
# The run at scale: builds the program and the benchmarks optimised, makes the
# Artikel pairs and, for each size N, times `feldwerk /batch` syncing the pair
# without any index (ArtNr as the key) against `sqldiff --primarykey` and the
# the set-based SQLite sync on the indexed copy and sqldiff's output applied
# by the sqlite3 shell in one transaction, the four in turn, prints medians,
# peak memory and the medians of the run-by-run ratios, checks that the batch
# result and the applied diff equal the set-based one, and gives the
# comparison window's figures on the largest pair.
#   bench/run_bench.sh [N ...]        default: 100000 1000000
# RUNS (default 3) sets the runs per figure; the median is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash bench/install-bench-deps.sh >/dev/null
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(100000 1000000)
runs=${RUNS:-3}
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DFELDWERK_TESTS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target feldwerk artikel_bench vergleich_bench >/dev/null
bin=$PWD/build-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# Runs a command once after PREP (untimed; the copies it makes are flushed
# to disk first); prints "seconds peak-KiB".
once() {
    local prep=$1; shift
    eval "$prep"
    sync
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>&1
    cat "$work/time"
}
# Median of the column'th figure of the lines in the file.
column_median() { awk -v c="$2" '{ print $c }' "$1" | median; }

declare -A batch_time
for n in "${sizes[@]}"; do
    d=$work/$n
    "$bin/bench/artikel_bench" generate "$d" "$n" >/dev/null
    mkdir -p "$d/home" "$d/odbc"
    : >"$d/odbc/odbc.ini"; : >"$d/odbc/odbcinst.ini"
    printf 'aus\r\n' >"$d/home/Batchmodus.txt"
    printf '%s\r\n' "$d/z.sqlite*$d/import.sqlite*Artikel#ArtNr" >"$d/home/Batch.cfg"

    # The three run in turn, so that a drift of the machine's speed meets
    # each alike; the ratios are taken run by run.
    : >"$work/runs"
    for _ in $(seq "$runs"); do
        read -r b1 b2 < <(once "cp '$d/ziel.sqlite' '$d/z.sqlite'" \
            env FELDWERK_HOME="$d/home" ODBCSYSINI="$d/odbc" ODBCINI="$d/odbc/odbc.ini" \
            "$bin/feldwerk" /batch)
        read -r s1 s2 < <(once "cp '$d/ziel_idx.sqlite' '$d/s.sqlite'" \
            "$bin/bench/artikel_bench" sync "$d/s.sqlite" "$d/import_idx.sqlite")
        read -r d1 d2 < <(once ":" sqldiff --primarykey "$d/ziel_pk.sqlite" "$d/import_pk.sqlite")
        # What a user syncing by hand runs: the diff piped into the shell, one transaction.
        read -r a1 a2 < <(once "cp '$d/ziel_pk.sqlite' '$d/p.sqlite'" sh -c \
            "sqldiff --primarykey '$d/ziel_pk.sqlite' '$d/import_pk.sqlite' |
             { echo 'BEGIN;'; cat; echo 'COMMIT;'; } | sqlite3 -bail '$d/p.sqlite'")
        echo "$b1 $b2 $s1 $s2 $d1 $d2 $a1 $a2" |
            awk '{ print $0, $1 / $5, $1 / $3, $1 / $7 }' >>"$work/runs"
    done
    bt=$(column_median "$work/runs" 1); bm=$(column_median "$work/runs" 2)
    st=$(column_median "$work/runs" 3); sm=$(column_median "$work/runs" 4)
    dt=$(column_median "$work/runs" 5); dm=$(column_median "$work/runs" 6)
    at=$(column_median "$work/runs" 7); am=$(column_median "$work/runs" 8)
    rd=$(column_median "$work/runs" 9); rs=$(column_median "$work/runs" 10)
    ra=$(column_median "$work/runs" 11)
    batch_time[$n]=$bt
    printf '\nn = %s (median of %s runs, taken in turn)\n' "$n" "$runs"
    printf '  feldwerk /batch, no index     %8.2f s  %7d KiB peak\n' "$bt" "$bm"
    printf '  sqldiff --primarykey          %8.2f s  %7d KiB peak\n' "$dt" "$dm"
    printf '  sqldiff + apply, one txn      %8.2f s  %7d KiB peak\n' "$at" "$am"
    printf '  set-based sync, unique index  %8.2f s  %7d KiB peak\n' "$st" "$sm"
    printf '  ratios, medians of the runs: batch / sqldiff %.2f (target <= 1.2),\n' "$rd"
    printf '    batch / (sqldiff + apply) %.2f (target <= 1), batch / set-based %.2f (target <= 0.8)\n' "$ra" "$rs"
    printf '  batch:   '; "$bin/bench/artikel_bench" check "$d/z.sqlite" "$d/s.sqlite" || true
    printf '  applied: '; "$bin/bench/artikel_bench" check "$d/p.sqlite" "$d/s.sqlite" || true
    last=$n
done

if [ -n "${batch_time[100000]:-}" ] && [ -n "${batch_time[1000000]:-}" ]; then
    awk -v a="${batch_time[100000]}" -v b="${batch_time[1000000]}" 'BEGIN {
        printf "\ngrowth 1,000,000 / 100,000: %.1f (target <= 11)\n", b / a }'
fi
printf '\ncomparison window on n = %s, %s runs:\n' "$last" "$runs"
for _ in $(seq "$runs"); do
    printf '  '
    "$bin/bench/vergleich_bench" "$work/$last/ziel.sqlite" "$work/$last/import.sqlite" Artikel \
        "$((last / 2))"
done
