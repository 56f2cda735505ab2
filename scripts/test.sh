#!/usr/bin/env bash
# Installs what is missing, checks that every C++ file is formatted as
# .clang-format says, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ and the optimised Release tree
# into build-release/ (an optimising compiler warns where the other does
# not), and runs every test in both. Warnings are errors in both builds.
# JOBS limits the parallel jobs (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
bash scripts/install-deps.sh
find src tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run -Werror
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DFELDWERK_SANITIZE=ON -DFELDWERK_WERROR=ON >/dev/null
cmake --build build-asan -j"$jobs"
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DFELDWERK_WERROR=ON >/dev/null
cmake --build build-release -j"$jobs"
export QT_QPA_PLATFORM=offscreen
(cd build-release && ctest --output-on-failure -j"$jobs")
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd build-asan
ctest --output-on-failure -j"$jobs"
