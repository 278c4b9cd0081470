#!/usr/bin/env bash
# Starts the configuration tool for real on a copy of the laid-out sample game, installed by
# a registry file of its own, on a private Xvfb display: its window shows with the game's
# title, a second copy and the engine only say that it runs, and an option the player
# changes with the keyboard is in game.ini once the window is closed.
# usage: config_e2e.sh GAME_DIR
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 GAME_DIR" >&2
  exit 2
fi
gameSource=$1
waitLimitSeconds=${E2E_WAIT_SECONDS:-60}
readonly title='murek Config [ murek sample ]'

# shellcheck source=tests/e2e/e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"

# The id of a viewable top-level window titled $1 of the process $2.
WindowOf() {
  local id
  id=$(Windows "$1" | awk -v pid="$2" '$4 == pid { print $1; exit }')
  [ -n "$id" ] && echo "$id"
}
Gone() { ! Alive "$1"; }
Player() { xdotool "$@" 2>>"$tmp/xdotool.log" || Fail "xdotool $* failed"; }

for file in murekconfig.bin murekconfig.ini murek.bin; do
  [ -e "$gameSource/$file" ] || Fail "$gameSource/$file is missing: build the sample_game target"
done

MakeTemp config-e2e
mkdir -p "$tmp/config/murek"
cp -R "$gameSource" "$tmp/game"
mkdir -p "$tmp/game/murek/save"
printf '[SYSTEM]\r\nMITAFAST=0\r\n[MENU]\r\nLIST=1\r\n' >"$tmp/game/murek/save/game.ini"
# What the game's installer writes.
printf '[Software\\murek\\sample]\r\nPath=%s/game/\r\n' "$tmp" >"$tmp/config/murek/registry.ini"
StartXvfb
export XDG_CONFIG_HOME=$tmp/config

Start "$tmp/game" ./murekconfig.bin config
configPid=$lastPid
ConfigWindow() { configWindow=$(WindowOf "$title" "$configPid"); }
WaitFor "a window \"$title\"" ConfigWindow
Pass "(1) the window \"$title\""

# A second copy and the engine find the mutex taken: a box, and they end once it is closed.
for program in murekconfig.bin murek.bin; do
  Start "$tmp/game" "./$program" "second-$program"
  secondPid=$lastPid
  Box() { box=$(WindowOf "${boxTitle}" "$secondPid"); }
  boxTitle='murek Config'
  [ "$program" = murekconfig.bin ] || boxTitle=murek
  WaitFor "$program shows a box" Box
  Player windowfocus --sync "$box" key Return
  WaitFor "$program ends" Gone "$secondPid"
  Pass "(2) $program only says that the tool runs"
done

# The tab bar has the focus: Right twice shows the page of the options, Tab reaches the
# first check box and Space ticks it.
Player windowfocus --sync "$configWindow"
Player key --delay 100 Right Right Tab space
sleep 0.5
# The close button's place is fixed: 449, 332 of the 500 x 350 window.
Player mousemove --window "$configWindow" 449 332 click 1
WaitFor "the tool ends" Gone "$configPid"
grep -q $'MITAFAST=1\r' "$tmp/game/murek/save/game.ini" ||
  Fail "MITAFAST not set: $(cat -A "$tmp/game/murek/save/game.ini")"
grep -q 'LIST' "$tmp/game/murek/save/game.ini" && Fail "the MENU entry LIST is still there"
[ -e "$tmp/game/murek/save/usermemo.txt" ] || Fail "no usermemo.txt written"
Pass "(3) the changed option is in game.ini"
