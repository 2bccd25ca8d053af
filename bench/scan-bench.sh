#!/usr/bin/env bash
# Folder-scan throughput against reading and hashing the same files, and the start-up time.
#
#   bench/scan-bench.sh [--small]
#
# Generates (once, seeded, kept under DATA) a tree of 20,000 files holding 1 GB with planted
# detections, and two databases of 100,000 fingerprints plus 100 or 5,000 patterns
# (fqbenchdata). --small: 2,000 files, 100 MB. Then, from a warm page cache, it times
# `fqscan --all-files --json` on 1 and on all threads, `cat` and `md5sum` over the same files,
# and the database load (fqscan on one tiny file), and prints one table. The JSON output of
# 1 and N threads must be identical line for line.
#
# Environment: BUILD (default build/default), DATA (default /tmp/fqbench-FILES-MB-SEED),
# SEED (1), ROUNDS (3; the best round counts), JOBS (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."

files=20000 mb=1024
if [[ ${1:-} == --small ]]; then files=2000 mb=100; fi
build=${BUILD:-build/default}
seed=${SEED:-1}
rounds=${ROUNDS:-3}
jobs=${JOBS:-$(nproc)}
data=${DATA:-${TMPDIR:-/tmp}/fqbench-$files-$mb-$seed}
fqscan=$build/bin/fqscan
gen=$build/bench/fqbenchdata
for tool in "$fqscan" "$gen"; do
  [[ -x $tool ]] || { echo "scan-bench: no $tool (build fqscan and fqbenchdata)" >&2; exit 2; }
done

if [[ ! -f $data/done ]]; then
  echo "generating $files files, $mb MB, seed $seed in $data" >&2
  rm -rf "$data"
  "$gen" "$data" --files "$files" --mb "$mb" --patterns 100,5000 --seed "$seed"
  touch "$data/done"
fi
tree=$data/tree
bytes=$(find "$tree" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
count=$(find "$tree" -type f | wc -l)
tiny=$data/tiny.bin
printf 'MZ' > "$tiny"

# Best wall-clock nanoseconds of ROUNDS runs of the command; its output goes to $out.
out=/dev/null
best_ns() {
  local best="" start end status
  for ((r = 0; r < rounds; r++)); do
    start=$(date +%s%N)
    status=0
    "$@" > "$out" 2>/dev/null || status=$?
    end=$(date +%s%N)
    # fqscan's 1 means an infected file was found, which is no failure of the run.
    if (( status > 1 )); then echo "scan-bench: '$*' failed with status $status" >&2; exit 2; fi
    if [[ -z $best ]] || (( end - start < best )); then best=$(( end - start )); fi
  done
  echo "$best"
}

cat_all() { find "$tree" -type f -print0 | xargs -0 cat; }
md5_all() { find "$tree" -type f -print0 | xargs -0 md5sum; }
scan() { "$fqscan" --all-files --json --no-plugins -d "$db" -j "$1" "$tree"; }

cat_all > /dev/null  # warm the page cache
cat_ns=$(best_ns cat_all)
md5_ns=$(best_ns md5_all)
declare -A one all load found
for p in 100 5000; do
  db=$data/db$p
  out=$data/one-$p.json
  one[$p]=$(best_ns scan 1)
  out=$data/all-$p.json
  all[$p]=$(best_ns scan "$jobs")
  out=/dev/null
  load[$p]=$(best_ns "$fqscan" --json --no-plugins -d "$db" "$tiny")
  if ! cmp -s "$data/one-$p.json" "$data/all-$p.json"; then
    echo "scan-bench: $p patterns: the JSON of 1 and $jobs threads differs" >&2
    exit 1
  fi
  found[$p]=$(grep -c '"event":"infected"' "$data/one-$p.json" || true)
done

awk -v bytes="$bytes" -v count="$count" -v jobs="$jobs" -v cat_ns="$cat_ns" -v md5_ns="$md5_ns" \
    -v o1="${one[100]}" -v o5="${one[5000]}" -v a1="${all[100]}" -v a5="${all[5000]}" \
    -v l1="${load[100]}" -v l5="${load[5000]}" -v f1="${found[100]}" -v f5="${found[5000]}" \
    -v load_avg="$(cut -d' ' -f1 /proc/loadavg)" 'BEGIN {
  mb = bytes / 1048576
  printf "%d files, %.1f MB, %d threads for \"all\"; load average before: %s\n", count, mb, jobs, load_avg
  printf "| | 100 patterns | 5,000 patterns |\n|---|---|---|\n"
  printf "| fqscan, 1 thread | %.0f MB/s | %.0f MB/s |\n", mb / (o1 / 1e9), mb / (o5 / 1e9)
  printf "| fqscan, %d threads | %.0f MB/s | %.0f MB/s |\n", jobs, mb / (a1 / 1e9), mb / (a5 / 1e9)
  printf "| cat | %.0f MB/s | %.0f MB/s |\n", mb / (cat_ns / 1e9), mb / (cat_ns / 1e9)
  printf "| md5sum | %.0f MB/s | %.0f MB/s |\n", mb / (md5_ns / 1e9), mb / (md5_ns / 1e9)
  printf "| fqscan 1 thread / cat | %.0f %% | %.0f %% |\n", 100 * cat_ns / o1, 100 * cat_ns / o5
  printf "| fqscan %d threads / 1 thread | %.2f | %.2f |\n", jobs, o1 / a1, o5 / a5
  printf "| database load (fqscan on one tiny file) | %.3f s | %.3f s |\n", l1 / 1e9, l5 / 1e9
  printf "| infected files found | %d | %d |\n", f1, f5
}'
