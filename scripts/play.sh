#!/usr/bin/env bash
# Plays the game folder BUILD/game under Wine with BUILD's prefix: scripts/play.sh BUILD [--capture]
#   with a display: in a window, attended; the game's exit code
#   --capture (or with no display): on a virtual display, unattended: the sample game plays by
#   itself, its scenes are captured as BMP files whose paths are printed
# In a window MORROWLIT_AUTOPLAY goes to the game when it is set (else 0). Unattended, the
# program's messages go to standard error. When the game has ended, the prefix's wineserver and
# its services end too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: scripts/play.sh BUILD [--capture]}" && pwd)
capture=0
case "${2:-}" in
  --capture) capture=1 ;;
  "") ;;
  *) echo "usage: scripts/play.sh BUILD [--capture]" >&2; exit 2 ;;
esac
# A display counts when it is there: a local one has its socket.
if [ -n "${DISPLAY:-}" ] && [[ "$DISPLAY" =~ ^:([0-9]+) ]] && [ ! -e "/tmp/.X11-unix/X${BASH_REMATCH[1]}" ]; then
  echo "no display at $DISPLAY: playing on a virtual display" >&2
  unset DISPLAY
fi
[ -n "${DISPLAY:-}" ] || capture=1
[ "$capture" = 0 ] || unset DISPLAY

# shellcheck source=scripts/wine-env.sh
source "$root/scripts/wine-env.sh" "$build"
if [ "$capture" = 0 ]; then
  # On a display of its own wine-env.sh stops the wineserver it keeps; on this one, do it here.
  trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
fi
game="$build/game"
cd "$game"
if [ "$capture" = 0 ]; then
  set +e
  MORROWLIT_AUTOPLAY=${MORROWLIT_AUTOPLAY:-0} wine ./Morrowlit.exe
  exit $?
fi

rm -rf "$game/captures"
echo "playing the sample game on the virtual display $DISPLAY"
set +e
# Nobody is there to answer a message box or Wine's debugger: a crash ends the process, and
# the time-out ends anything else that waits.
MORROWLIT_UNATTENDED=1 MORROWLIT_AUTOPLAY=1 \
  WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winedbg.exe=d" timeout 120 wine ./Morrowlit.exe
code=$?
set -e
if [ "$code" = 124 ]; then
  echo "the game did not end within 120 s" >&2
fi
shopt -s nullglob
shots=("$game"/captures/*.bmp)
if [ ${#shots[@]} -eq 0 ]; then
  echo "no captures were written"
else
  echo "captures of the game's scenes:"
  printf '  %s\n' "${shots[@]}"
fi
echo "the game ended with exit code $code"
exit $code
