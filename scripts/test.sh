#!/usr/bin/env bash
# Builds FerroQuill and runs every test: the normal build (all tests, the desktop program's
# under an offscreen Qt), every test again under AddressSanitizer and UndefinedBehaviorSanitizer,
# the threaded tests under ThreadSanitizer, and a short fixed run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
for preset in default asan tsan; do
  echo "=== build: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
for preset in default asan tsan; do
  echo "=== test: $preset"
  ctest --preset "$preset" -j "$jobs"
done
echo "=== fuzz"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz -j "$jobs"
