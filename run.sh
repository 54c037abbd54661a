#!/usr/bin/env bash
# Sets up the machine, builds the game and runs it against the local stand-in services.
# Extra arguments go to `court` (see `./run.sh --help`).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target court
exec ./build/app/court "$@"
