#!/usr/bin/env bash
# The Windows build's read speed under Wine beside the Linux build's, and how much of the gap is
# Wine's and how much is ours.
#
#   bench/wine-bench.sh
#
# Generates (once, seeded, under DATA) one 300 MB file and a tree of 6,000 files holding 320 MB
# (fqbenchdata), and times, from a warm page cache, on one thread:
#   - fqscan -j1 --all-files on each, the Linux build (LINUX, default build/default) and the
#     Windows build (WINDOWS, default build/windows) under Wine, in that build's Wine prefix;
#   - fqreadlimit on each, a plain program that walks the tree and reads every file into one
#     buffer with the system's own calls, built for Linux and, with the same compiler and flags
#     as the Windows build, for Windows: what each system gives any program;
#   - fqscan.exe --version, the cost of starting a program under Wine.
# Wine's share of the gap is what the plain reader loses under Wine; ours is what fqscan takes
# beyond the plain reader on each system, which should be alike.
#
# Environment: DATA (default /tmp/fqwinbench), ROUNDS (default 5; the best round counts),
# LINUX, WINDOWS.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."

data=${DATA:-${TMPDIR:-/tmp}/fqwinbench}
rounds=${ROUNDS:-5}
linux=${LINUX:-build/default}
windows=${WINDOWS:-build/windows}
wine=/usr/lib/wine/wine64
for tool in "$linux/bin/fqscan" "$linux/bench/fqbenchdata" "$linux/bench/fqreadlimit" \
    "$windows/bin/fqscan.exe" "$wine"; do
  [[ -x $tool ]] || { echo "wine-bench: no $tool (build the default and windows presets)" >&2; exit 2; }
done

# The plain reader for Windows, built as the Windows preset builds the program.
readlimit_exe=$windows/bench/fqreadlimit.exe
if [[ ! $readlimit_exe -nt bench/fqreadlimit.cpp ]]; then
  mkdir -p "$windows/bench"
  x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -DNDEBUG -static bench/fqreadlimit.cpp \
    -o "$readlimit_exe"
fi

if [[ ! -f $data/done ]]; then
  rm -rf "$data"
  echo "generating the tree and the large file in $data" >&2
  "$linux/bench/fqbenchdata" "$data/tree-data" --files 6000 --mb 320 --patterns 100 --seed 1
  python3 -c 'import random, sys
r = random.Random(2)
for _ in range(300): sys.stdout.buffer.write(r.randbytes(1 << 20))' > "$data/big.bin"
  touch "$data/done"
fi
tree=$data/tree-data/tree
big=$data/big.bin
find "$tree" "$big" -type f -exec cat {} + >/dev/null  # warm the page cache

export WINEPREFIX=$(realpath "$windows")/wine WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wineserver -p 2>/dev/null || true  # already running
"$wine" wineboot </dev/null >/dev/null 2>&1
winpath() { echo "Z:${1//\//\\}"; }

# Prints "wall cpu" seconds (cpu = user + system, children included) of the best of ROUNDS runs.
best_of() {
  local best="" best_cpu="" real user sys status
  for ((round = 0; round < rounds; ++round)); do
    local TIMEFORMAT='%3R %3U %3S'
    status=0
    { time "$@" >/dev/null 2>&1; } 2> "$data/timing" || status=$?
    # fqscan's 1 means an infected file was found, which is no failure of the run.
    (( status <= 1 )) || { echo "wine-bench: '$*' failed with status $status" >&2; exit 2; }
    read -r real user sys < "$data/timing"
    if [[ -z $best ]] || awk -v a="$real" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$real best_cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')
    fi
  done
  echo "$best $best_cpu"
}

declare -A t
for target in big tree; do
  path=${!target}
  t[linux-fqscan-$target]=$(best_of "$linux/bin/fqscan" -j1 --all-files --no-plugins "$path")
  t[linux-plain-$target]=$(best_of "$linux/bench/fqreadlimit" "$path")
  t[wine-fqscan-$target]=$(best_of "$wine" "$windows/bin/fqscan.exe" -j1 --all-files --no-plugins \
    "$(winpath "$path")")
  t[wine-plain-$target]=$(best_of "$wine" "$readlimit_exe" "$(winpath "$path")")
done
start=$(best_of "$wine" "$windows/bin/fqscan.exe" --version)

wall() { echo "${1%% *}"; }
cpu() { echo "${1##* }"; }
echo "seconds, best of $rounds (wall clock, and in brackets CPU of the program: user + system)"
echo "load average before the last round: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
printf '| | Linux | Wine | Wine - Linux |\n|---|---|---|---|\n'
for target in big tree; do
  for who in fqscan plain; do
    l=${t[linux-$who-$target]} w=${t[wine-$who-$target]}
    printf '| %s, %s | %s (%s) | %s (%s) | %s |\n' "$who" "$target" "$(wall "$l")" "$(cpu "$l")" \
      "$(wall "$w")" "$(cpu "$w")" "$(awk -v a="$(wall "$w")" -v b="$(wall "$l")" 'BEGIN { printf "%.2f", a - b }')"
  done
  l=$(awk -v a="$(wall "${t[linux-fqscan-$target]}")" -v b="$(wall "${t[linux-plain-$target]}")" 'BEGIN { printf "%.2f", a - b }')
  w=$(awk -v a="$(wall "${t[wine-fqscan-$target]}")" -v b="$(wall "${t[wine-plain-$target]}")" 'BEGIN { printf "%.2f", a - b }')
  printf '| ours (fqscan - plain), %s | %s | %s | |\n' "$target" "$l" "$w"
done
printf '| start-up under Wine (fqscan.exe --version) | | %s (%s) | |\n' "$(wall "$start")" "$(cpu "$start")"
