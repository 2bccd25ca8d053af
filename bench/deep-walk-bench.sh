#!/usr/bin/env bash
# How the time of a folder scan grows with the depth of a chain of folders, for the Windows build
# under Wine and for the Linux build.
#
#   bench/deep-walk-bench.sh [DEPTH...]          (default: 250 500 1000)
#
# Makes, once per depth, a chain of DEPTH folders named "a", one in the other, with one small
# file at its bottom (under DATA), and times `fqscan --all-files` over it: the Windows build in
# WINDOWS (default build/windows) under Wine, in that build's Wine prefix, and the Linux build in
# LINUX (default build/default), each where it is built. Prints one row per depth: the seconds
# of the best of ROUNDS runs (wall clock) and the seconds per folder, which stay flat while the
# walk is linear in the depth.
#
# Under Wine every file or folder a program opens costs time that grows with its depth: the
# Wine server resolves the whole Linux path of everything it opens (realpath, one readlink per
# name on the way). That cost is Wine's own and no Windows program avoids it; the walk's share
# is one open per folder.
#
# Environment: DATA (default /tmp/fqdeep), ROUNDS (default 1), WINDOWS, LINUX.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."

depths=("$@")
(( ${#depths[@]} )) || depths=(250 500 1000)
data=${DATA:-${TMPDIR:-/tmp}/fqdeep}
rounds=${ROUNDS:-1}
windows=${WINDOWS:-build/windows}
linux=${LINUX:-build/default}
wine=/usr/lib/wine/wine64

# The chain is made with relative steps: its full path may pass what the system takes whole.
make_chain() {
  local root=$1 depth=$2
  [[ -f $root.done ]] && return
  rm -rf "$root"
  mkdir -p "$root"
  (
    cd "$root"
    for ((level = 0; level < depth; ++level)); do mkdir a && cd a; done
    echo "nothing to see" > clean.bin
  )
  touch "$root.done"
}

# Prints the best wall-clock seconds of ROUNDS runs of the command; every run must check the
# one file.
best_of() {
  local best="" seconds output
  for ((round = 0; round < rounds; ++round)); do
    local start=$EPOCHREALTIME
    output=$("$@" 2>&1) || { echo "deep-walk-bench: '$*' failed: $output" >&2; exit 2; }
    seconds=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')
    grep -q 'Файлов проверено: 1' <<< "$output" ||
      { echo "deep-walk-bench: '$*' did not check the file: $output" >&2; exit 2; }
    if [[ -z $best ]] || awk -v s="$seconds" -v b="$best" 'BEGIN { exit !(s < b) }'; then
      best=$seconds
    fi
  done
  echo "$best"
}

have_windows=0 have_linux=0
if [[ -x $windows/bin/fqscan.exe && -x $wine ]]; then
  have_windows=1
  export WINEPREFIX=$PWD/$windows/wine WINEDEBUG=-all
  /usr/lib/wine/wineserver -p || true  # already running
  "$wine" wineboot </dev/null >/dev/null 2>&1
fi
[[ -x $linux/bin/fqscan ]] && have_linux=1
(( have_windows || have_linux )) ||
  { echo "deep-walk-bench: build fqscan in $windows or $linux first" >&2; exit 2; }

printf '%8s %14s %16s %14s %16s\n' depth "wine s" "wine ms/folder" "linux s" "linux ms/folder"
for depth in "${depths[@]}"; do
  root=$data/chain-$depth
  make_chain "$root" "$depth"
  wine_s=- wine_per=- linux_s=- linux_per=-
  if (( have_windows )); then
    wine_s=$(best_of "$wine" "$windows/bin/fqscan.exe" --all-files "Z:${root//\//\\}")
    wine_per=$(awk -v s="$wine_s" -v d="$depth" 'BEGIN { printf "%.2f", 1000 * s / d }')
  fi
  if (( have_linux )); then
    linux_s=$(best_of "$linux/bin/fqscan" --all-files "$root")
    linux_per=$(awk -v s="$linux_s" -v d="$depth" 'BEGIN { printf "%.3f", 1000 * s / d }')
  fi
  printf '%8s %14s %16s %14s %16s\n' "$depth" "$wine_s" "$wine_per" "$linux_s" "$linux_per"
done
