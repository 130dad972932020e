#!/usr/bin/env bash
# Runs host_small_screen_tests on a 1280 x 700 display with a Wine prefix of its own: the
# screen size a program sees is its prefix's, whatever display it is given.
#   small-screen.sh SOURCE_DIR RUNTIME_DIR WORK_DIR
set -euo pipefail
root=$1 runtime=$2 work=$3
mkdir -p "$work"
private_prefix="$work/wineprefix"
source "$root/tests/host/support/private-display.sh"
start_private_display 1280x700x24
# shellcheck source=scripts/wine-env.sh
source "$root/scripts/wine-env.sh" "$work"
[ "$WINEPREFIX" = "$private_prefix" ]
cd "$runtime"
wine ./host_small_screen_tests.exe --gtest_brief=1
