#!/usr/bin/env bash
# Installs the Debian packages the benchmarks need beyond the build's own
# (sqldiff and the sqlite3 shell as reference points), only those missing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh sqlite3 sqlite3-tools valgrind time
