#!/usr/bin/env bash
# Throughput of a folder scan: `fqscan --all-files` against `md5sum` over the same files.
#
#   bench/tree-bench.sh [TREE]
#
# Without TREE a tree of FILES files holding MB megabytes in all is generated in a temporary
# folder (and removed afterwards). Both tools read every file once from a warm page cache, so
# the figures compare the work per byte: fingerprint plus signature walk against a bare MD5.
#
# Environment: FQSCAN (default: build/default/bin/fqscan), MB (default 256), FILES (default
# 2000), ROUNDS (default 3; the best round counts).
set -euo pipefail
cd "$(dirname "$0")/.."

fqscan=${FQSCAN:-build/default/bin/fqscan}
mb=${MB:-256}
files=${FILES:-2000}
rounds=${ROUNDS:-3}
[[ -x $fqscan ]] || { echo "tree-bench: no fqscan at $fqscan (build it, or set FQSCAN)" >&2; exit 2; }

if [[ $# -ge 1 ]]; then
  tree=$1
else
  tree=$(mktemp -d "${TMPDIR:-/tmp}/fqtree.XXXXXX")
  trap 'rm -rf "$tree"' EXIT
  per_file=$(( mb * 1024 * 1024 / files ))
  echo "generating $files files of $per_file bytes in $tree"
  for ((i = 0; i < files; i++)); do
    dir="$tree/d$((i % 50))/e$((i % 7))"
    mkdir -p "$dir"
    head -c "$per_file" /dev/urandom > "$dir/f$i.bin"
  done
fi

bytes=$(find "$tree" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
count=$(find "$tree" -type f | wc -l)
find "$tree" -type f -print0 | xargs -0 cat > /dev/null  # warm the page cache

# Best wall-clock seconds of ROUNDS runs of the command.
best_seconds() {
  local best="" start end status
  for ((r = 0; r < rounds; r++)); do
    start=$(date +%s%N)
    status=0
    "$@" > /dev/null 2>&1 || status=$?
    end=$(date +%s%N)
    # fqscan's 1 means an infected file was found, which is no failure of the run.
    if (( status > 1 )); then echo "tree-bench: '$*' failed with status $status" >&2; exit 2; fi
    if [[ -z $best ]] || (( end - start < best )); then best=$(( end - start )); fi
  done
  echo "$best"
}

md5_all() { find "$tree" -type f -print0 | xargs -0 md5sum; }

fq_ns=$(best_seconds "$fqscan" --all-files --no-plugins -i "$tree")
md5_ns=$(best_seconds md5_all)
awk -v bytes="$bytes" -v count="$count" -v fq="$fq_ns" -v md5="$md5_ns" 'BEGIN {
  mb = bytes / 1048576
  printf "%d files, %.1f MB\n", count, mb
  printf "fqscan --all-files: %6.2f s  %8.1f MB/s\n", fq / 1e9, mb / (fq / 1e9)
  printf "md5sum:             %6.2f s  %8.1f MB/s\n", md5 / 1e9, mb / (md5 / 1e9)
}'
