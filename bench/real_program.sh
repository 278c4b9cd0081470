#!/usr/bin/env bash
# Measures the real engine on a private Xvfb display against a bare Qt window and, when it is
# installed (Debian's onscripter; no part of the build), ONScripter showing one picture,
# each started the same way, in turns: start-up to the mapped window and to the first picture
# on screen (for the engine, which must be the sample's title; the font sheet present),
# medians of RUNS, on the machine as it is and under a load of busy loops on every core; then
# the engine waiting for 20 s inside the sample's @WAIT2 (ticks due, nothing to do, nothing
# sounding): its CPU share and each thread's wake-ups, beside the bare window waking as often.
# Sound goes to SDL's dummy driver, which runs an audio thread as a real device does.
# usage: real_program.sh BUILD_DIR [RUNS]   (BUILD_DIR a Release build with the benchmarks)
set -euo pipefail

build=$(cd "${1:?usage: real_program.sh BUILD_DIR [RUNS]}" && pwd)
runs=${2:-15}
idleSeconds=20
mapped=$build/bench/window_mapped
bare=$build/bench/bare_window
for file in "$build/game/murek.bin" "$mapped" "$bare"; do
  [ -e "$file" ] || { echo "missing $file: build the sample_game, window_mapped and bare_window targets" >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 2; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/murek-bench.XXXXXX")
xvfbPid=""
loadPids=()
StopLoad() {
  local pid
  for pid in "${loadPids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${loadPids[@]}"; do wait "$pid" 2>/dev/null || true; done
  loadPids=()
}
Cleanup() {
  StopLoad
  [ -z "${enginePid:-}" ] || kill -KILL -- "-$enginePid" 2>/dev/null || true
  [ -z "$xvfbPid" ] || kill "$xvfbPid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap Cleanup EXIT
trap 'exit 130' INT TERM HUP

mkdir -m 700 "$tmp/runtime"
cp -R "$build/game" "$tmp/game"
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1024x768x24 3>"$tmp/display" \
  >"$tmp/xvfb.log" 2>&1 &
xvfbPid=$!
for ((i = 0; i < 100; i++)); do
  grep -qE '^[0-9]+$' "$tmp/display" && break
  sleep 0.1
done
export DISPLAY=":$(cat "$tmp/display")" XDG_RUNTIME_DIR=$tmp/runtime QT_QPA_PLATFORM=xcb
export SDL_AUDIODRIVER=dummy
unset WAYLAND_DISPLAY

# A first start makes the font sheet; the measured ones find it in place. The font maker's
# window comes first there, and the engine's title only after it: a long wait.
if [ ! -e "$tmp/game/font/font.bmp" ]; then
  (cd "$tmp/game" && "$mapped" --picture --limit 120 ./murek.bin >/dev/null)
  [ -s "$tmp/game/font/font.bmp" ] || { echo "the engine made no font sheet" >&2; exit 1; }
fi

# ONScripter in a folder of its own: a script that shows the sample's title and waits, and a
# TrueType font, which it needs to start.
onscripter=$(command -v onscripter || command -v /usr/games/onscripter || true)
if [ -n "$onscripter" ]; then
  font=$(fc-match -f '%{file}' 'sans:fontformat=TrueType' 2>/dev/null || true)
  if [[ "$font" == *.ttf ]]; then
    mkdir "$tmp/ons"
    cp "$tmp/game/system/title.bmp" "$tmp/ons/title.bmp"
    cp "$font" "$tmp/ons/default.ttf"
    printf '*define\r\ngame\r\n*start\r\nbg "title.bmp",1\r\nclick\r\nend\r\n' >"$tmp/ons/0.txt"
  else
    echo "ONScripter left out: no TrueType font found" >&2
    onscripter=""
  fi
fi

Median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The median of field $1 of the lines in file $2.
MedianOf() { cut -d' ' -f"$1" "$2" | Median; }

# One start of each in turn, so all see the same machine. A start that fails (no window or
# no picture in the limit, or not the title first) stops the measure.
StartUp() { # label
  local i
  : >"$tmp/engine.times"
  : >"$tmp/bare.times"
  : >"$tmp/ons.times"
  for ((i = 0; i < runs; i++)); do
    (cd "$tmp/game" && "$mapped" --expect system/title.bmp --limit 30 ./murek.bin) \
      >>"$tmp/engine.times"
    (cd "$tmp/game" && "$mapped" --limit 30 "$bare") >>"$tmp/bare.times"
    if [ -n "$onscripter" ]; then
      (cd "$tmp/ons" && "$mapped" --picture --limit 30 "$onscripter") 2>/dev/null >>"$tmp/ons.times"
    fi
  done
  local mappedMs pictureMs bareMs
  mappedMs=$(MedianOf 1 "$tmp/engine.times")
  pictureMs=$(MedianOf 2 "$tmp/engine.times")
  bareMs=$(MedianOf 1 "$tmp/bare.times")
  printf '%s (load average %s), medians of %d:\n' "start-up, $1" "$(cut -d' ' -f1 /proc/loadavg)" "$runs"
  printf '  engine       mapped %7.1f ms  title on screen %7.1f ms\n' "$mappedMs" "$pictureMs"
  printf '  bare window  mapped %7.1f ms\n' "$bareMs"
  printf '  engine title / bare window mapped: %.2f\n' \
    "$(awk -v a="$pictureMs" -v b="$bareMs" 'BEGIN { print a / b }')"
  if [ -n "$onscripter" ]; then
    local onsMappedMs onsPictureMs
    onsMappedMs=$(MedianOf 1 "$tmp/ons.times")
    onsPictureMs=$(MedianOf 2 "$tmp/ons.times")
    printf '  ONScripter   mapped %7.1f ms  picture on screen %7.1f ms\n' "$onsMappedMs" "$onsPictureMs"
    printf '  engine title / ONScripter picture: %.2f\n' \
      "$(awk -v a="$pictureMs" -v b="$onsPictureMs" 'BEGIN { print a / b }')"
  fi
}

StartUp "machine as it is"

# Busy loops on every core, bounded in time should this script be killed outright.
for ((i = 0; i < $(nproc); i++)); do
  timeout 300 sh -c 'while :; do :; done' &
  loadPids+=($!)
done
sleep 5
StartUp "busy loops on all cores"
StopLoad

# Each thread as "tid name voluntary-switches", and the process's CPU ticks.
Threads() {
  local task
  for task in /proc/"$1"/task/*; do
    printf '%s %s %s\n' "${task##*/}" "$(tr ' ' _ <"$task/comm")" \
      "$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status")"
  done
}
CpuTicks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }

# The sample's wait of half a second, made a minute long.
sed -i 's/^@WAIT2 500 /@WAIT2 60000 /' "$tmp/game/murek/talk.zdr"
grep -q '^@WAIT2 60000 ' "$tmp/game/murek/talk.zdr" || { echo "no @WAIT2 in talk.zdr" >&2; exit 1; }
# Waits 20 s beside the running program "$@" and prints its CPU share and each thread's
# wake-ups.
Waiting() { # label program [argument]...
  local label=$1
  shift
  read -r _ enginePid < <(cd "$tmp/game" && "$mapped" --keep --limit 30 "$@")
  [ -n "$enginePid" ] || { echo "$label: no window" >&2; exit 1; }
  sleep 3
  Threads "$enginePid" >"$tmp/before"
  local ticksBefore ticksAfter
  ticksBefore=$(CpuTicks "$enginePid")
  sleep "$idleSeconds"
  Threads "$enginePid" >"$tmp/after"
  ticksAfter=$(CpuTicks "$enginePid")
  kill -KILL -- "-$enginePid"
  enginePid=""
  awk -v t="$(getconf CLK_TCK)" -v s="$idleSeconds" -v a="$ticksBefore" -v b="$ticksAfter" \
    -v label="$label" -v load="$(cut -d' ' -f1 /proc/loadavg)" \
    'BEGIN { printf "%s, %d s: CPU %.2f %% of one core  (load average %s)\n", label, s, (b - a) / t / s * 100, load }'
  join <(sort "$tmp/before") <(sort "$tmp/after") | awk -v s="$idleSeconds" '
    $5 > $3 { printf "  thread %-16s %7.1f wake-ups/s\n", $2, ($5 - $3) / s }'
}
Waiting "engine waiting in @WAIT2" ./murek.bin
Waiting "bare window ticking every 17 ms" "$bare" --ticks
