#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ and the optimised Release tree
# into build-release/ (an optimising compiler warns where the other does
# not), and runs every test in both. Warnings are errors in both builds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DFELDWERK_SANITIZE=ON -DFELDWERK_WERROR=ON >/dev/null
cmake --build build-asan -j"$(nproc)"
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DFELDWERK_WERROR=ON >/dev/null
cmake --build build-release -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
(cd build-release && ctest --output-on-failure -j"$(nproc)")
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd build-asan
ctest --output-on-failure -j"$(nproc)"
