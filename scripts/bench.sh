#!/usr/bin/env bash
# Runs one benchmark under Wine: scripts/bench.sh NAME [arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
name=${1:?usage: scripts/bench.sh NAME [arguments...]}
shift
cmake --build "$build" --target "$name" >/dev/null
source "$root/scripts/wine-env.sh" "$build"
cd "$build/run/bench"
wine "./$name.exe" "$@"
