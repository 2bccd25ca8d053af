#!/usr/bin/env bash
# Builds FerroQuill and runs every test: the normal build (all tests, the desktop program's
# under an offscreen Qt), every test again under AddressSanitizer and UndefinedBehaviorSanitizer,
# the threaded tests under ThreadSanitizer, a short fixed run of every fuzz target, and then the
# Windows build with its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
for preset in default asan tsan; do
  echo "=== build: $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
for preset in default asan tsan; do
  echo "=== test: $preset"
  ctest --preset "$preset" -j "$jobs"
done
echo "=== fuzz"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz -j "$jobs"

# Windows: the engine, plug-in, command-line and desktop-program tests cross-built with MinGW-w64
# and run under Wine, in a Wine prefix of the build folder. libarchive and its compressors are
# cross-built first from Debian's source packages (once: a build folder that has them skips it).
# Wine's services are started before the build (which runs fqsig.exe) and ctest, with no pipe
# attached, or they would hold ctest's output pipe open. The desktop program's windows need a
# display: ctest runs in an Xvfb.
echo "=== build and test: windows"
scripts/install-deps.sh mingw-w64 wine64
start=$(date +%s)
scripts/build-mingw-deps.sh
cmake --preset windows >/dev/null
export WINEPREFIX="$PWD/build/windows/wine" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wineserver -p
/usr/lib/wine/wine64 wineboot </dev/null >/dev/null 2>&1
cmake --build --preset windows -j "$jobs"
# Wine's services and its desktop process keep the display they started with: the ones of the
# build (no display) are ended, and the tests run under new ones started in the Xvfb. The
# desktop process starts with the first window of a display and inherits that program's output
# pipe, which would hold ctest on that test until every window is gone: it is started first,
# and none of them gets a pipe. Under Wine a test process now and then fails to start, or is held
# past its end by a Wine helper process that starts with it: a test that fails is run once more,
# and fails the stage only when it fails twice.
/usr/lib/wine/wineserver -k || true
/usr/lib/wine/wineserver -w
xvfb-run -a bash -c '/usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
  /usr/lib/wine/wine64 wineboot </dev/null >/dev/null 2>&1
  /usr/lib/wine/wine64 explorer.exe /desktop </dev/null >/dev/null 2>&1 &
  ctest --preset windows -j "$0" --repeat until-pass:2' "$jobs"
/usr/lib/wine/wineserver -k || true
echo "windows stage: $(($(date +%s) - start)) s"
