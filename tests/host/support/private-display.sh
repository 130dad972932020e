# shellcheck shell=bash
# Sourced by the host's shell tests: start_private_display WxHxD starts a virtual display that
# nobody else uses and exports DISPLAY. When the script ends, that display ends, and so does
# the wineserver of private_prefix when the script has set it (a prefix of its own: never the
# one other tests share).
start_private_display() {
  local number_file
  number_file=$(mktemp)
  # The server picks a free display itself and writes its number when it is ready.
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  private_display_pid=$!
  trap stop_private_display EXIT
  for _ in $(seq 100); do [ -s "$number_file" ] && break; sleep 0.1; done
  local number
  number=$(head -n 1 "$number_file")
  rm -f "$number_file"
  if [ -z "$number" ]; then
    echo "no virtual display of $1 could be started" >&2
    exit 1
  fi
  export DISPLAY=":$number"
}

stop_private_display() {
  if [ -n "${private_prefix:-}" ]; then
    WINEPREFIX="$private_prefix" wineserver -k >/dev/null 2>&1 || true
  fi
  kill "$private_display_pid" 2>/dev/null || true
}
