#!/usr/bin/env bash
# Scans a generated tree of small files (100,000 by default, all matching the "*.exe" filter)
# with the desktop program under the offscreen platform and with fqscan, and prints both
# times. The program runs with FQ_QUIT_AFTER_SCAN=1, which makes it quit when the scan of its
# argument ends and print the scan time and the longest pause of a 50 ms UI timer meanwhile:
# how long the window could not answer during the scan.
# Usage: bench/app-bench.sh [build folder] [file count]   (default build/default, 100000)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
count=${2:-100000}
for program in ferroquill fqscan; do
  [ -x "$build/bin/$program" ] || { echo "build $build/bin/$program first" >&2; exit 1; }
done

tree=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$tree" "$work"' EXIT
echo "generating $count files in $tree"
python3 - "$tree" "$count" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    folder = os.path.join(root, "d%03d" % (i // 1000))
    if i % 1000 == 0:
        os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "f%06d.exe" % i), "wb") as f:
        f.write(b"small clean file %d\n" % i * 8)
PY
sync

echo "--- ferroquill (offscreen)"
(cd "$work" && QT_QPA_PLATFORM=offscreen FQ_QUIT_AFTER_SCAN=1 "$OLDPWD/$build/bin/ferroquill" "$tree" 2>/dev/null)

echo "--- fqscan"
start=$(date +%s%N)
"$build/bin/fqscan" -i "$tree" | tail -3 || true
echo "fqscan: $(( ($(date +%s%N) - start) / 1000000 )) ms"
