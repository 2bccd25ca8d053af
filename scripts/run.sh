#!/usr/bin/env bash
# Builds the desktop program (preset "default") and runs it; any arguments are passed on,
# so "scripts/run.sh /some/folder" starts with a scan of that folder and "scripts/run.sh DRV"
# with a scan of the drive that holds the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target ferroquill -j "$(nproc)"
exec build/default/bin/ferroquill "$@"
