#!/usr/bin/env bash
# Screenshots of the Windows desktop program: runs ferroquill.exe under Wine in an Xvfb of its
# own, scanning a small folder that holds a test detection, and saves PNGs of its windows.
#
#   scripts/screenshot-win.sh [shots folder] [build folder]
#
# Shots: main-scan.png (the results after the scan), main-report.png (the report page),
# main-areas.png (the scan-area page), about.png and options-<tab>.png (the options dialog's
# tabs 0 to 3). FQ_SHOW_AT_START, read by the program, names what to show once the scan of
# its argument has ended: "report", "areas", "about" or "options:<tab>".
set -euo pipefail
cd "$(dirname "$0")/.."
shots=$(realpath -m "${1:-build/shots-win}")
build=$(realpath "${2:-build/windows}")
scripts/install-deps.sh mingw-w64 wine64 imagemagick xdotool x11-utils
mkdir -p "$shots"

export WINEPREFIX="$build/wine" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
exe="$build/bin/ferroquill.exe"
[ -x "$exe" ] || { echo "no $exe: build the windows preset first" >&2; exit 1; }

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

# The folder to scan: a clean file, and the standard anti-virus test file assembled here so
# that no copy of it lies in the repository.
target="$work/Проверка"
mkdir -p "$target"
echo "Обычный текстовый файл" >"$target/readme.txt"
printf '%s%s%s' 'X5O!P%@AP[4\PZX54(P^)7CC)7}$' 'EICAR-STANDARD-ANTIVIRUS' '-TEST-FILE!$H+H*' \
  >"$target/eicar.com"
wintarget="Z:${target//\//\\}"

# Waits for a top-level window with the exact title; prints its X id.
window() {
  for _ in $(seq 150); do
    id=$(xdotool search --name "^$1\$" 2>/dev/null | tail -1 || true)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.2
  done
  echo "no window \"$1\"" >&2
  return 1
}

shoot() {  # shoot <window title> <file>
  local id
  id=$(window "$1")
  sleep 1.5
  import -display "$DISPLAY" -window "$id" "$shots/$2"
  echo "saved $shots/$2"
}

# Runs the program with the scan argument and what to show once the scan is done.
run() {  # run <show-at-start> <title> <file>
  local show=$1 title=$2 file=$3
  (cd "$work" && FQ_SHOW_AT_START="$show" /usr/lib/wine/wine64 "$exe" "$wintarget" \
    </dev/null >/dev/null 2>&1) &
  local pid=$!
  window "FerroQuill Antivirus" >/dev/null
  sleep 2
  shoot "$title" "$file"
  kill "$pid" 2>/dev/null || true
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  /usr/lib/wine/wineserver -p 2>/dev/null || true
}

run "" "FerroQuill Antivirus" main-scan.png
run "report" "FerroQuill Antivirus" main-report.png
run "areas" "FerroQuill Antivirus" main-areas.png
if [ "${FQ_SHOTS_DIALOGS:-1}" = 1 ]; then
  run "about" "О программе" about.png
  for tab in 0 1 2 3; do run "options:$tab" "Настройка" "options-$tab.png"; done
fi
