#!/usr/bin/env bash
# The run at scale: builds the program and the benchmarks optimised, makes the
# Artikel pairs and, for each size N, times `feldwerk /batch` syncing the pair
# without any index (ArtNr as the key) against `sqldiff --primarykey` and the
# set-based SQLite sync on the indexed copy, prints medians, peak memory and
# ratios, checks that the batch result equals the set-based one, and gives
# the comparison window's figures on the largest pair.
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
# Runs a command RUNS times after PREP; prints "median-seconds median-peak-KiB".
measure() {
    local prep=$1; shift
    local times=() peaks=()
    for _ in $(seq "$runs"); do
        eval "$prep"
        /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>&1
        read -r t m <"$work/time"
        times+=("$t"); peaks+=("$m")
    done
    echo "$(printf '%s\n' "${times[@]}" | median) $(printf '%s\n' "${peaks[@]}" | median)"
}

declare -A batch_time
for n in "${sizes[@]}"; do
    d=$work/$n
    "$bin/bench/artikel_bench" generate "$d" "$n" >/dev/null
    mkdir -p "$d/home" "$d/odbc"
    : >"$d/odbc/odbc.ini"; : >"$d/odbc/odbcinst.ini"
    printf 'aus\r\n' >"$d/home/Batchmodus.txt"
    printf '%s\r\n' "$d/z.sqlite*$d/import.sqlite*Artikel#ArtNr" >"$d/home/Batch.cfg"

    read -r bt bm < <(measure "cp '$d/ziel.sqlite' '$d/z.sqlite'" \
        env FELDWERK_HOME="$d/home" ODBCSYSINI="$d/odbc" ODBCINI="$d/odbc/odbc.ini" \
        "$bin/feldwerk" /batch)
    read -r st sm < <(measure "cp '$d/ziel_idx.sqlite' '$d/s.sqlite'" \
        "$bin/bench/artikel_bench" sync "$d/s.sqlite" "$d/import_idx.sqlite")
    read -r dt dm < <(measure ":" sqldiff --primarykey "$d/ziel_pk.sqlite" "$d/import_pk.sqlite")
    batch_time[$n]=$bt
    printf '\nn = %s (median of %s runs)\n' "$n" "$runs"
    printf '  feldwerk /batch, no index     %8.2f s  %7d KiB peak\n' "$bt" "$bm"
    printf '  sqldiff --primarykey          %8.2f s  %7d KiB peak\n' "$dt" "$dm"
    printf '  set-based sync, unique index  %8.2f s  %7d KiB peak\n' "$st" "$sm"
    awk -v b="$bt" -v d="$dt" -v s="$st" 'BEGIN {
        printf "  ratio batch / sqldiff %.2f (target <= 1.5), batch / set-based %.2f (target <= 1)\n", b / d, b / s }'
    printf '  '; "$bin/bench/artikel_bench" check "$d/z.sqlite" "$d/s.sqlite" || true
    last=$n
done

if [ -n "${batch_time[100000]:-}" ] && [ -n "${batch_time[1000000]:-}" ]; then
    awk -v a="${batch_time[100000]}" -v b="${batch_time[1000000]}" 'BEGIN {
        printf "\ngrowth 1,000,000 / 100,000: %.1f (target <= 12)\n", b / a }'
fi
printf '\ncomparison window on n = %s: ' "$last"
"$bin/bench/vergleich_bench" "$work/$last/ziel.sqlite" "$work/$last/import.sqlite" Artikel \
    "$((last / 2))"
