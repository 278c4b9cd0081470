#!/usr/bin/env bash
# Starts the configuration tool for real on a copy of the laid-out sample game, installed by
# a registry file of its own, on a private Xvfb display. Each part stands alone:
# options  SIGTERM as the tool or the engine first opens a file, before either has loaded a
#          library, ends it with status 0 and nothing written in the game; the tool's window
#          shows with the game's title, a second copy and the engine only say that it runs,
#          their box closed by Enter or withdrawn by SIGTERM (status 0 either way), and an
#          option the player changes with the keyboard is in game.ini once the window is
#          closed;
# slots    a save deleted by keys while another's comment holds a value game.ini cannot take
#          back and the comment journal is a link out of the game: every save keeps its
#          comment, and nothing is written through the link.
# usage: config_e2e.sh GAME_DIR SHOTS_DIR PART
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 GAME_DIR SHOTS_DIR options|slots" >&2
  exit 2
fi
gameSource=$1
part=$3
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
Player() { Bounded xdotool "$@" 2>>"$tmp/xdotool.log" || Fail "xdotool $* failed"; }

E2eBegin "config_e2e_$part" "$2"
for file in murekconfig.bin murekconfig-qt.bin murekconfig.ini murek.bin murek-qt.bin; do
  [ -e "$gameSource/$file" ] || Fail "$gameSource/$file is missing: build the sample_game target"
done

mkdir -p "$tmp/config/murek"
cp -R "$gameSource" "$tmp/game"
mkdir -p "$tmp/game/murek/save"
printf '[SYSTEM]\r\nMITAFAST=0\r\n[MENU]\r\nLIST=1\r\n' >"$tmp/game/murek/save/game.ini"
# What the game's installer writes.
printf '[Software\\murek\\sample]\r\nPath=%s/game/\r\n' "$tmp" >"$tmp/config/murek/registry.ini"
StartXvfb
export XDG_CONFIG_HOME=$tmp/config
ConfigWindow() { configWindow=$(WindowOf "$title" "$configPid"); }
save=$tmp/game/murek/save

Options() {
  # Every file of the game, with its size and time.
  GameFiles() { (cd "$tmp/game" && find . -printf '%p %s %T@\n' | sort); }
  local before
  before=$(GameFiles)
  for program in murekconfig.bin murek.bin; do
    EndsOnSignalAtFirstOpen "$tmp/game" "$program" "first-open-$program"
  done
  [ "$(GameFiles)" = "$before" ] ||
    Fail "the game's files changed: $(diff <(echo "$before") <(GameFiles))"
  Pass "(0) SIGTERM as the tool or the engine first opens a file: status 0, nothing written"

  Start "$tmp/game" ./murekconfig.bin config
  configPid=$lastPid
  WaitFor "a window \"$title\"" ConfigWindow
  Pass "(1) the window \"$title\""

  # A second copy and the engine find the mutex taken: a box, and they end once it is closed,
  # or with it withdrawn by a signal.
  local answer status
  for program in murekconfig.bin murek.bin; do
    for answer in Return TERM; do
      Start "$tmp/game" "./$program" "second-$program-$answer"
      secondPid=$lastPid
      Box() { box=$(WindowOf "${boxTitle}" "$secondPid"); }
      boxTitle='murek Config'
      [ "$program" = murekconfig.bin ] || boxTitle=murek
      WaitFor "$program shows a box" Box
      if [ "$answer" = Return ]; then
        Player windowfocus --sync "$box" key Return
      else
        kill -TERM "$secondPid"
      fi
      WaitFor "$program ends" Gone "$secondPid"
      status=0
      wait "$secondPid" || status=$?
      [ "$status" = 0 ] || Fail "$program ended with status $status after $answer"
      Pass "(2) $program only says that the tool runs, its box ended by $answer"
    done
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
}

# ---- (4) A value game.ini cannot take back does not turn the list stale ----------------------

Slots() {
  # Slots 001 to 005 hold the saves #L1 to #L5; the comment of 004 has a lone CR inside, which a
  # profile line cannot hold. Deleting 003 shifts it onto 003: the deletion must keep every
  # other save with its comment, and the list must show the disk afterwards.
  ini=$'[SYSTEM]\r\nMITAFAST=1\r\n[COMMENT]\r\n'
  for n in 1 2 3 4 5; do
    SaveRecord START "#L$n" "c$n" 0 >"$save/00$n.sav"
    comment="com$n"
    [ $n != 4 ] || comment=$'co\rm4'
    ini+="00$n=\"▼2024/01/0$n 10:00:0$n : $comment\""$'\r\n'
  done
  printf '%s' "$ini" | ToCp932 >"$save/game.ini"
  # A link, as an archive may carry one, to a file of the player's.
  printf 'S001="notes"\n' >"$tmp/notes.txt"
  ln -s "$tmp/notes.txt" "$save/game.ini.journal"
  Start "$tmp/game" ./murekconfig.bin slots
  configPid=$lastPid
  WaitFor "the window \"$title\" again" ConfigWindow
  # From the tab bar, Tab reaches the list; Home and Down twice select its third row, 003 (the
  # highest number stands first); Tab three times reaches 削除, and Enter answers Yes.
  Player windowfocus --sync "$configWindow"
  Player key --delay 100 Tab Home Down Down Tab Tab Tab space
  Question() {
    Windows "$title" | awk -v pid="$configPid" '$4 == pid && $5 != "-" { found = 1 }
      END { exit !found }'
  }
  WaitFor "the question before the deletion" Question
  Player key Return
  QuestionGone() { ! Question; }
  WaitFor "the question closes" QuestionGone
  # Nothing else comes up: a box of a failure would keep the tool from closing.
  Player mousemove --window "$configWindow" 449 332 click 1
  EndsWithoutBox() {
    ! Question || Fail "a box came up after the deletion"
    Gone "$configPid"
  }
  WaitFor "the tool ends, no box after the deletion" EndsWithoutBox
  for n in 1 2 3 4; do
    label=$n
    [ $n -lt 3 ] || label=$((n + 1))
    grep -qaF "#L$label" "$save/00$n.sav" || Fail "00$n.sav does not hold the save #L$label"
  done
  [ ! -e "$save/005.sav" ] || Fail "005.sav is still there"
  comments=$(FromCp932 "$save/game.ini" | tr -d '\r' | grep '^00')
  wanted=$(printf '%s\n' '001="▼2024/01/01 10:00:01 : com1"' '002="▼2024/01/02 10:00:02 : com2"' \
    '003="▼2024/01/04 10:00:04 : com4"' '004="▼2024/01/05 10:00:05 : com5"')
  [ "$comments" = "$wanted" ] || Fail "the comments after the deletion: $(echo "$comments" | tr '\n' ' ')"
  [ "$(cat "$tmp/notes.txt")" = 'S001="notes"' ] || Fail "written through the journal's link"
  [ ! -e "$save/game.ini.journal" ] && [ ! -L "$save/game.ini.journal" ] ||
    Fail "the journal's link is still there"
  Pass "(4) 003 deleted by keys: #L1, #L2, #L4, #L5 remain, each with its comment, and the journal's link to a file of the player's went without a write through it"
}

case $part in
  options) Options ;;
  slots) Slots ;;
  *) Fail "no part $part" ;;
esac
