#!/usr/bin/env bash
# Measures the real engine on a private Xvfb display against a bare Qt window started the
# same way: start-up to the mapped 640x480 window (the font sheet present), median of RUNS,
# on the machine as it is and under a load of busy loops on every core; then the engine
# waiting for 20 s inside the sample's @WAIT2 (ticks due, nothing to do, nothing sounding):
# its CPU share and each thread's wake-ups, beside the bare window waking as often. Sound
# goes to SDL's dummy driver, which runs an audio thread as a real device does.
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

# A first start makes the font sheet; the measured ones find it in place.
if [ ! -e "$tmp/game/font/font.bmp" ]; then
  (cd "$tmp/game" && "$mapped" ./murek.bin >/dev/null)
  [ -s "$tmp/game/font/font.bmp" ] || { echo "the engine made no font sheet" >&2; exit 1; }
fi

Median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Engine and bare window take turns, so both see the same machine.
StartUp() { # label
  local i engine=() window=()
  for ((i = 0; i < runs; i++)); do
    engine+=("$(cd "$tmp/game" && "$mapped" ./murek.bin | cut -d' ' -f1)")
    window+=("$(cd "$tmp/game" && "$mapped" "$bare" | cut -d' ' -f1)")
  done
  local engineMs windowMs
  engineMs=$(printf '%s\n' "${engine[@]}" | Median)
  windowMs=$(printf '%s\n' "${window[@]}" | Median)
  printf '%-26s engine %7.1f ms  bare window %7.1f ms  ratio %.2f  (load average %s)\n' \
    "start-up, $1:" "$engineMs" "$windowMs" "$(awk -v a="$engineMs" -v b="$windowMs" 'BEGIN { print a / b }')" \
    "$(cut -d' ' -f1 /proc/loadavg)"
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
  read -r _ enginePid < <(cd "$tmp/game" && "$mapped" --keep "$@")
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
