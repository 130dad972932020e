#!/usr/bin/env bash
# Runs a Windows program under Wine with the build tree's prefix.
set -u
build=${BRACKWEN_BUILD_DIR:-}
if [ -z "$build" ]; then
  # The build tree is the nearest parent holding CMakeCache.txt.
  d=$(pwd)
  while [ "$d" != / ] && [ ! -f "$d/CMakeCache.txt" ]; do d=$(dirname "$d"); done
  build=$d
fi
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEARCH=win32
exec wine "$@"
