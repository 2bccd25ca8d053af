#!/usr/bin/env bash
# A database of millions of records: load time, peak memory and one-thread scan speed.
#
#   bench/large-db-bench.sh [--clamav]
#
# Generates (once, seeded, kept under DATA) a tree of 6,000 files holding 320 MB and databases of
# FINGERPRINTS fingerprints (4,000,000) plus each count of PATTERNS (5000,100000) patterns
# (fqbenchdata). From a warm page cache it then times, for each database, the load (fqscan on one
# tiny file) with its peak memory (/usr/bin/time -v), and `fqscan --all-files -j 1` over the tree;
# the scan speed is given with the load and without it. --clamav: clamscan (installed through
# scripts/install-deps.sh when missing) does the same with the same records as .hdb and .ndb.
#
# Environment: BUILD (default build/default), DATA (default /tmp/fqbench-large-FINGERPRINTS-SEED),
# FINGERPRINTS, PATTERNS, SEED (1), ROUNDS (3; the best round counts; clamscan runs once).
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."

clamav=false
if [[ ${1:-} == --clamav ]]; then clamav=true; fi
build=${BUILD:-build/default}
fingerprints=${FINGERPRINTS:-4000000}
patterns=${PATTERNS:-5000,100000}
seed=${SEED:-1}
rounds=${ROUNDS:-3}
data=${DATA:-${TMPDIR:-/tmp}/fqbench-large-$fingerprints-$seed}
fqscan=$build/bin/fqscan
gen=$build/bench/fqbenchdata
for tool in "$fqscan" "$gen" /usr/bin/time; do
  [[ -x $tool ]] || { echo "large-db-bench: no $tool" >&2; exit 2; }
done
if $clamav && ! command -v clamscan > /dev/null; then scripts/install-deps.sh clamav; fi

if [[ ! -f $data/done ]]; then
  echo "generating 6000 files, 320 MB, $fingerprints fingerprints, $patterns patterns in $data" >&2
  rm -rf "$data"
  "$gen" "$data" --files 6000 --mb 320 --fingerprints "$fingerprints" --patterns "$patterns" \
    --seed "$seed" --clamav
  touch "$data/done"
fi
tree=$data/tree
mb=$(find "$tree" -type f -printf '%s\n' | awk '{ s += $1 } END { print s / 1048576 }')
tiny=$data/tiny.bin
printf 'MZ' > "$tiny"
find "$tree" -type f -print0 | xargs -0 cat > /dev/null  # warm the page cache

# Runs the command once: prints "seconds peak-KB". Exit statuses 0 and 1 (a virus found) pass.
measure() {
  local status=0
  /usr/bin/time -f '%e %M' -o "$data/timing" "$@" > /dev/null 2>&1 || status=$?
  if (( status > 1 )); then echo "large-db-bench: '$*' failed with status $status" >&2; exit 2; fi
  tail -n 1 "$data/timing"
}

# The best of n runs: the least time, and the peak memory of that run.
best_of() {
  local n=$1 best="" t
  shift
  for ((r = 0; r < n; r++)); do
    t=$(measure "$@")
    if [[ -z $best ]] || awk -v a="$t" -v b="$best" 'BEGIN { split(a, x, " "); split(b, y, " "); exit !(x[1] < y[1]) }'
    then best=$t; fi
  done
  echo "$best"
}

row() {  # name load-timing scan-timing
  awk -v name="$1" -v l="$2" -v s="$3" -v mb="$mb" 'BEGIN {
    split(l, L, " "); split(s, S, " ")
    scan = S[1] - L[1]
    printf "| %s | %.2f s | %.0f MB | %.2f s | %.0f | %s |\n", name, L[1], L[2] / 1024, S[1],
           mb / S[1], (scan > 0 ? sprintf("%.0f", mb / scan) : "-")
  }'
}

printf '%s fingerprints; tree of %.0f MB; load average: %s\n\n' "$fingerprints" "$mb" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '| database | load | peak memory | scan, 1 thread | MB/s | MB/s without the load |\n'
printf '|---|---|---|---|---|---|\n'
for p in ${patterns//,/ }; do
  db=$data/db$p
  size=$(du -m "$db/main.av" | cut -f1)
  load=$(best_of "$rounds" "$fqscan" --json --no-plugins -d "$db" "$tiny")
  scan=$(best_of "$rounds" "$fqscan" --all-files --json --no-plugins -j 1 -d "$db" "$tree")
  row "fqscan, $p patterns ($size MB of .av)" "$load" "$scan"
  if $clamav; then
    clam=$data/clam$p
    load=$(best_of 1 clamscan --no-summary -d "$clam" "$tiny")
    scan=$(best_of 1 clamscan -r --no-summary --infected -d "$clam" "$tree")
    row "clamscan, $p patterns (.hdb + .ndb)" "$load" "$scan"
  fi
done
