#!/usr/bin/env bash
# Sets up the machine, checks the C++ formatting, builds everything with the address and
# undefined-behaviour sanitizers and runs every test through ctest. Extra arguments go to ctest (for example -R Prefs).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
./scripts/check_format.sh
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
ctest --preset sanitize "$@"
