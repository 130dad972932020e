# Sourced with the build folder as argument: a virtual display when there is none,
# the build tree's Wine prefix (created once, then kept) and a running wineserver.
build=$(cd "$1" && pwd)
export WINEPREFIX="$build/wineprefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export BRACKWEN_BUILD_DIR="$build"
if [ -z "${DISPLAY:-}" ]; then
  n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'wineserver -k >/dev/null 2>&1 || true; kill $xvfb_pid 2>/dev/null || true' EXIT
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "creating the Wine prefix in $WINEPREFIX"
  wineboot -i >/dev/null 2>&1
fi
# The prefix's settings, applied once per prefix (the marker names their version):
# the Japanese UI font mapped onto IPA Gothic, windows that no window manager handles
# (with none on the virtual display, hiding a managed window waits two seconds for it), and
# no crash dialog: a program that crashes prints its backtrace and ends instead of waiting for
# a click nobody makes.
marker="$WINEPREFIX/.brackwen-settings-3"
if [ ! -f "$marker" ]; then
  reg="$build/prefix-settings.reg"
  printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
    '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' '"ＭＳ ゴシック"="IPAGothic"' '' \
    '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' '"Managed"="N"' '' \
    '[HKEY_CURRENT_USER\Software\Wine\WineDbg]' '"ShowCrashDialog"=dword:00000000' '' \
    | iconv -f UTF-8 -t UTF-16 > "$reg"
  wine regedit "$reg" >/dev/null 2>&1 && touch "$marker"
fi
wineserver -p >/dev/null 2>&1 || true
# Start Wine's services now, detached from the test runner's pipes, so that no test has to
# wait for processes that outlive it.
wine cmd /c exit >/dev/null 2>&1 </dev/null || true
