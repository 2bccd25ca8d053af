#!/usr/bin/env bash
# Takes a picture of the main window after a scan that finds the anti-virus test file:
# runs the program under a virtual X display and saves build/screenshot.png. Then the test
# tree's dialog_screenshots saves the dialogs, the results popup over several selected rows
# (main-popup.png) and the quarantine page (main-quarantine.png) into build/shots/.
# Usage: scripts/screenshot.sh [build folder]   (default build/default, already built)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh xdotool imagemagick
build=${1:-build/default}
program=$build/bin/ferroquill
[ -x "$program" ] || { echo "build $program first (scripts/run.sh or cmake --build)" >&2; exit 1; }

area=$(mktemp -d)
trap 'rm -rf "$area"' EXIT
mkdir -p "$area/docs"
# The test file, each byte stored one higher so that no file of the repository holds it.
printf '%s' 'Y6P"Q&ABQ\5]Q[Y65)Q_*8DD*8~%FJDBS.TUBOEBSE.BOUJWJSVT.UFTU.GJMF"%I,I+' |
  tr '\001-\177' '\000-\176' >"$area/eicar.com"
printf 'clean\n' >"$area/docs/readme.exe"

cd "$area"   # the report file FQReport.Log belongs to the current folder
xvfb-run -a -s "-screen 0 800x600x24" bash -c '
  "$0" "$1" &
  pid=$!
  for _ in $(seq 50); do
    window=$(xdotool search --name "^FerroQuill Antivirus$" 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.2
  done
  sleep 2
  import -window "$window" "$2"
  kill $pid' "$OLDPWD/$program" "$area" "$OLDPWD/build/screenshot.png"
cd "$OLDPWD"
echo "saved build/screenshot.png"

mkdir -p build/shots
QT_QPA_PLATFORM=offscreen "$build/tests/dialog_screenshots" build/shots
echo "saved build/shots/*.png"
