#!/usr/bin/env bash
# scripts/play.sh, the end of ./run, with a build folder of its own (and so a Wine prefix of
# its own):
# - unattended, a failure's message reaches the terminal, UTF-8, with the exit code;
# - on a display, the prefix's wineserver and services end when the game has ended.
#   run-script.sh SOURCE_DIR RUNTIME_DIR WORK_DIR
set -euo pipefail
root=$1 runtime=$2 work=$3
game="$work/game"
private_prefix="$work/wineprefix"
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# Every process that runs in the work folder's prefix.
prefix_processes() {
  local process
  for process in /proc/[0-9]*; do
    if { tr '\0' '\n' <"$process/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$private_prefix"; then
      echo "${process#/proc/}"
    fi
  done
}

# Without an engine, on a virtual display: the message and the exit code on the terminal.
rm -rf "$game"
mkdir -p "$game/plugin"
cp "$runtime/Morrowlit.exe" "$game/"
set +e
env -u DISPLAY "$root/scripts/play.sh" "$work" >"$work/stdout.txt" 2>"$work/stderr.txt"
code=$?
set -e
cat "$work/stdout.txt" "$work/stderr.txt"
[ "$code" = 255 ] || fail "exit code $code instead of 255 (-1)"
grep -qF "Morrowlit:エンジンを読み込めませんでした。" "$work/stderr.txt" ||
  fail "the program's message is not on standard error"
grep -qxF "Brackwen.dll" "$work/stderr.txt" || fail "the message does not name the engine"
grep -qF "the game ended with exit code 255" "$work/stdout.txt" || fail "no exit code shown"

# The sample game on a display of the test's own, playing by itself: when it has ended,
# nothing of its prefix may still run.
source "$root/tests/host/support/private-display.sh"
start_private_display 1920x1080x24
for file in Morrowlit.exe sample.mur; do cp "$runtime/$file" "$game/"; done
for module in Brackwen Pellumar Glyphant Script Sound; do
  cp "$runtime/plugin/$module.dll" "$game/plugin/"
done
set +e
MORROWLIT_AUTOPLAY=1 timeout 120 "$root/scripts/play.sh" "$work"
code=$?
set -e
[ "$code" = 0 ] || fail "the game ended with $code"
for _ in $(seq 50); do
  [ -z "$(prefix_processes)" ] && exit 0
  sleep 0.1
done
fail "still running in the game's prefix after it ended: $(prefix_processes | tr '\n' ' ')"
