#!/usr/bin/env bash
# Starts the update tool for real from copies of the laid-out sample update, on a private
# Xvfb display, against a stand-in of the installed sample game found through a registry of
# its own. Each part stands alone:
# listless  without its list the tool only says so and ends;
# update    SIGTERM while the update question is open ends the tool with status 0 and copies
#           nothing; started again, the window opens, the update button asks, the update's
#           files are copied into the game (one replaced, one in a folder the game lacked), and
#           Yes to the question that follows starts the installed engine (a stand-in that notes
#           the folder it runs in) and ends the tool.
# early     SIGTERM as the tool first opens a file, before it has loaded a library, and SIGTERM
#           while it is still making its application (the display holds it up there) each end
#           it with status 0, nothing written in the game.
# usage: update_e2e.sh UPDATE_DIR GRAB_WINDOW SHOTS_DIR PART
set -euo pipefail

if [ $# -ne 4 ]; then
  echo "usage: $0 UPDATE_DIR GRAB_WINDOW SHOTS_DIR listless|update|early" >&2
  exit 2
fi
updateSource=$1
grab=$2
part=$4
readonly title='murek update'

# shellcheck source=tests/e2e/e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"

# The first mapped top-level window titled "$title" that is $1 wide, $2 high (either "" for
# any) and transient for $3 ("-" for none, "" for any): its id in $found.
FindWindow() {
  found=$(Windows "$title" | awk -v w="$1" -v h="$2" -v owner="$3" \
    '(w == "" || $2 == w) && (h == "" || $3 == h) && (owner == "" || $5 == owner) {
      print $1; exit }')
  [ -n "$found" ]
}

Gone() { ! Bounded xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
Ended() { ! Alive "$toolPid"; }
Press() { Bounded "$grab" --key "$1" "$2" 2>>"$tmp/grab.log" || Fail "cannot press $2 in $1"; }

# From elsewhere: the tool finds its folder by itself.
StartTool() { # folder, log name
  Start / "$1/murekupdate.bin" "$2"
  toolPid=$lastPid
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

E2eBegin "update_e2e_$part" "$3"
for file in murekupdate.bin murekupdate-qt.bin data/update.lst data/update.ini update/murek/omake/omake.txt; do
  [ -e "$updateSource/$file" ] || Fail "$updateSource/$file is missing: build sample_update"
done
[ -x "$grab" ] || Fail "$grab is missing: build the grab_window target"
mkdir -p "$tmp/config/murek" "$tmp/game/murek/save"
cp -R "$updateSource" "$tmp/update"
cp -R "$updateSource" "$tmp/listless"
rm "$tmp/listless/data/update.lst"
printf 'old words\r\n' >"$tmp/game/murek/words.kwl"
printf 'slot\r\n' >"$tmp/game/murek/save/001.sav"
printf '#!/bin/sh\npwd > started.txt\n' >"$tmp/game/murek.bin"
chmod 755 "$tmp/game/murek.bin"
printf '[Software\\murek\\sample]\r\nPath=%s/\r\n' "$tmp/game" >"$tmp/config/murek/registry.ini"
StartXvfb
export XDG_CONFIG_HOME=$tmp/config

# ---- (1) Without its list the tool says so and ends ---------------------------------------

Listless() {
  StartTool "$tmp/listless" listless
  WaitFor "the notice of the missing list" FindWindow "" "" ""
  Press "$found" Return
  EndOfTool "without the list"
  Pass "(1) without data/update.lst: a notice, then the end"
}

# ---- (2) The update copied into the game --------------------------------------------------

# Starts the tool and clicks "アップデート", second in the column of buttons at the right: the
# window in $window, the question in $question.
AskToUpdate() { # log name
  StartTool "$tmp/update" "$1"
  WaitFor "a 434x200 window \"$title\"" FindWindow 434 200 ""
  window=$found
  Bounded xdotool mousemove --window "$window" 381 56 click 1 2>>"$tmp/xdotool.log" ||
    Fail "cannot click the update button"
  WaitFor "the update question" FindWindow "" "" "$window"
  question=$found
}

Update() {
  AskToUpdate signalled
  kill -TERM "$toolPid"
  EndOfTool "on SIGTERM"
  cmp -s <(printf 'old words\r\n') "$tmp/game/murek/words.kwl" || Fail "SIGTERM copied words.kwl"
  Pass "(2) SIGTERM with the question open: status 0, nothing copied"

  AskToUpdate update
  Pass "(2) the window: $window"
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
}

# ---- (3), (4) A signal before the window exists -------------------------------------------

Early() {
  # What a copy killed mid-write left: the window's start would remove it.
  (exit 0) &
  local gone=$!
  wait "$gone" || true
  local leftover="$tmp/game/murek/.murek-write:$gone:0000abcd"
  printf 'left\n' >"$leftover"
  EndsOnSignalAtFirstOpen "$tmp/update" murekupdate.bin first-open
  cmp -s <(printf 'old words\r\n') "$tmp/game/murek/words.kwl" || Fail "words.kwl changed"
  [ -e "$leftover" ] || Fail "the tool went on to its window's start and cleared the leftover"
  Pass "(3) SIGTERM as the tool first opens a file: status 0, nothing written"
  # With the display stopped, the tool waits in the middle of making its application, where
  # it has loaded the display's plugin: the signal comes there, and only there.
  kill -STOP "$xvfbPid"
  StartTool "$tmp/update" early
  InMain() {
    Alive "$toolPid" || Fail "the tool ended before it loaded the display's plugin"
    grep -q 'libqxcb' "/proc/$toolPid/maps" 2>/dev/null
  }
  WaitFor "the tool loads the display's plugin" InMain
  kill -TERM "$toolPid"
  kill -CONT "$xvfbPid"
  EndOfTool "on SIGTERM while starting"
  cmp -s <(printf 'old words\r\n') "$tmp/game/murek/words.kwl" || Fail "words.kwl changed"
  [ -e "$leftover" ] || Fail "the tool went on to its window's start and cleared the leftover"
  Pass "(4) SIGTERM while the tool makes its application: status 0, nothing written"
}

case $part in
  listless) Listless ;;
  update) Update ;;
  early) Early ;;
  *) Fail "no part $part" ;;
esac
