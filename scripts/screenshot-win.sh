#!/usr/bin/env bash
# Screenshots of the Windows desktop program: runs the test tree's dialog_shots.exe under Wine
# in an Xvfb of its own. It builds the program's windows in-process, scans a small folder that
# holds a test detection and saves a BMP of each window; this script turns them into PNGs.
#
#   scripts/screenshot-win.sh [shots folder] [build folder]
#
# Shots: main-scan.png (the results after the scan), main-popup.png (the results popup over two
# selected detections), main-report.png (the report page), main-quarantine.png (the quarantine
# page holding them), main-areas.png (the scan-area page), about.png, options-<tab>.png (the options dialog's tabs
# 0 to 4), addpath.png, plugininfo.png and information.png (the smaller dialogs).
set -euo pipefail
cd "$(dirname "$0")/.."
shots=$(realpath -m "${1:-build/shots-win}")
build=$(realpath "${2:-build/windows}")
scripts/install-deps.sh mingw-w64 wine64 imagemagick x11-utils
mkdir -p "$shots"

export WINEPREFIX="$build/wine" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
tool="$build/tests/dialog_shots.exe"
[ -f "$tool" ] || { echo "no $tool: build the windows preset first" >&2; exit 1; }

# A display of our own: the first free number from 140 on.
display=140
while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; /usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=":$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
/usr/lib/wine/wineserver -p 2>/dev/null || true  # one may run already
/usr/lib/wine/wine64 wineboot </dev/null >/dev/null 2>&1 || true

# A virtual desktop of the display's size: Wine draws the window frames and captions there,
# which no window manager would draw on the bare Xvfb. Its exit status is the desktop's, not the
# tool's: every picture must be there.
(cd "$work" && /usr/lib/wine/wine64 explorer /desktop=shots,1024x768 "$tool" "Z:${work//\//\\}" \
  </dev/null >"$work/log" 2>&1) || true
for name in main-scan main-popup main-report main-quarantine main-areas about \
  options-0 options-1 options-2 options-3 options-4 addpath plugininfo information; do
  [ -s "$work/$name.bmp" ] || { cat "$work/log" >&2; echo "no $name.bmp" >&2; exit 1; }
  convert "$work/$name.bmp" "$shots/$name.png"
  echo "saved $shots/$name.png"
done
