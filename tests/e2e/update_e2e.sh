#!/usr/bin/env bash
# Starts the update tool for real from copies of the laid-out sample update, on a private
# Xvfb display, against a stand-in of the installed sample game found through a registry of
# its own. Without its list the tool only says so and ends. With it, the window opens, the
# update button asks, the update's files are copied into the game (one replaced, one in a
# folder the game lacked), and Yes to the question that follows starts the installed engine
# (a stand-in that notes the folder it runs in) and ends the tool.
# usage: update_e2e.sh UPDATE_DIR GRAB_WINDOW
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 UPDATE_DIR GRAB_WINDOW" >&2
  exit 2
fi
updateSource=$1
grab=$2
waitLimitSeconds=${E2E_WAIT_SECONDS:-60}
readonly title='murek update'

tmp=""
xvfbPid=""
toolPid=""

Cleanup() {
  [ -z "$toolPid" ] || kill -KILL "$toolPid" 2>/dev/null || true
  [ -z "$xvfbPid" ] || kill -KILL "$xvfbPid" 2>/dev/null || true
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

# Runs "$@" every 100 ms until it succeeds; fails when the limit passes.
WaitFor() {
  local what=$1
  shift
  local deadline=$((SECONDS + waitLimitSeconds))
  while ! "$@"; do
    [ $SECONDS -lt $deadline ] || Fail "$what: not within ${waitLimitSeconds} s"
    sleep 0.1
  done
}

# The first mapped top-level window titled "$title" that is $1 wide, $2 high (either "" for
# any) and transient for $3 ("-" for none, "" for any): its id in $found.
FindWindow() {
  local line id props owner
  local pattern='^     (0x[0-9a-f]+) "(.*)": \(.*\)  ([0-9]+)x([0-9]+)\+'
  found=""
  while IFS= read -r line; do
    [[ $line =~ $pattern ]] && [ "${BASH_REMATCH[2]}" = "$title" ] || continue
    id=${BASH_REMATCH[1]}
    [ -z "$1" ] || [ "${BASH_REMATCH[3]}" = "$1" ] || continue
    [ -z "$2" ] || [ "${BASH_REMATCH[4]}" = "$2" ] || continue
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
    props=$(xprop -id "$id" WM_TRANSIENT_FOR 2>/dev/null) || continue
    owner=$(sed -n 's/^WM_TRANSIENT_FOR(WINDOW): window id # //p' <<<"$props")
    [ -z "$3" ] || [ "${owner:--}" = "$3" ] || continue
    found=$id
    return 0
  done < <(xwininfo -root -tree 2>/dev/null)
  return 1
}

Gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
Ended() { ! kill -0 "$toolPid" 2>/dev/null; }
Press() { "$grab" --key "$1" "$2" 2>>"$tmp/grab.log" || Fail "cannot press $2 in $1"; }

StartTool() { # folder, log name
  (cd / && exec "$1/murekupdate.bin" >"$tmp/$2.log" 2>&1) &
  toolPid=$!
}

# The status the tool ended with.
EndOfTool() {
  WaitFor "$1: the tool ends" Ended
  local status=0
  wait "$toolPid" || status=$?
  toolPid=""
  [ "$status" = 0 ] || Fail "$1: the tool ended with status $status"
}

# ---- Set-up -------------------------------------------------------------------------------

for tool in Xvfb xauth xwininfo xprop xdotool; do
  command -v "$tool" >/dev/null || Fail "$tool is not installed (see scripts/install-deps.sh)"
done
for file in murekupdate.bin data/update.lst data/update.ini update/murek/omake/omake.txt; do
  [ -e "$updateSource/$file" ] || Fail "$updateSource/$file is missing: build sample_update"
done
[ -x "$grab" ] || Fail "$grab is missing: build the grab_window target"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/murek-update-e2e.XXXXXX")
mkdir -p "$tmp/runtime" "$tmp/config/murek" "$tmp/game/murek/save"
chmod 700 "$tmp/runtime"
cp -R "$updateSource" "$tmp/update"
cp -R "$updateSource" "$tmp/listless"
rm "$tmp/listless/data/update.lst"
printf 'old words\r\n' >"$tmp/game/murek/words.kwl"
printf 'slot\r\n' >"$tmp/game/murek/save/001.sav"
printf '#!/bin/sh\npwd > started.txt\n' >"$tmp/game/murek.bin"
chmod 755 "$tmp/game/murek.bin"
printf '[Software\\murek\\sample]\r\nPath=%s/\r\n' "$tmp/game" >"$tmp/config/murek/registry.ini"

cookie=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
touch "$tmp/server.auth" "$tmp/client.auth"
xauth -q -f "$tmp/server.auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
Xvfb -displayfd 3 -auth "$tmp/server.auth" -nolisten tcp -noreset \
  -screen 0 1024x768x24 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfbPid=$!
WaitFor "Xvfb picks a display" grep -qE '^[0-9]+$' "$tmp/display"
display=":$(cat "$tmp/display")"
xauth -q -f "$tmp/client.auth" add "$display" MIT-MAGIC-COOKIE-1 "$cookie"
export DISPLAY=$display XAUTHORITY=$tmp/client.auth XDG_RUNTIME_DIR=$tmp/runtime
export XDG_CONFIG_HOME=$tmp/config QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0
unset WAYLAND_DISPLAY
Pass "Xvfb on $display"

# ---- (1) Without its list the tool says so and ends ---------------------------------------

StartTool "$tmp/listless" listless
WaitFor "the notice of the missing list" FindWindow "" "" ""
Press "$found" Return
EndOfTool "without the list"
Pass "(1) without data/update.lst: a notice, then the end"

# ---- (2) The update copied into the game --------------------------------------------------

StartTool "$tmp/update" update
WaitFor "a 434x200 window \"$title\"" FindWindow 434 200 ""
window=$found
Pass "(2) the window: $window"
# "アップデート", second in the column of buttons at the right.
xdotool mousemove --window "$window" 381 56 click 1 2>>"$tmp/xdotool.log" ||
  Fail "cannot click the update button"
WaitFor "the update question" FindWindow "" "" "$window"
question=$found
Press "$question" Return
WaitFor "the question closes" Gone "$question"
Copied() {
  cmp -s "$tmp/update/update/murek/words.kwl" "$tmp/game/murek/words.kwl" &&
    cmp -s "$tmp/update/update/murek/omake/omake.txt" "$tmp/game/murek/omake/omake.txt"
}
WaitFor "the update's files in the game" Copied
cmp -s <(printf 'slot\r\n') "$tmp/game/murek/save/001.sav" || Fail "the save file changed"
leftovers=$(find "$tmp/game" -name '.murek-write:*')
[ -z "$leftovers" ] || Fail "temporary files left: $leftovers"
Pass "(2) the files copied, the new folder made, nothing else touched"

WaitFor "the question to start the game" FindWindow "" "" "$window"
Press "$found" Return
WaitFor "the installed engine starts" test -s "$tmp/game/started.txt"
[ "$(cat "$tmp/game/started.txt")" = "$tmp/game" ] || Fail "the engine ran in $(cat "$tmp/game/started.txt")"
EndOfTool "after the update"
Pass "(2) Yes started the installed engine in its folder and ended the tool"
