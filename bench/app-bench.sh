#!/usr/bin/env bash
# The desktop program under load, by hand: it starts with a large FQReport.Log from earlier runs
# (20 MB by default), scans a generated tree of small files (100,000 by default, all matching
# "*.exe") with "Отображать проверяемые файлы" and the automatic save on, so the scan adds a
# report line per file, and quits a second after the scan. It prints the start-up time, the
# scan time, the longest pause of a 50 ms UI timer (the save at the scan's end included), the
# peak resident memory and the close time (which writes the report once more). fqscan scans the
# same tree for comparison.
# Usage: bench/app-bench.sh [build folder] [file count] [report MB]   (build/default, 100000, 20)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
count=${2:-100000}
report_mb=${3:-20}
for program in ferroquill fqscan; do
  [ -x "$build/bin/$program" ] || { echo "build $build/bin/$program first" >&2; exit 1; }
done

tree=$(mktemp -d)
work=$(mktemp -d)
program_dir=$(mktemp -d)
trap 'rm -rf "$tree" "$work" "$program_dir"' EXIT
echo "generating $count files in $tree and a $report_mb MB report"
python3 - "$tree" "$count" "$work/FQReport.Log" "$report_mb" <<'PY'
import os, sys
root, count, report, megabytes = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
for i in range(count):
    folder = os.path.join(root, "d%03d" % (i // 1000))
    if i % 1000 == 0:
        os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "f%06d.exe" % i), "wb") as f:
        f.write(b"small clean file %d\n" % i * 8)
with open(report, "wb") as f:
    line, written = 0, 0
    while written < megabytes << 20:
        text = (" >> Проверка файла >> /home/user/Документы/архив/d%03d/f%06d.exe\r\n"
                % (line // 1000 % 1000, line)).encode("cp1251")
        f.write(text)
        written += len(text)
        line += 1
PY
# A program folder of its own, so the options of the build folder stay as they are.
cp "$build/bin/ferroquill" "$program_dir/"
cp -r "$build/bin/DataBases" "$program_dir/"
printf 'AUTOSAVEREPORT=ON\r\nAUTOSAVEREPORTTO=FQReport.Log\r\nDISPLAYSCANFILES=ON\r\nREGISTERSYSMENU=OFF\r\nEXT=*.exe\r\n' \
  >"$program_dir/Options.ini"
sync

echo "--- ferroquill (offscreen)"
(cd "$work" && QT_QPA_PLATFORM=offscreen FQ_QUIT_AFTER_SCAN=1 "$program_dir/ferroquill" "$tree" 2>/dev/null)
echo "report file after the run: $(( $(stat -c %s "$work/FQReport.Log") >> 20 )) MB"

echo "--- fqscan"
start=$(date +%s%N)
"$build/bin/fqscan" -i "$tree" | tail -3 || true
echo "fqscan: $(( ($(date +%s%N) - start) / 1000000 )) ms"
