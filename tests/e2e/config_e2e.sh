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

started=()
tmp=""

Cleanup() {
  local pid
  for pid in "${started[@]}"; do kill -KILL -- "-$pid" 2>/dev/null || true; done
  if [ -n "$tmp" ]; then rm -rf "$tmp"; fi
}
trap Cleanup EXIT
trap 'exit 130' INT TERM HUP

Pass() { echo "ok   $*"; }
Fail() {
  echo "FAIL $*"
  local log
  for log in "$tmp"/*.log; do
    [ -s "$log" ] || continue
    echo "---- $(basename "$log")"
    tail -n 40 "$log"
  done
  exit 1
}

WaitFor() {
  local what=$1
  shift
  local deadline=$((SECONDS + waitLimitSeconds))
  while ! "$@"; do
    [ $SECONDS -lt $deadline ] || Fail "$what: not within ${waitLimitSeconds} s"
    sleep 0.1
  done
}

# The id of a viewable top-level window titled $1 of the process $2.
WindowOf() {
  local line id pid
  local pattern='^     (0x[0-9a-f]+) "(.*)": \('
  while IFS= read -r line; do
    [[ $line =~ $pattern ]] && [ "${BASH_REMATCH[2]}" = "$1" ] || continue
    id=${BASH_REMATCH[1]}
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
    pid=$(xprop -id "$id" _NET_WM_PID 2>/dev/null | sed -n 's/^_NET_WM_PID(CARDINAL) = //p')
    [ "$pid" = "$2" ] || continue
    echo "$id"
    return 0
  done < <(xwininfo -root -tree 2>/dev/null)
  return 1
}
Gone() { ! kill -0 "$1" 2>/dev/null; }
Player() { xdotool "$@" 2>>"$tmp/xdotool.log" || Fail "xdotool $* failed"; }

Start() { # program, log name; sets lastPid
  (cd "$tmp/game" && exec setsid "./$1" >"$tmp/$2.log" 2>&1) &
  lastPid=$!
  started+=("$lastPid")
  disown "$lastPid"
}

for tool in Xvfb xauth xwininfo xprop xdotool; do
  command -v "$tool" >/dev/null || Fail "$tool is not installed (see scripts/install-deps.sh)"
done
for file in murekconfig.bin murekconfig.ini murek.bin; do
  [ -e "$gameSource/$file" ] || Fail "$gameSource/$file is missing: build the sample_game target"
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/murek-config-e2e.XXXXXX")
mkdir -p "$tmp/runtime" "$tmp/config/murek"
chmod 700 "$tmp/runtime"
cp -R "$gameSource" "$tmp/game"
mkdir -p "$tmp/game/murek/save"
printf '[SYSTEM]\r\nMITAFAST=0\r\n[MENU]\r\nLIST=1\r\n' >"$tmp/game/murek/save/game.ini"
# What the game's installer writes.
printf '[Software\\murek\\sample]\r\nPath=%s/game/\r\n' "$tmp" >"$tmp/config/murek/registry.ini"

cookie=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
touch "$tmp/server.auth" "$tmp/client.auth"
xauth -q -f "$tmp/server.auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
setsid Xvfb -displayfd 3 -auth "$tmp/server.auth" -nolisten tcp -noreset \
  -screen 0 1024x768x24 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
started+=($!)
disown $!
WaitFor "Xvfb picks a display" grep -qE '^[0-9]+$' "$tmp/display"
display=":$(cat "$tmp/display")"
xauth -q -f "$tmp/client.auth" add "$display" MIT-MAGIC-COOKIE-1 "$cookie"
export DISPLAY=$display XAUTHORITY=$tmp/client.auth XDG_RUNTIME_DIR=$tmp/runtime
export XDG_CONFIG_HOME=$tmp/config QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0
unset WAYLAND_DISPLAY

Start murekconfig.bin config
configPid=$lastPid
ConfigWindow() { configWindow=$(WindowOf "$title" "$configPid"); }
WaitFor "a window \"$title\"" ConfigWindow
Pass "(1) the window \"$title\""

# A second copy and the engine find the mutex taken: a box, and they end once it is closed.
for program in murekconfig.bin murek.bin; do
  Start "$program" "second-$program"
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
