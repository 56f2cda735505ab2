#!/usr/bin/env bash
# Builds the benchmarks (optimised) and runs the data layer figures on N records.
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-1000000}
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DFELDWERK_TESTS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target data_bench >/dev/null
db=$(mktemp -d)/bench.sqlite
trap 'rm -rf "$(dirname "$db")"' EXIT
build-bench/bench/data_bench generate "$db" "$n"
build-bench/bench/data_bench walk "$db"
build-bench/bench/data_bench int "$db" "$n"
build-bench/bench/data_bench text "$db" "$n"
