#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12; does nothing when all is present.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/.deps"

need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
pkgs=(mingw-w64 g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
      cmake ninja-build googletest dpkg-dev patch xvfb xauth
      wine wine32:i386 wine64 libgl1-mesa-dri:i386 libgl1:i386 libglx-mesa0:i386
      fonts-ipafont-gothic)
for p in "${pkgs[@]}"; do have "$p" || need+=("$p"); done

sudo=""
[ "$(id -u)" = 0 ] || sudo="sudo"

if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${need[@]}"
fi

# Loki: Debian's source package, built with the cross compiler.
if [ ! -f "$deps/loki/lib/libloki.a" ]; then
  src_list=/etc/apt/sources.list.d/deb-src-from-machine.sources
  if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    # Same URIs and suites as the machine's own entries, for sources.
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $sudo tee "$src_list" >/dev/null
    $sudo apt-get update -q
  fi
  work="$deps/loki-src"
  rm -rf "$work" && mkdir -p "$work"
  (cd "$work" && apt-get source -q libloki >/dev/null)
  dir=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'libloki*' | head -n 1)
  patch -d "$dir" -p1 < "$root/cmake/loki-mingw.patch"
  mkdir -p "$deps/loki/lib" "$deps/loki/obj"
  cp -r "$dir/include" "$deps/loki/"
  for f in SmallObj Singleton; do
    i686-w64-mingw32-g++-posix -O2 -w -std=c++17 -DLOKI_CLASS_LEVEL_THREADING -I"$deps/loki/include" \
      -c "$dir/src/$f.cpp" -o "$deps/loki/obj/$f.o"
  done
  i686-w64-mingw32-ar rcs "$deps/loki/lib/libloki.a" "$deps/loki/obj/"*.o
  rm -rf "$work"
fi
