#!/usr/bin/env bash
# Starts the engine for real on a copy of the laid-out sample game, on a private Xvfb display,
# and checks what a player sees on a first start: the font sheet made by the font maker, the
# main window, the sample's messages typed in its window and played as a player does, with
# keys and clicks through the X test extension (a key and a click pass its waits, Left and
# the middle button hide and show the window, held Right skips a seen section, Space ends an
# IN_KEY loop), its MIDI round heard through SDL's disk driver at the IN_KEY prompt, where no
# wave plays, its choice answered (the second entry's digit and Enter), the save dialog
# the sample's SAVE opens and a new save made in it, the box the sample's END brings up with
# the string flags its scenario saved and the output silent and resting after the scenario
# stopped the MIDI round, the last background the scenario showed around it, and
# that a second start only says so and leaves the first
# alone. Then the player closes the box and the window: the engine ends and leaves the
# player's files, and a restart plays the scenario again without losing them, a key held
# from its start cutting a transition short. Last, under the openbox window manager, the player
# opens and closes the memo and then plays on with keys, opens the pop-up, switches to full
# screen and back three times (the window keeps its place and frame), loads the save with
# Ctrl+L, returns to the title with Ctrl+T, and ends the engine with SIGTERM while a player file
# cannot be written.
# usage: engine_e2e.sh GAME_DIR GRAB_WINDOW [SHOTS_DIR]
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 GAME_DIR GRAB_WINDOW [SHOTS_DIR]" >&2
  exit 2
fi
gameSource=$1
grab=$2
shots=${3:-$PWD/e2e-shots}
# Generous: a sanitizer build on a machine busy with every other test plays several times
# slower, and a restart plays from the scenario's start to its first page in one wait.
waitLimitSeconds=${E2E_WAIT_SECONDS:-60}
# The sample's scenario names itself with CAPTION in its first tick.
readonly title='murek sample [ murek ]'
readonly singleInstanceTitle='murek'

# shellcheck source=tests/e2e/e2e_common.sh
source "$(dirname "$0")/e2e_common.sh"

# ---- Set-up -------------------------------------------------------------------------------

for file in murek.bin font/tovanik.bin murek/START.qsn; do
  [ -e "$gameSource/$file" ] || Fail "$gameSource/$file is missing: build the sample_game target"
done
[ -x "$grab" ] || Fail "$grab is missing: build the grab_window target"

MakeTemp e2e
mkdir -p "$shots"
cp -R "$gameSource" "$tmp/game"
# A first start: the engine must make the font sheet itself.
rm -f "$tmp/game/font/font.bmp"
# A white root, so that what lies beneath an unpainted window is not taken for a black frame.
StartXvfb -wr

StartEngine() { Start "$tmp/game" ./murek.bin "$1"; } # log name; sets lastPid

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

# ---- (1) The font maker makes the font sheet -----------------------------------------------

SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$audio StartEngine engine
enginePid=$lastPid
WaitFor "font/font.bmp appears" test -s "$tmp/game/font/font.bmp"
# What the sheet holds and that the maker leaves nothing else behind, the font maker's own
# tests check.
Pass "(1) font/font.bmp made"

# ---- (2) The main window, (3) the box of the sample's END ----------------------------------

MainWindow() {
  local found
  found=$(Windows "$title" | awk -v pid="$enginePid" \
    '$2 == 640 && $3 > 480 && $4 == pid && $5 == "-" { print $1, $3 - 480; exit }')
  [ -n "$found" ] || return 1
  # The 640x480 frame stands under the menu bar.
  read -r mainWindow frameTop <<<"$found"
}
WaitFor "a window \"$title\" with a 640x480 frame" MainWindow
Pass "(2) main window \"$title\", its 640x480 frame under a menu bar of $frameTop: $mainWindow"

# ---- (2a) The sample's messages, played with keys and clicks ------------------------------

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
skyColours=$("$grab" --pixel "$sky" "${windowPoints[@]}") || Fail "cannot read $sky"

# Each line "r g b" of $1 within 2 per channel of the same line of $2.
ColoursNear() {
  [ "$(wc -l <<<"$1")" = "$(wc -l <<<"$2")" ] || return 1
  paste -d ' ' <(echo "$1") <(echo "$2") | awk '
    { for (i = 1; i <= 3; i++) { d = $i - $(i + 3); if (d > 2 || d < -2) far = 1 } }
    END { exit far }'
}
# How many pixels of each colour named in "$@" the message window of $shot has, one a line.
CountIn() {
  local name rgb first=() others=()
  for name in "$@"; do
    read -ra rgb <<<"${colour[$name]}"
    if [ ${#first[@]} = 0 ]; then first=("${rgb[@]}"); else others+=("${rgb[@]}"); fi
  done
  "$grab" --count "$shot" "${first[@]}" "${messageWindow[@]}" "${others[@]}" \
    2>>"$tmp/grab.log"
}
WindowPixels() { "$grab" --pixel "$shot" "${windowPoints[@]}" 2>>"$tmp/grab.log"; }
# Grabs the main window into $shot; succeeds when each triple "colour test number" holds for
# the colour's pixels in the message window, as in: Shows pink -ge 200 cyan -eq 0.
Shows() {
  local names=() counts i
  "$grab" "$mainWindow" "$shot" >/dev/null 2>>"$tmp/grab.log" || return 1
  for ((i = 1; i <= $#; i += 3)); do names+=("${!i}"); done
  mapfile -t counts < <(CountIn "${names[@]}")
  lastShown="$shot, pixels ${names[*]}: ${counts[*]}"
  [ ${#counts[@]} = ${#names[@]} ] || return 1
  for ((i = 0; i < ${#names[@]}; i++)); do
    test "${counts[i]}" "${@:3*i+2:1}" "${@:3*i+3:1}" || return 1
  done
}
Player() { xdotool "$@" 2>>"$tmp/xdotool.log" || Fail "xdotool $* failed"; }

# A start played from its first message to the choice, each step waited for on the screen:
# at the first page's click wait Z brings the text after it, at its page wait a click turns
# the page; at the next page wait Left fades the window out until the sky behind it shows,
# and the middle button fades it back in as it was; Enter turns the page to the seen
# section, held Right skips its three waits to the IN_KEY loop's prompt, and Space ends the
# loop, which opens the choice. $2, a key held since the start, is let go at the first page.
# The second page's pink pixels are left in $pinkCount: its text says whether the player cut
# the sky's transition short.
PlayToChoice() {
  local run=$1 shown
  shot=$shots/engine_message.png
  WaitFor "$run: the first page at its click wait" Shows white -ge 200 gold -ge 20 cyan -eq 0
  Player windowfocus --sync "$mainWindow"
  [ -z "${2:-}" ] || Player keyup "$2"
  Player key z
  shot=$shots/engine_key_advanced.png
  WaitFor "$run: Z passes the click wait, the cyan text up to the page wait" \
    Shows cyan -ge 200 paper -ge 20
  Player mousemove --window "$mainWindow" 320 $((400 + frameTop)) click 1
  shot=$shots/engine_page_turned.png
  WaitFor "$run: a click turns the page to the pink text and its page wait" \
    Shows pink -ge 200 paper -ge 20 white -eq 0 cyan -eq 0
  pinkCount=$(CountIn pink) || Fail "cannot count the pink text in $shot"
  shown=$(WindowPixels) || Fail "cannot read $shot"
  ! ColoursNear "$shown" "$skyColours" || Fail "$run: the message window is not in $shot"
  Pass "(2a) $run: Z passed a click wait, a click a page wait; pictures in $shots"
  Player key Left
  shot=$shots/engine_window_hidden.png
  WindowHidden() { Shows pink -eq 0 && ColoursNear "$(WindowPixels)" "$skyColours"; }
  WaitFor "$run: Left fades the message window out to the sky" WindowHidden
  Player click 2
  shot=$shots/engine_window_back.png
  WindowBack() { Shows pink -eq "$pinkCount" && ColoursNear "$(WindowPixels)" "$shown"; }
  WaitFor "$run: the middle button brings the window and its text back" WindowBack
  Pass "(2a) $run: Left hid the message window, the sky showed; the middle button showed it" \
    "again as it was"
  Player key Return
  shot=$shots/engine_seen_section.png
  WaitFor "$run: Enter turns the page to the seen section's first click wait" \
    Shows pink -eq 0 yellow -ge 200 gold -ge 20
  Player keydown Right
  shot=$shots/engine_in_key_prompt.png
  WaitFor "$run: held Right skips the seen section's waits to the IN_KEY prompt" \
    Shows yellow -eq 0 white -ge 100
  Player keyup Right
  [ "$run" != "the first start" ] || HearMidi
  Player key space
  Pass "(2a) $run: Enter turned the page, held Right skipped the seen section, Space ends the" \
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
  Pass "(2a) the MIDI round sounds through 1.5 s of the IN_KEY prompt, where no wave plays"
}
PlayToChoice "the first start"
firstPinkCount=$pinkCount

# The choice box's captions, in the choice colour at full coverage (255, 255, 80 blended to
# 254, 254, 79), then the second entry's digit and Enter, typed into the focused window.
AnswerChoice() {
  local shot=$shots/engine_choice.png
  ChoiceShown() {
    local count
    "$grab" "$mainWindow" "$shot" >/dev/null 2>>"$tmp/grab.log" || return 1
    count=$("$grab" --count "$shot" 254 254 79 180 200 460 292 2>>"$tmp/grab.log") || return 1
    [ "$count" -ge 100 ]
  }
  WaitFor "$1: the choice box's captions" ChoiceShown
  xdotool windowfocus --sync "$mainWindow" 2>>"$tmp/xdotool.log" || Fail "cannot focus $mainWindow"
  xdotool type --delay 50 2 && xdotool key Return 2>>"$tmp/xdotool.log" ||
    Fail "cannot type into $mainWindow"
}
AnswerChoice "the first start"
Pass "(2) the sample's choice answered with the second entry's digit and Enter"

# ---- (2b) The save dialog of the sample's SAVE: a new save, then Esc ------------------------

# The dialog's caption holds the save folder's path: it is known by its fixed size.
SaveDialog() {
  saveDialog=$(Windows "" | awk -v pid="$enginePid" '$2 == 520 && $3 == 360 && $4 == pid {
    print $1; exit }')
  [ -n "$saveDialog" ]
}
WaitFor "the 520x360 save dialog of the sample's SAVE" SaveDialog
shownDialog=$saveDialog
"$grab" --key "$saveDialog" Insert 2>>"$tmp/grab.log" || Fail "cannot press Insert in $saveDialog"

EndBox() {
  endBox=$(Windows "$title" | awk -v pid="$enginePid" -v main="$mainWindow" \
    '$4 == pid && $5 == main { print $1; exit }')
  [ -n "$endBox" ]
}
WaitFor "the new save's notice over the main window" EndBox
"$grab" --close "$endBox" 2>>"$tmp/grab.log" || Fail "cannot close the notice $endBox"
NoticeGone() { ! Windows "" | awk -v id="$endBox" '$1 == id { found = 1 } END { exit !found }'; }
WaitFor "the notice $endBox closes" NoticeGone
"$grab" --key "$shownDialog" Escape 2>>"$tmp/grab.log" || Fail "cannot press Esc in $shownDialog"
SaveDialogGone() { ! SaveDialog; }
WaitFor "the save dialog closes on Esc after a save, asking nothing" SaveDialogGone
Pass "(2b) the save dialog $shownDialog made a new save on Insert and closed on Esc"

WaitFor "a box \"$title\" over the main window (the err_no box)" EndBox
Pass "(3) box \"$title\" over the main window (the err_no box): $endBox"

# The scenario stopped the MIDI round before END: the output falls to the synthesiser's
# reverberation dying away, under a third of the round's quietest quarter second, and the
# device rests, however long the box waits.
Rests() {
  local size
  size=$(AudioBytes)
  sleep 0.5
  [ "$(AudioBytes)" = "$size" ]
}
WaitFor "the sound device rests while the END box waits" Rests
audioEnd=$(AudioBytes)
peak=$(AudioPeak $((audioEnd - 2 * 4096)) "$audioEnd")
[ "$peak" -lt 300 ] || Fail "the output before the device rested still sounds: peak $peak"
Pass "(3) after @BGM_MIDI_STOP the output fell silent (peak $peak) and the device rested"

# The sample's scenario ran through both its scripts (the second one scrambled) before END:
# game.ini holds the string flags it saved (flag 4 the scene the choice picked) and the save's
# entries, in CP932. The comment is the date and time of the save, then the one SAVE gave: its date, " : 続きから".
save=$tmp/game/murek/save
readonly dated='▼[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{1,2}:[0-9]{2}:[0-9]{2} : '
ini=$(iconv -f CP932 -t UTF-8 "$save/game.ini" 2>/dev/null) || Fail "no save/game.ini in CP932"
commentLine=$(grep -E "^001=\"$dated$dated続きから\""$'\r$' <<<"$ini") ||
  Fail "save/game.ini holds no dated COMMENT entry 001 for the save"
commentLine=${commentLine%$'\r'}
expectedIni=$(printf '%s\r\n' '[STRFLAG]' '1="五回まわりました"' '4="左の道"' '5="二回目"' \
  '2="はじめましてです"' \
  '[COMMENT]' "$commentLine" '[MENU]' 'LIST=001' 'ENTER=0' 'KAKUNIN=1')
[ "$ini" = "$expectedIni" ] ||
  Fail "save/game.ini does not hold just the sample's STRFLAG entries and the save's entries"
Pass "(3) the scenario wrote its STRFLAG entries and the save its COMMENT and MENU entries"

# The slot: the resume point of SAVE, its dated comment, the snapshot of SAVE_POINT (flag 1 at
# 5 after the loop, no string flag set yet).
comment=${commentLine#001=\"▼* * : }
comment=${comment%\"}
SaveRecord START '#RESUME' "$comment" 5 >"$tmp/expected.sav"
cmp -s "$tmp/expected.sav" "$save/001.sav" ||
  Fail "save/001.sav is not the record of the sample's SAVE ($(wc -c <"$save/001.sav") bytes)"
Pass "(3) save/001.sav holds the resume point, the comment \"$comment\" and the snapshot"

# ---- (4) The last background around the box ------------------------------------------------

shot=$shots/engine_main_window.png
rm -f "$shot"
# The choice's second entry (the left road) brings the room; the scenes before it end on
# the flip-book. Off the box: the room's wall, the window's glass and frame, the floor.
points=(120 100 420 100 470 120 100 420)
background=$gameSource/murek/bg_room.bmp
wantedColours=$("$grab" --pixel "$background" "${points[@]}") || Fail "cannot read $background"
# Colours all different, so that no plain frame can pass for the background.
[ "$(sort -u <<<"$wantedColours" | wc -l)" = $((${#points[@]} / 2)) ] ||
  Fail "$background is not the sample's room: $(echo "$wantedColours" | tr '\n' ' ')"
# The box over the middle also shows that the grab is the screen, not the picture alone.
middle=(320 200)
backgroundMiddle=$("$grab" --pixel "$background" "${middle[@]}") || Fail "cannot read $background"

BackgroundShown() {
  local size pixels
  size=$("$grab" "$mainWindow" "$shot" 2>>"$tmp/grab.log") || return 1
  [ "$size" = 640x480 ] || Fail "the grab of the main window is $size, want 640x480"
  pixels=$("$grab" --pixel "$shot" "${points[@]}" 2>>"$tmp/grab.log") || return 1
  if ! ColoursNear "$pixels" "$wantedColours"; then
    echo "have $(echo "$pixels" | tr '\n' ' '), want $(echo "$wantedColours" | tr '\n' ' ')" \
      >"$tmp/background.log"
    return 1
  fi
  pixels=$("$grab" --pixel "$shot" "${middle[@]}" 2>>"$tmp/grab.log") || return 1
  ! ColoursNear "$pixels" "$backgroundMiddle"
}
WaitFor "the room's colours at (120,100) (420,100) (470,120) (100,420) around the box" BackgroundShown
Pass "(4) the room the choice picked, shown by its transition, at (120,100) (420,100)" \
  "(470,120) (100,420), box at (320,200); picture in $shot"

# ---- (5) A second start only says so -------------------------------------------------------

StartEngine second
secondPid=$lastPid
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
mainWindows=$(Windows "$title" | awk '$2 == 640 && $3 > 480 && $5 == "-" { print $1 "/" $4 }')
[ "$mainWindows" = "$mainWindow/$enginePid" ] ||
  Fail "want only the first engine's main window, have: $(echo "$mainWindows" | tr '\n' ' ')"
Alive "$enginePid" || Fail "the first engine died when the second started"
Pass "(5) second start shows \"$singleInstanceTitle\" ($secondBox), no main window of its own;" \
  "the first still runs"

StopGroup "$secondPid"
! Alive "$secondPid" || Fail "the second engine does not end"

# ---- (6) Closed by the player, the engine leaves the player's files ------------------------

BoxGone() {
  ! Windows "$title" | awk -v pid="$enginePid" '$4 == pid && $5 != "-" { found = 1 }
    END { exit !found }'
}
Gone() { ! Alive "$1"; }
# As the player does: OK on the END box, then the main window's close button. The engine
# writes the player's files as it ends, and must end by itself and well.
CloseEngine() {
  local pid=$enginePid status=0
  "$grab" --close "$endBox" 2>>"$tmp/grab.log" || Fail "cannot close the box $endBox"
  WaitFor "the box $endBox closes" BoxGone
  "$grab" --close "$mainWindow" 2>>"$tmp/grab.log" || Fail "cannot close the main window"
  # Its end is awaited now, no longer a failure.
  enginePid=""
  WaitFor "the engine ends once its window is closed" Gone "$pid"
  wait "$pid" || status=$?
  stopped[$pid]=1
  [ "$status" = 0 ] || Fail "the engine ended with status $status"
}
Bytes() { od -An -tx1 "$@"; }
# The bytes of UTF-8 text read from the input, in CP932.
Cp932Bytes() { iconv -f UTF-8 -t CP932 | Bytes; }

CloseEngine
# @MAKE_URL writes its shortcut into the game folder's url/.
shortcut=$tmp/game/murek/url/home.url
playerFiles=("$save/game.ini" "$save/screen.ini" "$save/mesflag.mfg" "$save/usermemo.txt"
  "$shortcut")
for file in "${playerFiles[@]}"; do
  [ -s "$file" ] || Fail "no ${file#"$tmp/game/"} once the engine ended"
done
readonly memoLine='サンプルを始めました'
[ "$(Bytes "$save/usermemo.txt")" = "$(printf '%s' "$memoLine" | Cp932Bytes)" ] ||
  Fail "save/usermemo.txt does not hold just the line of the sample's @MEMO"
# Runs of set and clear flags, 16 bits each: flag 1 set, the 9999 others clear.
[ "$(Bytes "$save/mesflag.mfg")" = "$(printf '\x01\x00\x0f\x27' | Bytes)" ] ||
  Fail "save/mesflag.mfg does not mark the sample's PELOR section (flag 1) seen"
wantedShortcut=$(printf '[InternetShortcut]\r\nURL=http://example.com/\r\n' | Bytes)
[ "$(Bytes "$shortcut")" = "$wantedShortcut" ] ||
  Fail "url/home.url is not the shortcut of the sample's @MAKE_URL"
ini=$(iconv -f CP932 -t UTF-8 "$save/game.ini") || Fail "save/game.ini is not CP932"
for line in '[STRFLAG]' '1="五回まわりました"' '4="左の道"' '2="はじめましてです"' '[SYSTEM]' \
  'MITAFAST=0'; do
  grep -qxF "$line"$'\r' <<<"$ini" || Fail "save/game.ini lacks the line $line"
done
grep -qxF 'SCREEN=0'$'\r' "$save/screen.ini" || Fail "save/screen.ini does not say SCREEN=0"
Pass "(6) the engine ended when closed; it left save/game.ini (flags and options)," \
  "save/screen.ini, save/mesflag.mfg (section 1 seen), save/usermemo.txt (the @MEMO line)" \
  "and url/home.url"

# ---- (7) A restart keeps them --------------------------------------------------------------

mkdir "$tmp/first"
cp -p "${playerFiles[@]}" "$tmp/first/"
StartEngine restart
enginePid=$lastPid
WaitFor "the restart's window \"$title\" with a 640x480 frame" MainWindow
# Z held from the start is the first press the sky's transition polls for, with the flag of
# SLIDE_KEY_CHK: it cuts the transition short and the page after it says so, in fewer words.
Player windowfocus --sync "$mainWindow"
Player keydown z
PlayToChoice "the restart" z
[ "$pinkCount" -lt "$firstPinkCount" ] ||
  Fail "the restart's second page does not say that Z cut the transition short" \
    "($pinkCount pink pixels, the first start's $firstPinkCount)"
Pass "(7) Z held cut the sky's transition short: the page after it says so"
AnswerChoice "the restart"
WaitFor "the restart's err_no box" EndBox
CloseEngine
for file in "$save/screen.ini" "$save/mesflag.mfg" "$shortcut"; do
  cmp -s "$tmp/first/${file##*/}" "$file" || Fail "the restart changed ${file#"$tmp/game/"}"
done
# The scenario's STR_LOAD read flag 2 back from the first run and added "です" once more;
# nothing else in game.ini changes.
wantedIni=$(iconv -f CP932 -t UTF-8 "$tmp/first/game.ini" |
  sed 's/^2="はじめましてです"/2="はじめましてですです"/')
[ "$(iconv -f CP932 -t UTF-8 "$save/game.ini")" = "$wantedIni" ] ||
  Fail "save/game.ini after the restart is not the first run's with flag 2 grown by \"です\""
# The restart's @MEMO adds its line once more below the one the first run left.
[ "$(Bytes "$save/usermemo.txt")" = "$(printf '%s\r\n%s' "$memoLine" "$memoLine" | Cp932Bytes)" ] ||
  Fail "save/usermemo.txt after the restart is not the first run's memo and the line once more"
Pass "(7) the restart played to END: screen.ini, mesflag.mfg, home.url kept byte for byte;" \
  "game.ini kept, its flag 2 read back and grown; the memo kept its line and gained it again"

# ---- (8) Asked to end by a signal, the engine leaves them as well ----------------------------

# As the end of a desktop session does: SIGTERM while the END box is open. Only an engine that
# ends well writes screen.ini, so it starts without one.
cp -p "${playerFiles[@]}" "$tmp/first/"
rm "$save/screen.ini"
StartEngine signalled
enginePid=$lastPid
WaitFor "the third start's window \"$title\" with a 640x480 frame" MainWindow
PlayToChoice "the third start"
[ "$pinkCount" = "$firstPinkCount" ] ||
  Fail "the third start's second page is not the first start's: $pinkCount pink pixels," \
    "want $firstPinkCount"
AnswerChoice "the third start"
WaitFor "the third start's err_no box" EndBox
pid=$enginePid
enginePid=""
kill -TERM "$pid"
WaitFor "the engine ends on SIGTERM" Gone "$pid"
status=0
wait "$pid" || status=$?
stopped[$pid]=1
[ "$status" = 0 ] || Fail "on SIGTERM the engine ended with status $status"
cmp -s "$tmp/first/mesflag.mfg" "$save/mesflag.mfg" || Fail "SIGTERM changed save/mesflag.mfg"
wantedIni=$(iconv -f CP932 -t UTF-8 "$tmp/first/game.ini" |
  sed 's/^2="はじめましてですです"/2="はじめましてですですです"/')
[ "$(iconv -f CP932 -t UTF-8 "$save/game.ini")" = "$wantedIni" ] ||
  Fail "save/game.ini after SIGTERM is not the restart's with flag 2 grown by \"です\""
[ "$(Bytes "$save/usermemo.txt")" = \
  "$(printf '%s\r\n%s\r\n%s' "$memoLine" "$memoLine" "$memoLine" | Cp932Bytes)" ] ||
  Fail "save/usermemo.txt after SIGTERM lacks the third run's @MEMO line"
cmp -s "$tmp/first/screen.ini" "$save/screen.ini" || Fail "no save/screen.ini as before after SIGTERM"
Pass "(8) SIGTERM with the END box open: the engine ended with status 0, writing screen.ini" \
  "anew, the memo (its line a third time), game.ini (flag 2 grown again), mesflag.mfg"

# ---- (9) Under a window manager: the memo, the pop-up, full screen, load, title, a signal ---

# Placement and focus are a window manager's: openbox from here on, as a desktop has one.
command -v openbox >/dev/null || Fail "openbox is not installed (see scripts/install-deps.sh)"
(exec setsid openbox --sm-disable >"$tmp/openbox.log" 2>&1) &
started+=($!)
WindowManagerUp() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
WaitFor "openbox manages the display" WindowManagerUp
# The seen flags cannot be read, so they cannot be written at the end either: the engine says
# so. (A read-only save folder would do as well, but not for root, who writes anyway.)
rm "$save/mesflag.mfg"
mkfifo "$save/mesflag.mfg"
StartEngine menus
enginePid=$lastPid
WaitFor "the fourth start's window \"$title\" under openbox" MainWindow
shot=$shots/engine_wm_first_page.png
WaitFor "the fourth start: the first page at its click wait" Shows white -ge 200 gold -ge 20

# Pure white, which neither the pictures nor the text use, is the memo box's and the pop-up's.
WhiteIn() { "$grab" --count "$shot" 255 255 255 "$@" 2>>"$tmp/grab.log"; }
Grabbed() { "$grab" "$mainWindow" "$shot" >/dev/null 2>>"$tmp/grab.log"; }
MemoShown() { Grabbed && [ "$(WhiteIn 330 370 540 445)" -ge 5000 ]; }
MemoHidden() { Grabbed && [ "$(WhiteIn 330 370 540 445)" -lt 100 ]; }
Player windowfocus --sync "$mainWindow"
Player key ctrl+s
shot=$shots/engine_memo_open.png
WaitFor "Ctrl+S opens the memo" MemoShown
Player key ctrl+s
shot=$shots/engine_memo_closed.png
WaitFor "Ctrl+S again closes it" MemoHidden
# The keys after it are the game's, not the hidden memo's.
Player type --delay 50 abc
Player key z
shot=$shots/engine_wm_key_advanced.png
WaitFor "Z after the closed memo passes the click wait" Shows cyan -ge 200 paper -ge 20
Player key Escape
PopupShown() { Grabbed && [ "$(WhiteIn 230 130 490 300)" -ge 20000 ]; }
shot=$shots/engine_popup.png
WaitFor "Escape after the closed memo opens the pop-up menu" PopupShown
Player key Escape
PopupGone() { Grabbed && [ "$(WhiteIn 230 130 490 300)" -lt 100 ]; }
WaitFor "Escape closes the pop-up menu" PopupGone
Pass "(9) the memo opened and closed with Ctrl+S; Z then passed the wait and Escape opened the" \
  "pop-up; pictures in $shots"

# Where the window manager put the window, and the height of its title bar. (Its other edges
# may take a resize handle once full screen lifted the fixed size, which is openbox's choice.)
Placement() {
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left [XY]:|Width:|Height:/ { printf "%s ", $NF }'
  xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | awk -F '[=,]' '{ printf "bar %d", $4 }'
}
placed=$(Placement "$mainWindow")
FullScreen() {
  fullScreen=$(Windows "$title" | awk -v pid="$enginePid" \
    '$2 == 1024 && $3 == 768 && $4 == pid { print $1; exit }')
  [ -n "$fullScreen" ]
}
WindowBackInPlace() {
  MainWindow || return 1
  lastShown="the window $mainWindow at $(Placement "$mainWindow")"
  [ "$(Placement "$mainWindow")" = "$placed" ]
}
for round in 1 2 3; do
  # Each switch makes the window anew; the key goes to it once it has the focus.
  Player windowfocus --sync "$mainWindow"
  Player key alt+Return
  WaitFor "Alt+Enter, round $round: full screen" FullScreen
  Player windowfocus --sync "$fullScreen"
  Player key alt+Return
  WaitFor "Alt+Enter again, round $round: the window where it was ($placed)" WindowBackInPlace
done
Pass "(9) three round trips to full screen and back left the window and its frame at $placed"

# The load dialog's list starts on the slot the save step wrote; Enter loads it (and, with
# 決定で最終確認する ticked, a second Enter on 決定 confirms).
Player windowfocus --sync "$mainWindow"
Player key ctrl+l
LoadDialog() {
  loadDialog=$(Windows "" | awk -v pid="$enginePid" -v main="$mainWindow" \
    '$4 == pid && $1 != main && $2 >= 400 { print $1; exit }')
  [ -n "$loadDialog" ]
}
WaitFor "Ctrl+L opens the load dialog" LoadDialog
"$grab" --key "$loadDialog" Return 2>>"$tmp/grab.log" || Fail "cannot press Enter in the dialog"
sleep 1
if LoadDialog; then
  "$grab" --key "$loadDialog" Return 2>>"$tmp/grab.log" || Fail "cannot press Enter on 決定"
fi
# #RESUME runs straight into the second script's END.
WaitFor "the resumed game's err_no box" EndBox
"$grab" --close "$endBox" 2>>"$tmp/grab.log" || Fail "cannot close the box $endBox"
WaitFor "the box $endBox closes" BoxGone
grep -qF "$(printf '%s' '4="続きから再開しました"' | iconv -f UTF-8 -t CP932)" "$save/game.ini" ||
  Fail "save/game.ini lacks flag 4 of the resumed scene"
# The load wrote the memo: as it was, with this start's @MEMO line and none of the keys.
[ "$(Bytes "$save/usermemo.txt")" = \
  "$(printf '%s\r\n%s\r\n%s\r\n%s' "$memoLine" "$memoLine" "$memoLine" "$memoLine" | Cp932Bytes)" ] ||
  Fail "save/usermemo.txt after the load is not the memo before and this start's @MEMO line"
Pass "(9) Ctrl+L loaded slot 001 and the game resumed at #RESUME; the memo holds none of the keys"

Player windowfocus --sync "$mainWindow"
Player key ctrl+t
WaitFor "Ctrl+T asks before returning to the title" EndBox
# Yes is the box's default button.
"$grab" --key "$endBox" Return 2>>"$tmp/grab.log" || Fail "cannot answer Yes in $endBox"
titlePoints=(20 20 320 40 620 300 40 300)
titleColours=$("$grab" --pixel "$gameSource/system/title.bmp" "${titlePoints[@]}") ||
  Fail "cannot read the title picture"
TitleShown() {
  Grabbed && ColoursNear "$("$grab" --pixel "$shot" "${titlePoints[@]}" 2>>"$tmp/grab.log")" \
    "$titleColours"
}
shot=$shots/engine_title_again.png
WaitFor "Yes brings the title picture back" TitleShown
Pass "(9) Ctrl+T and Yes brought the title picture back"

# A signal while a file cannot be written: nobody is asked, the engine ends at once and well.
pid=$enginePid
enginePid=""
sent=$EPOCHREALTIME
kill -TERM "$pid"
WaitFor "the engine ends on SIGTERM" Gone "$pid"
took=$(awk -v a="$sent" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')
status=0
wait "$pid" || status=$?
stopped[$pid]=1
[ "$status" = 0 ] || Fail "on SIGTERM the engine ended with status $status"
# A second is the goal; a sanitized build on a loaded machine is given more.
awk -v t="$took" 'BEGIN { exit !(t <= 5) }' || Fail "the engine took $took s to end on SIGTERM"
grep -qF '次のファイルを保存できませんでした.' "$tmp/menus.log" ||
  Fail "the engine did not say on stderr which files it could not save"
grep -qF "mesflag.mfg" "$tmp/menus.log" || Fail "the warning does not name mesflag.mfg"
Pass "(9) SIGTERM with mesflag.mfg unwritable: status 0 after $took s, the warning on stderr"

if grep -lE 'ERROR: AddressSanitizer|runtime error:' "$tmp"/*.log; then
  Fail "a sanitizer reported an error"
fi
Pass "every engine ended, no sanitizer report"
