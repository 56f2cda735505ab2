#!/usr/bin/env bash
# Installs what is missing, builds the program into build/, prepares the demo
# program folder build/demo/ when there is none, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFELDWERK_TESTS=OFF -DFELDWERK_BENCH=ON >/dev/null
cmake --build build -j"$(nproc)" --target feldwerk feldwerk_demo
# A folder of that name, the user's own or an earlier demo, is left as it is.
[ -e build/demo ] || build/feldwerk_demo build/demo
exec build/feldwerk "$@"
