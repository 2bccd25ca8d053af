#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing FerroQuill need, and any
# further packages named as arguments. Does nothing when they are all present; uses sudo when
# not run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config libarchive-dev nettle-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-translations-l10n libgl-dev
  fonts-dejavu-core fonts-liberation xvfb xauth
  clang-14 libclang-rt-14-dev
  "$@"
)

# One query for all of them: the check runs before every build.
declare -A installed
for p in $(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null |
           awk '/ install ok installed$/ { print $1 }'); do
  installed[$p]=1
done
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
