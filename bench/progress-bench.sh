#!/usr/bin/env bash
# What fqscan's progress line costs: the same scan with standard error on a terminal (where the
# progress line is drawn, at most ten times a second) and redirected to a file (where it is not).
#
#   bench/progress-bench.sh [FILES]
#
# Makes (once, kept under DATA) a tree of FILES files (default 5,000, in 50 folders with Cyrillic
# names, 16 KiB each) and times `fqscan --all-files -v` over it from a warm page cache in three
# ways: everything redirected to a file; standard error on a pseudo-terminal (`script`) with the
# listing in a file; and everything on the pseudo-terminal, as in a terminal window. Prints the
# best of ROUNDS wall-clock and CPU times of each and their ratios to the first: the progress
# line may make the second at most 5 % slower than the first.
#
# Environment: BUILD (default build/default), DATA (default /tmp/fqprogress-FILES), ROUNDS (5),
# JOBS (1: one scanning thread keeps the timings steady on a shared machine).
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."

files=${1:-5000}
build=${BUILD:-build/default}
rounds=${ROUNDS:-5}
jobs=${JOBS:-1}
data=${DATA:-${TMPDIR:-/tmp}/fqprogress-$files}
fqscan=$(realpath "$build/bin/fqscan")
[[ -x $fqscan ]] || { echo "progress-bench: no $fqscan (build fqscan)" >&2; exit 2; }
command -v script > /dev/null || { echo "progress-bench: needs script (util-linux)" >&2; exit 2; }

if [[ ! -f $data/done ]]; then
  echo "making $files files in $data" >&2
  rm -rf "$data"
  block=$(printf '%01024d' 0)
  content=$block$block$block$block$block$block$block$block
  content=$content$content
  for ((k = 0; k < files; ++k)); do
    folder=$data/tree/папка$((k % 50))
    [[ -d $folder ]] || mkdir -p "$folder"
    printf '%s' "$content" > "$folder/файл$k.bin"
  done
  touch "$data/done"
fi
tree=$data/tree
scan=("$fqscan" --all-files -v -j "$jobs" "$tree")
quoted=$(printf '%q ' "${scan[@]}")

# The scan timed from inside the shell that starts it, its standard error where $2 leads it (a
# file, or the terminal the run is on) and the time to $data/timing: starting `script` and its
# pseudo-terminal takes a tenth of a second of its own, which is no part of the scan.
timed_scan() {
  printf 'TIMEFORMAT="%%3R %%3U %%3S"; { time %s %s 2>&4; } 4>%s 2> %q' "$quoted" "$1" "$2" "$data/timing"
}

# "wall cpu" seconds of the scan in one run of a shell command line, the CPU seconds being user
# + system: on a shared machine they say more about the work than the wall-clock does.
time_once() {
  local status=0 real user sys
  bash -c "$1" > /dev/null 2>&1 || status=$?
  # 1 would mean an infected file; the tree holds none, so only 0 is a good run.
  if ((status != 0)); then echo "progress-bench: '$1' failed with status $status" >&2; exit 2; fi
  read -r real user sys < "$data/timing"
  echo "$real $(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')"
}

# The rounds take the three runs in turn, so a change in the machine's load reaches each alike;
# the best wall-clock and the best CPU time of each count.
on_terminal() { printf 'script -qec %q /dev/null' "bash -c $(printf '%q' "$1")"; }
runs=("$(timed_scan "> $data/out.txt" "$data/err.txt")"
      "$(on_terminal "$(timed_scan "> $data/out.txt" '&2')")"
      "$(on_terminal "$(timed_scan '' '&2')")")
wall=('' '' '') cpu=('' '' '')
less() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(b == "" || a < b) }'; }
"${scan[@]}" > /dev/null 2>&1 || true  # warms the page cache
for ((r = 0; r < rounds; ++r)); do
  for i in 0 1 2; do
    read -r w c <<< "$(time_once "${runs[i]}")"
    if less "$w" "${wall[i]}"; then wall[i]=$w; fi
    if less "$c" "${cpu[i]}"; then cpu[i]=$c; fi
  done
done
# The progress line must have been drawn in the terminal runs, and never in the file.
[[ ! -s $data/err.txt ]] && script -qec "$quoted > $data/out.txt" /dev/null | grep -q 'файлов: ' ||
  { echo "progress-bench: no progress line on the terminal" >&2; exit 2; }

printf '%d files, %s thread(s), best of %d rounds (seconds)\n' "$files" "$jobs" "$rounds"
printf '%-46s %7s %7s %7s %7s\n' "run" "wall" "ratio" "cpu" "ratio"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
names=("all output to a file (no progress line)" "progress line on a terminal, listing to a file"
       "everything on a terminal")
for i in 0 1 2; do
  printf '%-46s %7s %7s %7s %7s\n' "${names[i]}" "${wall[i]}" "$(ratio "${wall[i]}" "${wall[0]}")" \
    "${cpu[i]}" "$(ratio "${cpu[i]}" "${cpu[0]}")"
done
