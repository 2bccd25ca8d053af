#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing FerroQuill need, and any
# further packages named as arguments. Does nothing when they are all present; uses sudo when
# not run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config libarchive-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-translations-l10n libgl-dev
  fonts-dejavu-core xvfb xauth
  clang-14 libclang-rt-14-dev
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
