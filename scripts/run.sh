#!/usr/bin/env bash
# Installs what is missing, builds the program into build/ and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFELDWERK_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target feldwerk
exec build/feldwerk "$@"
