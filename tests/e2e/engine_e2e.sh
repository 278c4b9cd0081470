#!/usr/bin/env bash
# Starts the engine for real on a copy of the laid-out sample game, on a private Xvfb display,
# and plays it as a player does, with keys and clicks through the X test extension. Each part
# stands alone, with its own display and game copy, so that ctest runs them side by side:
#
# first_start  the font sheet made by the font maker, the main window, the sample's messages
#              typed in its window and played (a key and a click pass its waits, Left and the
#              middle button hide and show the window, held Right skips a seen section, Space
#              ends an IN_KEY loop), its MIDI round heard through SDL's disk driver at the
#              IN_KEY prompt, where no wave plays, its choice answered (the second entry's
#              digit and Enter), the save dialog the sample's SAVE opens and a new save made in
#              it, the box the sample's END brings up with the string flags its scenario saved
#              and the output silent and resting after the scenario stopped the MIDI round, and
#              the last background around it; then the player closes the box and the window,
#              and the engine ends and leaves the player's files.
# restart      on the files a first start leaves, a restart plays the scenario again without
#              losing them, a key held from its start cutting a transition short; a third start
#              without screen.ini and with its font sheet emptied, which the font maker makes
#              again, ended by SIGTERM while the END box is open, writes them all.
# menus        under the openbox window manager: from the menu bar's keyboard mode (Alt) the
#              window minimised and restored, another program's window activated and this one
#              again, full screen with the bar and back, after each Z passes a wait; the memo
#              opened and closed, then keys play on; a menu used by keyboard, after which Escape
#              opens the pop-up and Alt+Enter switches the display and back; full screen and
#              back three times more (the window keeps its place, its frame and no resize
#              handles); Ctrl+M brings the bar in full screen, also after a round trip; Alt+Enter
#              twice in the save dialog makes no save; the save dialog stays above the main
#              window while its notice shows; at the choice ab, Alt, Alt+Enter twice and c leave
#              abc in its entry box; a second start only says so and leaves the first alone.
# load_title   under openbox, with the seen flags unwritable: Ctrl+L loads the save, Ctrl+T
#              returns to the title and the scenario starts again, and SIGTERM ends the engine
#              at once, naming the file it could not write.
# usage: engine_e2e.sh GAME_DIR GRAB_WINDOW SHOTS_DIR PART
set -euo pipefail

if [ $# -ne 4 ]; then
  echo "usage: $0 GAME_DIR GRAB_WINDOW SHOTS_DIR first_start|restart|menus|load_title" >&2
  exit 2
fi
gameSource=$1
grab=$2
part=$4
# The sample's scenario names itself with CAPTION in its first tick.
readonly title='murek sample [ murek ]'
readonly singleInstanceTitle='murek'

# shellcheck source=tests/e2e/e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"

# ---- Set-up -------------------------------------------------------------------------------

E2eBegin "engine_e2e_$part" "$3"
for file in murek.bin font/tovanik.bin murek/START.qsn; do
  [ -e "$gameSource/$file" ] || Fail "$gameSource/$file is missing: build the sample_game target"
done
[ -x "$grab" ] || Fail "$grab is missing: build the grab_window target"
cp -R "$gameSource" "$tmp/game"
save=$tmp/game/murek/save
# @MAKE_URL writes its shortcut into the game folder's url/.
shortcut=$tmp/game/murek/url/home.url
playerFiles=("$save/game.ini" "$save/screen.ini" "$save/mesflag.mfg" "$save/usermemo.txt"
  "$shortcut")
readonly memoLine='サンプルを始めました'

Grab() { Bounded "$grab" "$@" 2>>"$tmp/grab.log"; }
Player() { Bounded xdotool "$@" 2>>"$tmp/xdotool.log" || Fail "xdotool $* failed"; }
Press() { Grab --key "$1" "$2" || Fail "cannot press $2 in $1"; }
Bytes() { od -An -tx1 "$@"; }
# The memo as @MEMO leaves it after $1 runs, in CP932: its line once a run, a CRLF between.
MemoAfter() {
  local i
  for ((i = 1; i <= $1; i++)); do
    [ "$i" = 1 ] || printf '\r\n'
    printf '%s' "$memoLine"
  done | ToCp932
}
StartEngine() { Start "$tmp/game" ./murek.bin "$1"; } # log name; sets lastPid
Gone() { ! Alive "$1"; }

# The player's files as a first start leaves them (its checks below hold them to this): the
# string flags the scenario saved, the save of its SAVE with a dated comment, the seen flag of
# its PELOR section, the memo and the shortcut. The save dialog's options are stored with the
# save; the load dialog asks for no confirmation.
readonly firstComment='▼2026/01/02 10:00:00 : ▼2026/01/02 10:00:00 : 続きから'
readonly firstFlags=('[STRFLAG]' '1="五回まわりました"' '4="左の道"' '5="二回目"' '2="はじめましてです"')
readonly firstMenu=('[MENU]' 'LIST=001' 'ENTER=0' 'KAKUNIN=1')
# The options as a first start leaves them, on a machine with a MIDI device.
readonly firstOptions=('[SYSTEM]' 'NOMALPAINT=1' 'DOTPAINT=0' 'MITAFAST=0' 'MOUSE_HOVER=1'
  'MOUSE_AUTO=0' 'KEY_MUREK=1' 'KEY_DOS=0' 'FONT_NAME="標準"' 'MIDI_DEVNO=0' 'MIDI_NOTPLAY=0')
readonly firstScreen=('[SYSTEM]' 'BITCOUNT16=1' 'BITCOUNT24=0' 'BITCOUNT32=0' 'SCREEN=0')
LayFirstStartFiles() {
  mkdir -p "$save" "${shortcut%/*}"
  printf '%s\r\n' "${firstFlags[@]}" '[COMMENT]' "001=\"$firstComment\"" "${firstMenu[@]}" \
    "${firstOptions[@]}" | ToCp932 >"$save/game.ini"
  printf '%s\r\n' "${firstScreen[@]}" >"$save/screen.ini"
  printf '\x01\x00\x0f\x27' >"$save/mesflag.mfg"
  MemoAfter 1 >"$save/usermemo.txt"
  printf '[InternetShortcut]\r\nURL=http://example.com/\r\n' >"$shortcut"
  SaveRecord START '#RESUME' "${firstComment#▼* * : }" 5 >"$save/001.sav"
}

# ---- The main window and what it shows -----------------------------------------------------

MainWindow() {
  local found
  found=$(Windows "$title" | awk -v pid="$enginePid" \
    '$2 == 640 && $3 > 480 && $4 == pid && $5 == "-" { print $1, $3 - 480; exit }')
  [ -n "$found" ] || return 1
  # The 640x480 frame stands under the menu bar.
  read -r mainWindow frameTop <<<"$found"
}
# An engine started anew, up to its main window.
StartPlaying() { # log name, what the start is called
  StartEngine "$1"
  enginePid=$lastPid
  WaitFor "$2: the window \"$title\" with a 640x480 frame" MainWindow
}

# Colours in the message window: text at full coverage is (255 c) div 256 of its colour c,
# white on the first page, 80E0FF after its click wait, FFA0A0 on the second page and FFE080
# in the seen section; the wait icons are copied as the sample's system pictures draw them,
# gold the click wait's and paper the page wait's. None of them is in the window otherwise.
declare -A colour=([white]='254 254 254' [cyan]='127 223 254' [pink]='254 159 159'
  [yellow]='254 223 127' [gold]='255 208 64' [paper]='240 240 232')
# The message window of the sample's system/window.png.
readonly messageWindow=(16 328 624 472)
# Off the text and the icons: the window's frame left, right and below, its inside.
readonly windowPoints=(17 400 622 400 300 470 300 460 560 440)
# The background behind the window while the sample's messages wait.
sky=$gameSource/murek/bg_sky.png
skyColours=$(Grab --pixel "$sky" "${windowPoints[@]}") || Fail "cannot read $sky"

# Each line "r g b" of $1 within 2 per channel of the same line of $2.
ColoursNear() {
  [ "$(wc -l <<<"$1")" = "$(wc -l <<<"$2")" ] || return 1
  paste -d ' ' <(echo "$1") <(echo "$2") | awk '
    { for (i = 1; i <= 3; i++) { d = $i - $(i + 3); if (d > 2 || d < -2) far = 1 } }
    END { exit far }'
}
# The words of a query for the pixels of each colour named in "$@" in the message window.
CountQuery() {
  local name rgb first=() others=()
  for name in "$@"; do
    read -ra rgb <<<"${colour[$name]}"
    if [ ${#first[@]} = 0 ]; then first=("${rgb[@]}"); else others+=("${rgb[@]}"); fi
  done
  echo --count "${first[@]}" "${messageWindow[@]}" "${others[@]}"
}
# How many pixels of each colour named in "$@" the message window of $shot has, one a line.
CountIn() {
  local query
  read -ra query <<<"$(CountQuery "$@")"
  Grab "${query[0]}" "$shot" "${query[@]:1}"
}
WindowPixels() { Grab --pixel "$shot" "${windowPoints[@]}"; }
# Grabs the main window into $shot and answers the query "$@" on it, without the size line:
# one process a look.
GrabAnd() { Grab "$mainWindow" "$shot" "$@" | tail -n +2; }
# Grabs the main window into $shot; succeeds when each triple "colour test number" holds for
# the colour's pixels in the message window, as in: Shows pink -ge 200 cyan -eq 0.
Shows() {
  local names=() counts i query
  for ((i = 1; i <= $#; i += 3)); do names+=("${!i}"); done
  read -ra query <<<"$(CountQuery "${names[@]}")"
  mapfile -t counts < <(GrabAnd "${query[@]}")
  Looked "$shot, pixels ${names[*]}: ${counts[*]}"
  [ ${#counts[@]} = ${#names[@]} ] || return 1
  for ((i = 0; i < ${#names[@]}; i++)); do
    test "${counts[i]}" "${@:3*i+2:1}" "${@:3*i+3:1}" || return 1
  done
}
# The first page's text waits at its click wait until a key or a click: a state that stays.
FirstPage() { # what the start is called, picture name
  shot=$shots/$2
  WaitFor "$1: the first page at its click wait" Shows white -ge 200 gold -ge 20 cyan -eq 0
}

# The first start plays through SDL's disk driver, which writes the output as it plays:
# 16-bit stereo frames at 44100 Hz, nothing while the device rests.
audio=$tmp/audio.raw
readonly quarterSecond=44100 # bytes
AudioBytes() { stat -c %s "$audio" 2>/dev/null || echo 0; }
# The largest sample, in absolute value, in bytes $1 up to $2 of the output.
AudioPeak() {
  od -An -v -td2 -w2 -j "$1" -N $(($2 - $1)) "$audio" |
    awk '{ v = $1 < 0 ? -$1 : $1; if (v > peak) peak = v } END { print peak + 0 }'
}

# A start played from its first message to the choice, each step waited for on the screen:
# at the first page's click wait Z brings the text after it, at its page wait a click turns
# the page; at the next page wait Left fades the window out until the sky behind it shows,
# and the middle button fades it back in as it was; Enter turns the page to the seen
# section, held Right skips its three waits to the IN_KEY loop's prompt, and Space ends the
# loop, which opens the choice. $3, a key held since the start, is let go at the first page.
# The second page's pink pixels are left in $pinkCount: its text says whether the player cut
# the sky's transition short. The pictures are named from $2.
PlayToChoice() {
  local run=$1 name=$2 shown
  FirstPage "$run" "${name}_message.png"
  Player windowfocus --sync "$mainWindow"
  [ -z "${3:-}" ] || Player keyup "$3"
  Player key z
  shot=$shots/${name}_key_advanced.png
  WaitFor "$run: Z passes the click wait, the cyan text up to the page wait" \
    Shows cyan -ge 200 paper -ge 20
  Player mousemove --window "$mainWindow" 320 $((400 + frameTop)) click 1
  shot=$shots/${name}_page_turned.png
  WaitFor "$run: a click turns the page to the pink text and its page wait" \
    Shows pink -ge 200 paper -ge 20 white -eq 0 cyan -eq 0
  pinkCount=$(CountIn pink) || Fail "cannot count the pink text in $shot"
  shown=$(WindowPixels) || Fail "cannot read $shot"
  ! ColoursNear "$shown" "$skyColours" || Fail "$run: the message window is not in $shot"
  Pass "$run: Z passed a click wait, a click a page wait; pictures in $shots"
  Player key Left
  shot=$shots/${name}_window_hidden.png
  WindowHidden() { Shows pink -eq 0 && ColoursNear "$(WindowPixels)" "$skyColours"; }
  WaitFor "$run: Left fades the message window out to the sky" WindowHidden
  Player click 2
  shot=$shots/${name}_window_back.png
  WindowBack() { Shows pink -eq "$pinkCount" && ColoursNear "$(WindowPixels)" "$shown"; }
  WaitFor "$run: the middle button brings the window and its text back" WindowBack
  Pass "$run: Left hid the message window, the sky showed; the middle button showed it" \
    "again as it was"
  Player key Return
  shot=$shots/${name}_seen_section.png
  WaitFor "$run: Enter turns the page to the seen section's first click wait" \
    Shows pink -eq 0 yellow -ge 200 gold -ge 20
  Player keydown Right
  shot=$shots/${name}_in_key_prompt.png
  WaitFor "$run: held Right skips the seen section's waits to the IN_KEY prompt" \
    Shows yellow -eq 0 white -ge 100
  Player keyup Right
  [ -z "${hearMidi:-}" ] || HearMidi
  Player key space
  Pass "$run: Enter turned the page, held Right skipped the seen section, Space ends the" \
    "IN_KEY loop"
}
# At the IN_KEY prompt no wave plays: the sample's section before it stopped the MCI music
# and set its one-second flute round looping. Each quarter of 1.5 s of output sounds.
HearMidi() {
  local from chunk peak
  sleep 0.3 # past the skip's beep
  from=$(AudioBytes)
  Played() { [ "$(AudioBytes)" -ge $((from + 6 * quarterSecond)) ]; }
  WaitFor "1.5 s more of output at the IN_KEY prompt" Played
  for ((chunk = 0; chunk < 6; chunk++)); do
    peak=$(AudioPeak $((from + chunk * quarterSecond)) $((from + (chunk + 1) * quarterSecond)))
    [ "$peak" -ge 1000 ] ||
      Fail "no MIDI sound in quarter second $chunk of the IN_KEY prompt's output: peak $peak"
  done
  Pass "the MIDI round sounds through 1.5 s of the IN_KEY prompt, where no wave plays"
}

# The choice box's captions, in the choice colour at full coverage (255, 255, 80 blended to
# 254, 254, 79), then the second entry's digit and Enter, typed into the focused window.
AnswerChoice() {
  local shot=$shots/${2}_choice.png
  ChoiceShown() {
    local count
    count=$(GrabAnd --count 254 254 79 180 200 460 292)
    Looked "$shot, $count pixels of the choice colour"
    [ "${count:-0}" -ge 100 ]
  }
  WaitFor "$1: the choice box's captions" ChoiceShown
  Player windowfocus --sync "$mainWindow"
  Player type --delay 50 2
  Player key Return
}

# A box over the main window: the save's notice, the END box, the question before the title.
EndBox() {
  endBox=$(Windows "$title" | awk -v pid="$enginePid" -v main="$mainWindow" \
    '$4 == pid && $5 == main { print $1; exit }')
  [ -n "$endBox" ]
}
BoxGone() {
  ! Windows "$title" | awk -v pid="$enginePid" '$4 == pid && $5 != "-" { found = 1 }
    END { exit !found }'
}
# A box over the window $1, as the save dialog's notices and questions are: its id in $box.
BoxOver() {
  box=$(Windows "$title" | awk -v pid="$enginePid" -v owner="$1" \
    '$4 == pid && $5 == owner { print $1; exit }')
  [ -n "$box" ]
}
WindowGone() { ! Windows "" | awk -v id="$1" '$1 == id { found = 1 } END { exit !found }'; }
# The save dialog, known by its fixed size (its caption holds the save folder's path).
SaveDialog() {
  saveDialog=$(Windows "" | awk -v pid="$enginePid" '$2 == 520 && $3 == 360 && $4 == pid {
    print $1; exit }')
  [ -n "$saveDialog" ]
}
SaveDialogGone() { ! SaveDialog; }
# A start from its first message to the err_no box of the sample's END.
PlayToEnd() { # log name, what the start is called, pictures' name, a key held from the start
  StartPlaying "$1" "$2"
  if [ -n "${4:-}" ]; then
    Player windowfocus --sync "$mainWindow"
    Player keydown "$4"
  fi
  PlayToChoice "$2" "$3" "${4:-}"
  AnswerChoice "$2" "$3"
  WaitFor "$2: the err_no box" EndBox
}

# As the player does: OK on the END box, then the main window's close button. The engine
# writes the player's files as it ends, and must end by itself and well.
CloseEngine() {
  local pid=$enginePid
  Grab --close "$endBox" || Fail "cannot close the box $endBox"
  WaitFor "the box $endBox closes" BoxGone
  Grab --close "$mainWindow" || Fail "cannot close the main window"
  AwaitEnd "the engine ends once its window is closed" "$pid"
}
# The engine $2 ends by itself with status 0; its end is awaited, no longer a failure.
AwaitEnd() {
  local status=0
  enginePid=""
  WaitFor "$1" Gone "$2"
  wait "$2" || status=$?
  stopped[$2]=1
  [ "$status" = 0 ] || Fail "$1: it ended with status $status"
}
# SIGTERM, as the end of a desktop session sends; the engine must end well.
Terminate() {
  local pid=$enginePid
  kill -TERM "$pid"
  AwaitEnd "the engine ends on SIGTERM" "$pid"
}

# (5) A second start only says so, and leaves the first alone.
SecondStart() {
  StartEngine second
  local secondPid=$lastPid
  SecondBox() {
    Alive "$secondPid" || Fail "the second engine exited before showing its box"
    if Windows "$title" | awk -v pid="$secondPid" '$4 == pid { found = 1 } END { exit !found }'; then
      Fail "the second start opened a window \"$title\" of its own"
    fi
    secondBox=$(Windows "$singleInstanceTitle" | awk -v pid="$secondPid" \
      '$4 == pid { print $1; exit }')
    [ -n "$secondBox" ]
  }
  WaitFor "the second start's window \"$singleInstanceTitle\"" SecondBox
  local mainWindows
  mainWindows=$(Windows "$title" | awk '$2 == 640 && $3 > 480 && $5 == "-" { print $1 "/" $4 }')
  [ "$mainWindows" = "$mainWindow/$enginePid" ] ||
    Fail "want only the first engine's main window, have: $(echo "$mainWindows" | tr '\n' ' ')"
  Alive "$enginePid" || Fail "the first engine died when the second started"
  Pass "(5) second start shows \"$singleInstanceTitle\" ($secondBox), no main window of its" \
    "own; the first still runs"
  StopGroup "$secondPid"
  ! Alive "$secondPid" || Fail "the second engine does not end"
}

# ---- first_start ----------------------------------------------------------------------------

FirstStart() {
  # A first start: the engine must make the font sheet itself.
  rm -f "$tmp/game/font/font.bmp"
  # A white root, so that what lies beneath an unpainted window is not taken for a black frame.
  StartXvfb -wr

  # (1) The font maker makes the font sheet
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$audio StartEngine engine
  enginePid=$lastPid
  WaitFor "font/font.bmp appears" test -s "$tmp/game/font/font.bmp"
  # What the sheet holds and that the maker leaves nothing else behind, the font maker's own
  # tests check.
  Pass "(1) font/font.bmp made"

  # (2) The main window, its messages played with keys and clicks, the choice answered
  WaitFor "a window \"$title\" with a 640x480 frame" MainWindow
  Pass "(2) main window \"$title\", its 640x480 frame under a menu bar of $frameTop: $mainWindow"
  hearMidi=1 PlayToChoice "the first start" first
  AnswerChoice "the first start" first
  Pass "(2) the sample's choice answered with the second entry's digit and Enter"

  # (2b) The save dialog of the sample's SAVE: a new save, then Esc.
  WaitFor "the 520x360 save dialog of the sample's SAVE" SaveDialog
  local shownDialog=$saveDialog
  Press "$saveDialog" Insert
  WaitFor "the new save's notice over the save dialog" BoxOver "$saveDialog"
  Grab --close "$box" || Fail "cannot close the notice $box"
  WaitFor "the notice $box closes" WindowGone "$box"
  Press "$shownDialog" Escape
  WaitFor "the save dialog closes on Esc after a save, asking nothing" SaveDialogGone
  Pass "(2b) the save dialog $shownDialog made a new save on Insert and closed on Esc"

  # (3) The box of the sample's END
  WaitFor "a box \"$title\" over the main window (the err_no box)" EndBox
  Pass "(3) box \"$title\" over the main window (the err_no box): $endBox"

  # The scenario stopped the MIDI round before END: the output falls to the synthesiser's
  # reverberation dying away, under a third of the round's quietest quarter second, and the
  # device rests, however long the box waits.
  Rests() {
    local size slowness
    size=$(AudioBytes)
    Slowness
    sleep "$((slowness / 200)).$((slowness / 2 % 100))"
    [ "$(AudioBytes)" = "$size" ]
  }
  WaitFor "the sound device rests while the END box waits" Rests
  local audioEnd peak
  audioEnd=$(AudioBytes)
  peak=$(AudioPeak $((audioEnd - 2 * 4096)) "$audioEnd")
  [ "$peak" -lt 300 ] || Fail "the output before the device rested still sounds: peak $peak"
  Pass "(3) after @BGM_MIDI_STOP the output fell silent (peak $peak) and the device rested"

  # The sample's scenario ran through both its scripts (the second one scrambled) before END:
  # game.ini holds the string flags it saved (flag 4 the scene the choice picked) and the
  # save's entries, in CP932. The comment is the date and time of the save, then the one SAVE
  # gave: its date, " : 続きから".
  local dated='▼[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{1,2}:[0-9]{2}:[0-9]{2} : ' ini commentLine
  ini=$(FromCp932 "$save/game.ini" 2>/dev/null) || Fail "no save/game.ini in CP932"
  commentLine=$(grep -E "^001=\"$dated$dated続きから\""$'\r$' <<<"$ini") ||
    Fail "save/game.ini holds no dated COMMENT entry 001 for the save"
  commentLine=${commentLine%$'\r'}
  local expectedIni
  expectedIni=$(printf '%s\r\n' "${firstFlags[@]}" '[COMMENT]' "$commentLine" "${firstMenu[@]}")
  [ "$ini" = "$expectedIni" ] ||
    Fail "save/game.ini does not hold just the sample's STRFLAG entries and the save's entries"
  Pass "(3) the scenario wrote its STRFLAG entries and the save its COMMENT and MENU entries"

  # The slot: the resume point of SAVE, its dated comment, the snapshot of SAVE_POINT (flag 1
  # at 5 after the loop, no string flag set yet).
  local comment=${commentLine#001=\"▼* * : }
  comment=${comment%\"}
  SaveRecord START '#RESUME' "$comment" 5 >"$tmp/expected.sav"
  cmp -s "$tmp/expected.sav" "$save/001.sav" ||
    Fail "save/001.sav is not the record of the sample's SAVE ($(wc -c <"$save/001.sav") bytes)"
  Pass "(3) save/001.sav holds the resume point, the comment \"$comment\" and the snapshot"

  # (4) The last background around the box
  shot=$shots/first_main_window.png
  # The choice's second entry (the left road) brings the room; the scenes before it end on
  # the flip-book. Off the box: the room's wall, the window's glass and frame, the floor.
  local points=(120 100 420 100 470 120 100 420) background=$gameSource/murek/bg_room.bmp
  local wantedColours backgroundMiddle
  wantedColours=$(Grab --pixel "$background" "${points[@]}") || Fail "cannot read $background"
  # Colours all different, so that no plain frame can pass for the background.
  [ "$(sort -u <<<"$wantedColours" | wc -l)" = $((${#points[@]} / 2)) ] ||
    Fail "$background is not the sample's room: $(echo "$wantedColours" | tr '\n' ' ')"
  # The box over the middle also shows that the grab is the screen, not the picture alone.
  local middle=(320 200)
  backgroundMiddle=$(Grab --pixel "$background" "${middle[@]}") || Fail "cannot read $background"
  BackgroundShown() {
    local lines
    mapfile -t lines < <(Grab "$mainWindow" "$shot" --pixel "${points[@]}" "${middle[@]}")
    [ ${#lines[@]} = 6 ] || return 1
    [ "${lines[0]}" = 640x480 ] || Fail "the grab of the main window is ${lines[0]}, want 640x480"
    Looked "$shot: have ${lines[*]:1:4}, want $(echo "$wantedColours" | tr '\n' ' ')"
    ColoursNear "$(printf '%s\n' "${lines[@]:1:4}")" "$wantedColours" &&
      ! ColoursNear "${lines[5]}" "$backgroundMiddle"
  }
  WaitFor "the room's colours at (120,100) (420,100) (470,120) (100,420) around the box" \
    BackgroundShown
  Pass "(4) the room the choice picked, shown by its transition, at (120,100) (420,100)" \
    "(470,120) (100,420), box at (320,200); picture in $shot"

  # (6) Closed by the player, the engine leaves the player's files: what the other parts
  # start from.
  CloseEngine
  local file
  for file in "${playerFiles[@]}"; do
    [ -s "$file" ] || Fail "no ${file#"$tmp/game/"} once the engine ended"
  done
  [ "$(Bytes "$save/usermemo.txt")" = "$(MemoAfter 1 | Bytes)" ] ||
    Fail "save/usermemo.txt does not hold just the line of the sample's @MEMO"
  # Runs of set and clear flags, 16 bits each: flag 1 set, the 9999 others clear.
  [ "$(Bytes "$save/mesflag.mfg")" = "$(printf '\x01\x00\x0f\x27' | Bytes)" ] ||
    Fail "save/mesflag.mfg does not mark the sample's PELOR section (flag 1) seen"
  [ "$(Bytes "$shortcut")" = "$(printf '[InternetShortcut]\r\nURL=http://example.com/\r\n' | Bytes)" ] ||
    Fail "url/home.url is not the shortcut of the sample's @MAKE_URL"
  ini=$(FromCp932 "$save/game.ini")
  [ "$ini" = "$expectedIni"$'\n'"$(printf '%s\r\n' "${firstOptions[@]}")" ] ||
    Fail "save/game.ini is not the scenario's and the save's entries with the options:" \
      "$(tr '\r\n' '  ' <<<"$ini")"
  [ "$(cat "$save/screen.ini")" = "$(printf '%s\r\n' "${firstScreen[@]}")" ] ||
    Fail "save/screen.ini is not the 16-bit window's: $(tr '\r\n' '  ' <"$save/screen.ini")"
  Pass "(6) the engine ended when closed; it left save/game.ini (flags and options)," \
    "save/screen.ini, save/mesflag.mfg (section 1 seen), save/usermemo.txt (the @MEMO line)" \
    "and url/home.url"
}

# ---- restart --------------------------------------------------------------------------------

Restart() {
  LayFirstStartFiles
  StartXvfb -wr
  mkdir "$tmp/first"
  cp -p "${playerFiles[@]}" "$tmp/first/"

  # (7) A restart keeps the files. Z held from the start is the first press the sky's
  # transition polls for, with the flag of SLIDE_KEY_CHK: it cuts the transition short and the
  # page after it says so, in fewer words.
  PlayToEnd restart "the restart" restart z
  local heldPinkCount=$pinkCount
  CloseEngine
  local file
  for file in "$save/screen.ini" "$save/mesflag.mfg" "$shortcut"; do
    cmp -s "$tmp/first/${file##*/}" "$file" || Fail "the restart changed ${file#"$tmp/game/"}"
  done
  # The scenario's STR_LOAD read flag 2 back and added "です" once more; nothing else in
  # game.ini changes.
  FlagTwoGrown() {
    [ "$(FromCp932 "$save/game.ini")" = \
      "$(FromCp932 "$tmp/first/game.ini" | sed "s/^2=\"$1\"/2=\"$1です\"/")" ]
  }
  FlagTwoGrown はじめましてです ||
    Fail "save/game.ini after the restart is not the first run's with flag 2 grown by \"です\""
  # The restart's @MEMO adds its line once more below the one the first run left.
  [ "$(Bytes "$save/usermemo.txt")" = "$(MemoAfter 2 | Bytes)" ] ||
    Fail "save/usermemo.txt after the restart is not the first run's memo and the line once more"
  Pass "(7) the restart played to END: screen.ini, mesflag.mfg, home.url kept byte for byte;" \
    "game.ini kept, its flag 2 read back and grown; the memo kept its line and gained it again"

  # (8) Asked to end by a signal, the engine leaves them as well: SIGTERM while the END box is
  # open. Only an engine that ends well writes screen.ini, so it starts without one.
  cp -p "${playerFiles[@]}" "$tmp/first/"
  rm "$save/screen.ini"
  # A font sheet emptied since (a full disk, a copy cut short) is made again, and the game plays.
  : >"$tmp/game/font/font.bmp"
  PlayToEnd signalled "the third start" third
  [ -s "$tmp/game/font/font.bmp" ] || Fail "the emptied font sheet was not made again"
  # Played through, the sky's transition leaves the longer words on the second page.
  [ "$heldPinkCount" -lt "$pinkCount" ] ||
    Fail "the restart's second page does not say that Z cut the transition short" \
      "($heldPinkCount pink pixels, the third start's $pinkCount)"
  Pass "(7) Z held cut the sky's transition short: the page after it said so;" \
    "the font sheet emptied before the third start was made again"
  Terminate
  cmp -s "$tmp/first/mesflag.mfg" "$save/mesflag.mfg" || Fail "SIGTERM changed save/mesflag.mfg"
  FlagTwoGrown はじめましてですです ||
    Fail "save/game.ini after SIGTERM is not the restart's with flag 2 grown by \"です\""
  [ "$(Bytes "$save/usermemo.txt")" = "$(MemoAfter 3 | Bytes)" ] ||
    Fail "save/usermemo.txt after SIGTERM lacks the third run's @MEMO line"
  cmp -s "$tmp/first/screen.ini" "$save/screen.ini" ||
    Fail "no save/screen.ini as before after SIGTERM"
  Pass "(8) SIGTERM with the END box open: the engine ended with status 0, writing screen.ini" \
    "anew, the memo (its line a third time), game.ini (flag 2 grown again), mesflag.mfg"
}

# ---- menus ----------------------------------------------------------------------------------

# Pure white, which neither the pictures nor the text use, is the memo box's and the pop-up's:
# grabs the main window and tests how many of its pixels in the rectangle $1 are white, as in
# White "330 370 540 445" -ge 5000.
White() {
  local count
  # shellcheck disable=SC2086 # the rectangle's four numbers
  count=$(GrabAnd --count 255 255 255 $1)
  Looked "$shot, $count white pixels in $1"
  [ -n "$count" ] && test "$count" "$2" "$3"
}
readonly popupArea='230 130 490 300' memoArea='330 370 540 445'
PopupShown() { White "$popupArea" -ge 20000; }
PopupGone() { White "$popupArea" -lt 100; }

Menus() {
  LayFirstStartFiles
  StartXvfb -wr
  StartOpenbox
  StartPlaying menus "under openbox"
  FirstPage "under openbox" wm_first_page.png

  # Where the window manager put the window, and its frame's edges: left, right, the title
  # bar, bottom. A window of a fixed size gets no resize handles.
  Placement() {
    Bounded xwininfo -id "$1" 2>/dev/null |
      awk '/Absolute upper-left [XY]:|Width:|Height:/ { printf "%s ", $NF }'
    Bounded xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null |
      awk -F '[=,]' '{ printf "frame %d %d %d %d", $2, $3, $4, $5 }'
  }
  local placed round
  placed=$(Placement "$mainWindow")
  FullScreen() {
    fullScreen=$(Windows "$title" | awk -v pid="$enginePid" \
      '$2 == 1024 && $3 == 768 && $4 == pid { print $1; exit }')
    [ -n "$fullScreen" ]
  }
  WindowBackInPlace() {
    MainWindow || return 1
    local now
    now=$(Placement "$mainWindow")
    Looked "the window $mainWindow at $now"
    [ "$now" = "$placed" ]
  }

  # Full screen is black above the frame without the bar.
  local top=$((1024 * 16))
  BarInFullScreen() { # test and number of the black pixels in the top 16 rows
    local count
    count=$(Grab --whole "$fullScreen" "$shot" --count 0 0 0 0 0 1024 16 | tail -n +2)
    Looked "$shot, $count black pixels in the top 16 rows"
    [ -n "$count" ] && test "$count" "$@"
  }

  # (12) Leaving the window ends the menu bar's keyboard mode, as on Windows, and the next key is
  # the game's: the bar once kept the keyboard when the window came back, showing no menu
  # chosen, and Z passed no wait. Each row from the keyboard mode at a wait, the first at the
  # first click wait: minimised and restored; another program's window activated, then this
  # one; full screen with the bar (Ctrl+M), then back with Alt+Enter.
  # The menu bar's colour, read at its right end, in the title ゲーム (the whole window's grab).
  BarTitle() { # window
    local barColour
    barColour=$(Grab --whole "$1" "$shot" --pixel 630 9 | tail -n 1) || return 1
    # shellcheck disable=SC2086 # the colour's three numbers
    titleBar=$(Grab --count "$shot" $barColour 0 0 70 18) || return 1
    Looked "$shot, $titleBar pixels of the bar's colour in ゲーム"
  }
  shot=$shots/keys_bar.png
  BarTitle "$mainWindow" || Fail "cannot read the menu bar in $shot"
  local unchosen=$titleBar
  [ "$unchosen" -ge 500 ] || Fail "the title ゲーム in $shot has $unchosen pixels of the bar's colour"
  Chosen() { BarTitle "$1" && [ "$titleBar" -lt $((unchosen / 2)) ]; }
  Unchosen() { BarTitle "$1" && [ "$titleBar" = "$unchosen" ]; }
  KeyboardMode() { # window, row
    Player key alt
    shot=$shots/keys_$2_chosen.png
    WaitFor "$2: Alt alone chooses ゲーム, the bar's keyboard mode" Chosen "$1"
  }
  ActiveWindow() {
    local active
    active=$(Bounded xprop -root _NET_ACTIVE_WINDOW 2>/dev/null) || return 1
    echo "${active##* }"
  }
  Player windowfocus --sync "$mainWindow"
  KeyboardMode "$mainWindow" minimised
  Player windowminimize --sync "$mainWindow"
  Player windowactivate --sync "$mainWindow"
  shot=$shots/keys_minimised_back.png
  WaitFor "minimised and restored: the window shows no menu chosen" Unchosen "$mainWindow"
  Player key z
  shot=$shots/keys_minimised_z.png
  WaitFor "minimised and restored: Z passes the click wait" Shows cyan -ge 200 paper -ge 20

  KeyboardMode "$mainWindow" other
  (exec setsid xmessage -center 'another window' >"$tmp/xmessage.log" 2>&1) &
  local other=$!
  Started "$other"
  OtherActive() {
    local active
    active=$(ActiveWindow) || return 1
    [ $((active)) != 0 ] && [ $((active)) != $((mainWindow)) ]
  }
  WaitFor "another program's window takes the focus" OtherActive
  # Once the engine knows its window left.
  shot=$shots/keys_other_active.png
  WaitFor "another window active: the bar shows no menu chosen" Unchosen "$mainWindow"
  StopGroup "$other"
  Player windowactivate --sync "$mainWindow"
  Player key z
  shot=$shots/keys_other_z.png
  WaitFor "the window active again: Z passes the page wait" \
    Shows pink -ge 200 paper -ge 20 white -eq 0 cyan -eq 0

  Player key alt+Return
  WaitFor "the keyboard mode in full screen: Alt+Enter" FullScreen
  Player windowfocus --sync "$fullScreen"
  Player key ctrl+m
  shot=$shots/keys_full_screen_bar.png
  WaitFor "the keyboard mode in full screen: Ctrl+M brings the bar" \
    BarInFullScreen -lt $((top / 2))
  KeyboardMode "$fullScreen" full_screen
  Player key alt+Return
  WaitFor "Alt+Enter from the keyboard mode: the window where it was ($placed)" WindowBackInPlace
  shot=$shots/keys_full_screen_back.png
  WaitFor "back from full screen: the window shows no menu chosen" Unchosen "$mainWindow"
  Player key z
  shot=$shots/keys_full_screen_z.png
  WaitFor "back from full screen: Z passes the page wait" Shows pink -eq 0 yellow -ge 200 gold -ge 20
  local seenLine
  seenLine=$(CountIn yellow) || Fail "cannot count the seen section's text in $shot"
  Pass "(12) from the bar's keyboard mode: minimised and restored, another window activated" \
    "and this one again, full screen with the bar and back; each time Z passed the wait"

  # (9) The memo closed, the game's keys play on.
  MemoShown() { White "$memoArea" -ge 5000; }
  MemoHidden() { White "$memoArea" -lt 100; }
  Player windowfocus --sync "$mainWindow"
  Player key ctrl+s
  shot=$shots/memo_open.png
  WaitFor "Ctrl+S opens the memo" MemoShown
  Player key ctrl+s
  shot=$shots/memo_closed.png
  WaitFor "Ctrl+S again closes it" MemoHidden
  # The keys after it are the game's, not the hidden memo's.
  Player type --delay 50 abc
  Player key z
  shot=$shots/wm_key_advanced.png
  WaitFor "Z after the closed memo passes the click wait" Shows yellow -ge $((seenLine + 200))
  Player key Escape
  shot=$shots/popup.png
  WaitFor "Escape after the closed memo opens the pop-up menu" PopupShown
  Player key Escape
  WaitFor "Escape closes the pop-up menu" PopupGone
  Pass "(9) the memo opened and closed with Ctrl+S; Z then passed the wait and Escape opened" \
    "the pop-up; pictures in $shots"


  # A menu used by keyboard gives the keys back as it closes: Alt+V opens 表示 and V
  # ticks its item; then Escape opens the pop-up, and Alt+Enter switches the display and back.
  local menuArea='0 0 640 240'
  Player key alt+v
  shot=$shots/view_menu.png
  WaitFor "Alt+V opens the menu 表示" White "$menuArea" -ge 5000
  Player key v
  WaitFor "V picks its item and the menu closes" White "$menuArea" -lt 100
  Player key Escape
  shot=$shots/popup_after_menu.png
  WaitFor "Escape after the menu used by keyboard opens the pop-up" PopupShown
  Player key Escape
  WaitFor "Escape closes the pop-up" PopupGone
  Player key alt+Return
  WaitFor "Alt+Enter after the menus: full screen" FullScreen
  Player key alt+Return
  WaitFor "Alt+Enter again: the window where it was ($placed)" WindowBackInPlace
  Pass "(9) after Alt+V V, Escape opened the pop-up and Alt+Enter switched and came back"

  for round in 1 2 3; do
    # The key goes to the window once it has the focus.
    Player windowfocus --sync "$mainWindow"
    Player key alt+Return
    WaitFor "Alt+Enter, round $round: full screen" FullScreen
    Player windowfocus --sync "$fullScreen"
    Player key alt+Return
    WaitFor "Alt+Enter again, round $round: the window where it was ($placed)" WindowBackInPlace
  done
  Pass "(9) three round trips to full screen and back left the window and its frame at $placed"

  # (10) In full screen Ctrl+M brings the menu bar whatever the pointer does. It puts the
  # pointer where the bar comes; after a round trip the pointer already stands there, no move
  # comes, and the bar once stayed away.
  ToFullScreen() { # what the step is called
    Player windowfocus --sync "$mainWindow"
    Player key alt+Return
    WaitFor "$1: full screen" FullScreen
    Player windowfocus --sync "$fullScreen"
  }
  ToFullScreen "Alt+Enter"
  Player key ctrl+m
  shot=$shots/full_screen_bar.png
  WaitFor "Ctrl+M in full screen brings the menu bar" BarInFullScreen -lt $((top / 2))
  Player key alt+Return
  WaitFor "Alt+Enter: the window where it was ($placed)" WindowBackInPlace
  ToFullScreen "Alt+Enter again"
  shot=$shots/full_screen_again.png
  WaitFor "full screen again, without the bar" BarInFullScreen -eq "$top"
  Player key ctrl+m
  shot=$shots/full_screen_bar_again.png
  WaitFor "Ctrl+M after the round trip brings the bar, the pointer standing still" \
    BarInFullScreen -lt $((top / 2))
  Player key alt+Return
  WaitFor "Alt+Enter: the window where it was ($placed)" WindowBackInPlace
  Pass "(10) in full screen Ctrl+M brought the bar, again after a round trip with the pointer" \
    "where Ctrl+M puts it; pictures in $shots"

  # (11) A dialog stays above the main window while a box of its own shows: Ctrl+Insert opens
  # the save dialog, Insert saves and shows the new save's notice over it. The window manager's
  # stacking, bottom to top, has the main window, the dialog, the box.
  Player windowfocus --sync "$mainWindow"
  Player key ctrl+Insert
  WaitFor "Ctrl+Insert opens the save dialog" SaveDialog
  # (13) Alt+Enter in the save dialog is no Enter: twice, it once moved the focus to 新規保存
  # and made a save. Escape then asks before the dialog closes unsaved, and No keeps it.
  Slots() { (cd "$save" && echo *.sav); }
  Player windowfocus --sync "$saveDialog"
  Player key alt+Return alt+Return Escape
  WaitFor "Alt+Enter twice, Escape: the question before closing unsaved" BoxOver "$saveDialog"
  [ "$(Slots)" = 001.sav ] || Fail "Alt+Enter in the save dialog made a save: $(Slots)"
  Press "$box" Escape
  WaitFor "No: the question $box closes, the save dialog stays" WindowGone "$box"
  SaveDialog || Fail "the save dialog closed on No"
  Pass "(13) Alt+Enter twice in the save dialog made no save"
  Press "$saveDialog" Insert
  WaitFor "the new save's notice over the save dialog" BoxOver "$saveDialog"
  [ "$(Slots)" = "001.sav 002.sav" ] || Fail "Insert did not make the one save 002: $(Slots)"
  Stacked() {
    local stacking
    stacking=$(Bounded xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null) || return 1
    Looked "$stacking; main window $mainWindow, dialog $saveDialog, box $box"
    tr -s ', ' '\n' <<<"${stacking#*# }" | awk -v main="$mainWindow" -v dialog="$saveDialog" \
      -v box="$box" '$1 == main { m = NR } $1 == dialog { d = NR } $1 == box { b = NR }
        END { exit !(m && m < d && d < b) }'
  }
  WaitFor "the save dialog above the main window, the notice above both" Stacked
  Grab --close "$box" || Fail "cannot close the notice $box"
  WaitFor "the notice $box closes" WindowGone "$box"
  Press "$saveDialog" Escape
  WaitFor "the save dialog closes on Esc after a save, asking nothing" SaveDialogGone
  Pass "(11) while the new save's notice showed, the stacking held the main window, the save" \
    "dialog over it and the notice over both"

  # (14) At a choice, what the player typed stays as typed, the cursor at its end: after ab,
  # Alt and Alt+Enter twice it once stood selected, and c took its place. Held Right skips the
  # seen section's waits to the IN_KEY prompt, and Space brings the choice.
  Player windowfocus --sync "$mainWindow"
  Player keydown Right
  shot=$shots/keys_in_key_prompt.png
  WaitFor "held Right skips the seen section's waits to the IN_KEY prompt" \
    Shows yellow -eq 0 white -ge 100
  Player keyup Right
  Player key space
  ChoiceBox() {
    local count
    count=$(GrabAnd --count 254 254 79 180 200 460 292)
    Looked "$shot, $count pixels of the choice colour"
    [ "${count:-0}" -ge 100 ]
  }
  shot=$shots/keys_choice.png
  WaitFor "Space ends the IN_KEY loop: the choice" ChoiceBox
  # The entry box's pixels that are not its white: the text, the blinking cursor after it, and
  # a selection's colour over the whole text when it is selected.
  EntryInk() {
    local white
    white=$(GrabAnd --count 255 255 255 170 290 470 314) || return 1
    entryInk=$((300 * 24 - white))
    Looked "$shot, $entryInk pixels of the entry box not white"
  }
  # The text typed, with the cursor shown and hidden.
  local typedLeast=999999 typedMost=0
  Blinked() {
    EntryInk || return 1
    [ "$entryInk" -ge "$typedLeast" ] || typedLeast=$entryInk
    [ "$entryInk" -le "$typedMost" ] || typedMost=$entryInk
    [ "$typedLeast" -ge 50 ] && [ $((typedMost - typedLeast)) -ge 10 ]
  }
  Player type --delay 50 ab
  shot=$shots/keys_choice_ab.png
  WaitFor "ab typed at the choice, the cursor blinking after it" Blinked
  KeyboardMode "$mainWindow" choice
  Player key alt+Return
  WaitFor "Alt+Enter from the keyboard mode at the choice: full screen" FullScreen
  Player windowfocus --sync "$fullScreen"
  Player key alt+Return
  WaitFor "Alt+Enter again: the window where it was ($placed)" WindowBackInPlace
  AsTyped() { EntryInk && [ "$entryInk" -ge "$typedLeast" ] && [ "$entryInk" -le "$typedMost" ]; }
  shot=$shots/keys_choice_back.png
  WaitFor "back in the window: the entry box holds ab as typed, not selected" AsTyped
  Player key c
  # Only abc with the cursor shown has more; c alone, or ab, has less.
  AbcTyped() { EntryInk && [ "$entryInk" -ge $((typedMost + 10)) ]; }
  shot=$shots/keys_choice_abc.png
  WaitFor "c typed after them: the entry box holds abc" AbcTyped
  Pass "(14) at the choice, ab, Alt, Alt+Enter twice and c left abc in the entry box"
  SecondStart
  Terminate
}

# ---- load_title -----------------------------------------------------------------------------

LoadTitle() {
  LayFirstStartFiles
  StartXvfb -wr
  StartOpenbox
  # The seen flags cannot be read, so they cannot be written at the end either: the engine
  # says so. (A read-only save folder would do as well, but not for root, who writes anyway.)
  rm "$save/mesflag.mfg"
  mkfifo "$save/mesflag.mfg"
  StartPlaying load "under openbox"
  FirstPage "under openbox" wm_first_page.png

  # The load dialog's list starts on the slot the save wrote; Enter loads it, and with
  # 決定で最終確認する unticked the dialog closes.
  Player windowfocus --sync "$mainWindow"
  Player key ctrl+l
  LoadDialog() {
    loadDialog=$(Windows "" | awk -v pid="$enginePid" -v main="$mainWindow" \
      '$4 == pid && $1 != main && $2 >= 400 { print $1; exit }')
    [ -n "$loadDialog" ]
  }
  WaitFor "Ctrl+L opens the load dialog" LoadDialog
  Press "$loadDialog" Return
  LoadDialogGone() { ! LoadDialog; }
  WaitFor "the load dialog closes on Enter" LoadDialogGone
  # #RESUME runs straight into the second script's END.
  WaitFor "the resumed game's err_no box" EndBox
  Grab --close "$endBox" || Fail "cannot close the box $endBox"
  WaitFor "the box $endBox closes" BoxGone
  grep -qF "$(printf '%s' '4="続きから再開しました"' | ToCp932)" "$save/game.ini" ||
    Fail "save/game.ini lacks flag 4 of the resumed scene"
  # The load wrote the memo: as it was, with this start's @MEMO line and none of the keys.
  [ "$(Bytes "$save/usermemo.txt")" = "$(MemoAfter 2 | Bytes)" ] ||
    Fail "save/usermemo.txt after the load is not the memo before and this start's @MEMO line"
  Pass "(9) Ctrl+L loaded slot 001 and the game resumed at #RESUME; the memo holds none of the" \
    "keys"

  # The title shows only until the scenario, started again, turns its first page: what stays
  # is that page at its click wait, and the memo gains the @MEMO line of the new start. The
  # resumed game ended on no such page.
  shot=$shots/resumed_end.png
  ! Shows white -ge 200 gold -ge 20 cyan -eq 0 || Fail "the resumed game's end shows the first page"
  Player windowfocus --sync "$mainWindow"
  Player key ctrl+t
  WaitFor "Ctrl+T asks before returning to the title" EndBox
  # Yes is the box's default button.
  Press "$endBox" Return
  WaitFor "the question closes" BoxGone
  FirstPage "Ctrl+T and Yes: the scenario started again" title_again.png
  Pass "(9) Ctrl+T and Yes started the scenario again: its first page waits"

  # A signal while a file cannot be written: nobody is asked, the engine ends at once and well.
  local sent=$EPOCHREALTIME took
  Terminate
  took=$(awk -v a="$sent" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')
  # A second is the goal; a sanitized build is given five, more on a loaded machine.
  local slowness
  Slowness
  awk -v t="$took" -v l="$((5 * slowness / 100))" 'BEGIN { exit !(t <= l) }' ||
    Fail "the engine took $took s to end on SIGTERM"
  grep -qF '次のファイルを保存できませんでした.' "$tmp/load.log" ||
    Fail "the engine did not say on stderr which files it could not save"
  grep -qF "mesflag.mfg" "$tmp/load.log" || Fail "the warning does not name mesflag.mfg"
  [ "$(Bytes "$save/usermemo.txt")" = "$(MemoAfter 3 | Bytes)" ] ||
    Fail "save/usermemo.txt does not hold the @MEMO line of the start after the title"
  Pass "(9) SIGTERM with mesflag.mfg unwritable: status 0 after $took s, the warning on stderr," \
    "the memo with the line of the start after the title"
}

case $part in
  first_start) FirstStart ;;
  restart) Restart ;;
  menus) Menus ;;
  load_title) LoadTitle ;;
  *) Fail "no part $part" ;;
esac

if grep -lE 'ERROR: AddressSanitizer|runtime error:' "$tmp"/*.log; then
  Fail "a sanitizer reported an error"
fi
Pass "every engine ended, no sanitizer report"
