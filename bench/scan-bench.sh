#!/usr/bin/env bash
# Folder-scan throughput against reading and hashing the same files, and the start-up time.
#
#   bench/scan-bench.sh [--small]
#
# Generates (once, seeded, kept under DATA) a tree of 20,000 files holding 1 GB with planted
# detections, and two databases of 100,000 fingerprints plus 100 or 5,000 patterns
# (fqbenchdata). --small: 2,000 files, 100 MB. Then, from a warm page cache, it times
# `fqscan --all-files --json` on 1 and on all threads, the read limit (fqreadlimit: a plain
# program that reads every file into one buffer, the least any scanner must do), `cat` and
# `md5sum` over the same files, and the database load (fqscan on one tiny file), and prints one
# table of MB/s and ratios, by wall-clock and by CPU time. The JSON output of 1 and N threads must
# be identical line for line. A second table splits one thread's CPU time over the 5,000-pattern
# database's two halves: its fingerprints alone, its patterns alone, and both.
#
# Environment: BUILD (default build/default), DATA (default /tmp/fqbench-FILES-MB-SEED),
# SEED (1), ROUNDS (5; the best round counts), JOBS (default: the number of cores).
set -euo pipefail
shopt -s inherit_errexit  # a failed run inside $(...) ends the script too
cd "$(dirname "$0")/.."

files=20000 mb=1024
if [[ ${1:-} == --small ]]; then files=2000 mb=100; fi
build=${BUILD:-build/default}
seed=${SEED:-1}
rounds=${ROUNDS:-5}
jobs=${JOBS:-$(nproc)}
data=${DATA:-${TMPDIR:-/tmp}/fqbench-$files-$mb-$seed}
fqscan=$build/bin/fqscan
gen=$build/bench/fqbenchdata
readlimit=$build/bench/fqreadlimit
for tool in "$fqscan" "$gen" "$readlimit"; do
  [[ -x $tool ]] || { echo "scan-bench: no $tool (build fqscan, fqbenchdata, fqreadlimit)" >&2; exit 2; }
done

if [[ ! -f $data/done ]]; then
  echo "generating $files files, $mb MB, seed $seed in $data" >&2
  rm -rf "$data"
  "$gen" "$data" --files "$files" --mb "$mb" --patterns 100,5000 --seed "$seed"
  touch "$data/done"
fi
# The two halves of the 5,000-pattern database on their own, the same records drawn from the same
# seed (the fingerprints' sizes differ, their spread does not): what each costs one thread.
parts=$data/parts
if [[ ! -f $parts/done ]]; then
  rm -rf "$parts"
  "$gen" "$parts/patterns" --files 1 --mb 1 --patterns 5000 --fingerprints 0 --seed "$seed"
  "$gen" "$parts/fingerprints" --files 1 --mb 1 --patterns 0 --fingerprints 100000 --seed "$seed"
  touch "$parts/done"
fi
tree=$data/tree
bytes=$(find "$tree" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
count=$(find "$tree" -type f | wc -l)
tiny=$data/tiny.bin
printf 'MZ' > "$tiny"

# Times one run of the command, its output going to $out: prints "wall cpu" in seconds, the CPU
# seconds being user + system, children included. On a shared machine the CPU seconds say more
# about the work than the wall-clock does.
out=/dev/null
time_once() {
  local status=0 real user sys
  local TIMEFORMAT='%3R %3U %3S'
  { time "$@" > "$out" 2>/dev/null; } 2> "$data/timing" || status=$?
  # fqscan's 1 means an infected file was found, which is no failure of the run.
  if (( status > 1 )); then echo "scan-bench: '$*' failed with status $status" >&2; exit 2; fi
  read -r real user sys < "$data/timing"
  echo "$real $(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')"
}

# The faster of two "wall cpu" timings.
faster() {
  if [[ -z $1 ]] || awk -v a="$2" -v b="$1" 'BEGIN { split(a, x, " "); split(b, y, " "); exit !(x[1] < y[1]) }'
  then echo "$2"; else echo "$1"; fi
}

# Runs the command ROUNDS times and prints the timing of the fastest round.
best_run() {
  local best="" t
  for ((r = 0; r < rounds; r++)); do
    t=$(time_once "$@")
    best=$(faster "$best" "$t")
  done
  echo "$best"
}

cat_all() { find "$tree" -type f -print0 | xargs -0 cat; }
md5_all() { find "$tree" -type f -print0 | xargs -0 md5sum; }
scan() { "$fqscan" --all-files --json --no-plugins -d "$db" -j "$1" "$tree"; }

cat_all > /dev/null  # warm the page cache
cat_t=$(best_run cat_all)
read_t=$(best_run "$readlimit" "$tree")
md5_t=$(best_run md5_all)
declare -A one all load found
for p in 100 5000; do
  db=$data/db$p
  # The rounds of 1 and of all threads take turns, so that a busy spell of the machine slows
  # both alike rather than one of them.
  one[$p]="" all[$p]=""
  for ((r = 0; r < rounds; r++)); do
    out=$data/one-$p.json
    t=$(time_once scan 1)
    one[$p]=$(faster "${one[$p]}" "$t")
    out=$data/all-$p.json
    t=$(time_once scan "$jobs")
    all[$p]=$(faster "${all[$p]}" "$t")
  done
  out=/dev/null
  load[$p]=$(best_run "$fqscan" --json --no-plugins -d "$db" "$tiny")
  if ! cmp -s "$data/one-$p.json" "$data/all-$p.json"; then
    echo "scan-bench: $p patterns: the JSON of 1 and $jobs threads differs" >&2
    exit 1
  fi
  found[$p]=$(grep -c '"event":"infected"' "$data/one-$p.json" || true)
done

out=/dev/null
db=$parts/patterns/db5000
patterns_t=$(best_run scan 1)
db=$parts/fingerprints/db0
fingerprints_t=$(best_run scan 1)

# Each timing is "wall cpu" in seconds.
awk -v bytes="$bytes" -v count="$count" -v jobs="$jobs" -v cat_t="$cat_t" -v read_t="$read_t" -v md5_t="$md5_t" \
    -v o1="${one[100]}" -v o5="${one[5000]}" -v a1="${all[100]}" -v a5="${all[5000]}" \
    -v l1="${load[100]}" -v l5="${load[5000]}" -v f1="${found[100]}" -v f5="${found[5000]}" \
    -v pt="$patterns_t" -v ft="$fingerprints_t" \
    -v load_avg="$(cut -d' ' -f1-3 /proc/loadavg)" '
function wall(t) { split(t, f, " "); return f[1] }
function cpu(t) { split(t, f, " "); return f[2] }
function rate(t) { return mb / wall(t) }
function cpurate(t) { return mb / cpu(t) }
BEGIN {
  mb = bytes / 1048576
  printf "%d files, %.1f MB, %d threads for \"all\"; load average before: %s\n", count, mb, jobs, load_avg
  printf "MB/s of wall-clock time, and in brackets MB per CPU-second (user + system)\n\n"
  printf "| | 100 patterns | 5,000 patterns |\n|---|---|---|\n"
  printf "| fqscan, 1 thread | %.0f (%.0f) | %.0f (%.0f) |\n", rate(o1), cpurate(o1), rate(o5), cpurate(o5)
  printf "| fqscan, %d threads | %.0f (%.0f) | %.0f (%.0f) |\n", jobs, rate(a1), cpurate(a1), rate(a5), cpurate(a5)
  printf "| read limit (fqreadlimit) | %.0f (%.0f) | %.0f (%.0f) |\n", rate(read_t), cpurate(read_t), rate(read_t), cpurate(read_t)
  printf "| cat | %.0f (%.0f) | %.0f (%.0f) |\n", rate(cat_t), cpurate(cat_t), rate(cat_t), cpurate(cat_t)
  printf "| md5sum | %.0f (%.0f) | %.0f (%.0f) |\n", rate(md5_t), cpurate(md5_t), rate(md5_t), cpurate(md5_t)
  printf "| fqscan 1 thread / read limit | %.0f %% (%.0f %%) | %.0f %% (%.0f %%) |\n", 100 * wall(read_t) / wall(o1), 100 * cpu(read_t) / cpu(o1), 100 * wall(read_t) / wall(o5), 100 * cpu(read_t) / cpu(o5)
  printf "| fqscan %d threads / 1 thread | %.2f | %.2f |\n", jobs, wall(o1) / wall(a1), wall(o5) / wall(a5)
  printf "| database load (fqscan on one tiny file) | %.3f s (%.3f) | %.3f s (%.3f) |\n", wall(l1), cpu(l1), wall(l5), cpu(l5)
  printf "| infected files found | %d | %d |\n", f1, f5
  printf "\nThe 5,000-pattern database split, 1 thread: CPU seconds in all and beyond those of the read limit\n\n"
  printf "| | MB/s | CPU s | beyond the limit |\n|---|---|---|---|\n"
  printf "| read limit | %.0f | %.3f | |\n", rate(read_t), cpu(read_t)
  printf "| fqscan, the 100,000 fingerprints alone | %.0f | %.3f | %.3f |\n", rate(ft), cpu(ft), cpu(ft) - cpu(read_t)
  printf "| fqscan, the 5,000 patterns alone | %.0f | %.3f | %.3f |\n", rate(pt), cpu(pt), cpu(pt) - cpu(read_t)
  printf "| fqscan, both | %.0f | %.3f | %.3f |\n", rate(o5), cpu(o5), cpu(o5) - cpu(read_t)
}'
