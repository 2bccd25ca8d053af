#!/usr/bin/env bash
# Cross-builds the static libraries that the Windows build reads containers with: libarchive
# and the compressors it uses (bzip2, liblzma from xz-utils, zstd, lz4), for x86_64-w64-mingw32,
# from Debian's own source packages (apt-get source); zlib is Debian's libz-mingw-w64-dev.
# Installs lib/*.a and include/ into build/mingw-deps, or the folder given as the argument or in
# FQ_MINGW_DEPS. Builds once: the stamp there records this script and the source versions apt
# offers, and a run that finds the same stamp does nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(realpath -m "${1:-${FQ_MINGW_DEPS:-$root/build/mingw-deps}}")
stamp=$prefix/stamp
sources=(bzip2 xz-utils libzstd lz4 libarchive)
host=x86_64-w64-mingw32
toolchain=$root/cmake/mingw-w64-x86_64.cmake

"$root/scripts/install-deps.sh" dpkg-dev mingw-w64 wine64 libz-mingw-w64-dev

sudo=""
[ "$EUID" -eq 0 ] || sudo="sudo"

# The versions apt offers of each source package, one "package version" line each. apt-cache
# reads all of Debian's source lists, which takes most of a second: its answer is kept in the
# prefix with the size and time of those lists, and asked for again only when they changed.
offered_cache=$prefix/offered
offered_sources() {
  local lists answer
  lists=$(stat -c '%n %s %Y' /var/lib/apt/lists/*_Sources* 2>/dev/null) || return 0
  if [ -f "$offered_cache" ]; then
    answer=$(<"$offered_cache")
    if [ "${answer%%$'\n'---$'\n'*}" = "$lists" ]; then
      echo "${answer#*$'\n'---$'\n'}"
      return
    fi
  fi
  answer=$(apt-cache showsrc --only-source "${sources[@]}" 2>/dev/null |
           awk '/^Package: / { p = $2 } /^Version: / { print p, $2 }' | sort -u)
  if [ -n "$answer" ]; then
    mkdir -p "$prefix"
    echo "$lists"$'\n'---$'\n'"$answer" >"$offered_cache"
  fi
  echo "$answer"
}

# apt-get source needs deb-src entries: the URIs and suites of the machine's deb entries, in
# files of their own beside them (an update that saw only deb-src would drop the binary lists).
offered=$(offered_sources)
if [ -z "$offered" ]; then
  if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "Adding deb-src entries for the configured Debian mirror"
    deb822=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
    oneline=$(sed -n 's/^deb\s/deb-src /p' /etc/apt/sources.list 2>/dev/null || true)
    echo "$deb822" | awk 'BEGIN { RS = ""; ORS = "\n\n" }
      /(^|\n)Types:[^\n]*deb([ \t]|\n|$)/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' |
      $sudo tee /etc/apt/sources.list.d/fq-deb-src.sources >/dev/null
    if [ -n "$oneline" ]; then
      echo "$oneline" | $sudo tee /etc/apt/sources.list.d/fq-deb-src.list >/dev/null
    fi
  fi
  $sudo apt-get update -qq
  offered=$(offered_sources)
fi

key=$(
  sha256sum <"${BASH_SOURCE[0]}" | cut -d' ' -f1
  echo "$offered"
  dpkg-query -W -f='${Package} ${Version}\n' libz-mingw-w64-dev gcc-mingw-w64-x86-64-posix \
    mingw-w64-x86-64-dev
)
if [ -f "$stamp" ] && [ "$(<"$stamp")" = "$key" ]; then
  exit 0
fi

start=$(date +%s)
work=$prefix/work # sources, build trees and a Wine prefix; removed once the build succeeded
rm -rf "$work" "$prefix/lib" "$prefix/include" "$stamp" "$prefix/sources"
mkdir -p "$work" "$prefix/lib" "$prefix/include"

# Runs a step with its output in a log, shown only when the step fails.
quietly() {
  local log=$work/$1.log
  shift
  "$@" >"$log" 2>&1 || { tail -n 40 "$log" >&2; echo "failed: $*" >&2; return 1; }
}

# Unpacks a source package: the newest version the mirror serves (a mirror may list a version
# whose files it does not have), and records which one in the prefix's "sources".
fetch() {
  local v
  for v in $(awk -v p="$1" '$1 == p { print $2 }' <<<"$offered" | sort -r -V); do
    if (cd "$work" && apt-get source -qq -o APT::Sandbox::User=root "$1=$v" >"$1.fetch.log" 2>&1)
    then
      echo "$1 $v" >>"$prefix/sources"
      src=$(echo "$work/$1"-[0-9]*/)
      return
    fi
    echo "apt-get source $1=$v failed; trying an older version" >&2
  done
  cat "$work/$1.fetch.log" >&2 2>/dev/null || true
  echo "no version of the source package $1 could be fetched" >&2
  return 1
}

# Announces a step with the time spent so far.
step() { echo "=== mingw deps ($(($(date +%s) - start)) s): $*"; }

make_args=(-j2 CC=$host-gcc-posix AR=$host-ar RANLIB=$host-ranlib CFLAGS=-O2)
cmake_args=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
            -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG")

step bzip2
fetch bzip2
quietly bzip2 make -C "$src" "${make_args[@]}" libbz2.a
cp "$src/libbz2.a" "$prefix/lib/"
cp "$src/bzlib.h" "$prefix/include/"

step lz4
fetch lz4
quietly lz4 make -C "$src/lib" "${make_args[@]}" liblz4.a
cp "$src/lib/liblz4.a" "$prefix/lib/"
cp "$src/lib/"{lz4.h,lz4hc.h,lz4frame.h} "$prefix/include/"

step zstd
fetch libzstd
quietly zstd make -C "$src/lib" "${make_args[@]}" ZSTD_LIB_DICTBUILDER=0 ZSTD_LIB_DEPRECATED=0 \
  libzstd.a
cp "$src/lib/libzstd.a" "$prefix/lib/"
cp "$src/lib/"{zstd.h,zstd_errors.h} "$prefix/include/"

step liblzma
fetch xz-utils
quietly xz-cmake cmake -S "$src" -B "$work/xz-build" "${cmake_args[@]}" -DBUILD_SHARED_LIBS=OFF
quietly xz-build cmake --build "$work/xz-build" --target liblzma -j2
cp "$work/xz-build/liblzma.a" "$prefix/lib/"
cp -r "$src/src/liblzma/api/"{lzma.h,lzma} "$prefix/include/"

# libarchive's configuration runs test programs: the toolchain runs them under Wine, in a Wine
# prefix of the build tree. Its server and services start first, with no pipe attached (CMake
# would wait for the services that held its output pipe), and end with the build.
step libarchive
fetch libarchive
build=$work/libarchive-build
export WINEPREFIX=$build/wine WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wineserver -p
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
quietly wineboot /usr/lib/wine/wine64 wineboot </dev/null
# Only the library, reading and writing through zlib, bzip2, liblzma, zstd and lz4. No crypto
# library: encrypted members (which a scan cannot open without their password) stay unread.
options=(-DPOSIX_REGEX_LIB=NONE)
for off in TAR CPIO CAT TEST INSTALL CNG OPENSSL NETTLE MBEDTLS LIBXML2 EXPAT ICONV ACL XATTR \
  LIBB2 LZO PCREPOSIX LIBGCC WERROR; do
  options+=(-DENABLE_$off=OFF)
done
for on in ZLIB BZip2 LZMA ZSTD LZ4; do options+=(-DENABLE_$on=ON); done
quietly libarchive-cmake cmake -S "$src" -B "$build" "${cmake_args[@]}" "${options[@]}" \
  -DZLIB_LIBRARY=/usr/$host/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$host/include \
  -DBZIP2_LIBRARY_RELEASE="$prefix/lib/libbz2.a" -DBZIP2_INCLUDE_DIR="$prefix/include" \
  -DLIBLZMA_LIBRARY="$prefix/lib/liblzma.a" -DLIBLZMA_INCLUDE_DIR="$prefix/include" \
  -DZSTD_LIBRARY="$prefix/lib/libzstd.a" -DZSTD_INCLUDE_DIR="$prefix/include" \
  -DLZ4_LIBRARY="$prefix/lib/liblz4.a" -DLZ4_INCLUDE_DIR="$prefix/include"
quietly libarchive-build cmake --build "$build" --target archive_static -j2
cp "$build/libarchive/libarchive_static.a" "$prefix/lib/libarchive.a"
cp "$src/libarchive/"{archive.h,archive_entry.h} "$prefix/include/"
/usr/lib/wine/wineserver -k
/usr/lib/wine/wineserver -w
trap - EXIT

rm -rf "$work"
echo "$key" >"$stamp"
step "done: $prefix"
