#!/usr/bin/env bash
# Archive scanning against clamscan: the same archives, the same signatures, archive scanning on
# in both.
#
#   bench/archive-bench.sh
#
# Generates (once, seeded, kept under DATA) 3,000 ZIPs and gzip'ed tarballs of mixed sizes with
# planted detections (fqarchivedata) and their signatures as a .ndb; fqsig turns them into a .av.
# Then, from a warm page cache, it times `fqscan --all-files` on 1 and on all threads and
# `clamscan -r` with the .ndb (if clamscan is installed), and checks that each finds exactly the
# planted archives.
#
# Environment: BUILD (default build/default), DATA (default /tmp/fqarchives-SEED), SEED (1),
# ROUNDS (3; the best round counts; clamscan, far slower, runs once), JOBS (default: the number of
# cores).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD:-build/default}
seed=${SEED:-1}
rounds=${ROUNDS:-3}
jobs=${JOBS:-$(nproc)}
data=${DATA:-${TMPDIR:-/tmp}/fqarchives-$seed}
fqscan=$build/bin/fqscan fqsig=$build/bin/fqsig gen=$build/bench/fqarchivedata
for tool in "$fqscan" "$fqsig" "$gen"; do
  [[ -x $tool ]] || { echo "archive-bench: no $tool (build fqscan, fqsig and fqarchivedata)" >&2; exit 2; }
done

if [[ ! -f $data/done ]]; then
  echo "generating archives, seed $seed, in $data" >&2
  rm -rf "$data"
  "$gen" "$data" --seed "$seed"
  mkdir -p "$data/db"
  "$fqsig" build "$data/db/bench.av" "$data/sigs.ndb" >/dev/null
  touch "$data/done"
fi
tree=$data/tree
mb=$(du -sm --apparent-size "$tree" | cut -f1)
count=$(find "$tree" -type f | wc -l)
sort "$data/planted.txt" > "$data/planted.sorted"

# Runs the command ROUNDS times, its output to $data/out; prints the best wall-clock seconds.
best() {
  local best="" t
  for ((r = 0; r < rounds; r++)); do
    local start end status=0
    start=$(date +%s.%N)
    "$@" > "$data/out" 2>/dev/null || status=$?
    end=$(date +%s.%N)
    if (( status > 1 )); then echo "archive-bench: '$*' failed with status $status" >&2; exit 2; fi
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
    if [[ -z $best ]] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
  done
  echo "$best"
}

# The names of the archives a run reported, against the planted ones.
check() {
  sort > "$data/found"
  if cmp -s "$data/found" "$data/planted.sorted"; then
    echo "exactly the $(wc -l < "$data/found") planted"
  else
    echo "MISMATCH: $(wc -l < "$data/found") found, $(wc -l < "$data/planted.sorted") planted"
  fi
}

cat "$tree"/* > /dev/null
fq1=$(best "$fqscan" --all-files --json --no-plugins -d "$data/db" -j 1 "$tree")
fq1_found=$(grep '"event":"infected"' "$data/out" | sed 's/.*"path":"[^"]*\/\([^"/]*\)".*/\1/' | check)
fqn=$(best "$fqscan" --all-files --json --no-plugins -d "$data/db" -j "$jobs" "$tree")
fqn_found=$(grep '"event":"infected"' "$data/out" | sed 's/.*"path":"[^"]*\/\([^"/]*\)".*/\1/' | check)
echo "$count archives, $mb MB; best of $rounds rounds, wall-clock"
echo
echo "| scanner | seconds | MB/s | found |"
echo "|---|---|---|---|"
printf "| fqscan, 1 thread | %.2f | %.0f | %s |\n" "$fq1" "$(awk -v m="$mb" -v t="$fq1" 'BEGIN { print m / t }')" "$fq1_found"
printf "| fqscan, %d threads | %.2f | %.0f | %s |\n" "$jobs" "$fqn" "$(awk -v m="$mb" -v t="$fqn" 'BEGIN { print m / t }')" "$fqn_found"
if command -v clamscan > /dev/null; then
  clam=$(rounds=1 best clamscan -r --no-summary --infected -d "$data/sigs.ndb" "$tree")
  clam_found=$(sed -n 's/.*\/\([^/]*\): .* FOUND$/\1/p' "$data/out" | check)
  printf "| clamscan | %.2f | %.0f | %s |\n" "$clam" "$(awk -v m="$mb" -v t="$clam" 'BEGIN { print m / t }')" "$clam_found"
  printf "\nfqscan on 1 thread is %.1f times as fast as clamscan\n" "$(awk -v a="$clam" -v b="$fq1" 'BEGIN { print a / b }')"
fi
