# shellcheck shell=bash
# The end-to-end tests' common part, sourced by each: the programs it started and their
# clean-up, a private Xvfb display, waits whose limits grow with the machine's load, every
# outside command bounded, a report of where a test stopped, and the windows on the display.
# A test begins with E2eBegin; enginePid, when set, is a program whose end fails a wait.
#
# E2E_TEST_SECONDS is the time ctest gives the test: shortly before it runs out, the test
# says where it is and ends itself. E2E_WAIT_SECONDS is the limit of one wait on an idle
# machine; on a busy one it is multiplied by the load per core.
testSeconds=${E2E_TEST_SECONDS:-600}
waitSeconds=${E2E_WAIT_SECONDS:-30}
# A grab, a key or a look at the windows that takes this long hangs.
readonly commandSeconds=60
# Time enough to report and to end every program started before ctest steps in.
readonly reportSeconds=30
cores=$(nproc)
readonly cores

started=() # process ids, each the leader of its own process group
declare -A stopped=()
tmp=""
shots=""
watchdogPid=""

Bounded() { timeout -k 5 "$commandSeconds" "$@"; }

# Running and not yet a zombie; the state is the field after the parenthesised name.
Alive() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ -n "$stat" ] && [ "${stat%% *}" != Z ]
}

# SIGTERM to the whole group (an engine's font maker too), SIGKILL when it lingers. A group
# once gone is never signalled again, as its number may have been handed out anew.
StopGroup() {
  local pid=$1 signal i
  [ -z "${stopped[$pid]:-}" ] || return 0
  for signal in TERM KILL; do
    kill -"$signal" -- "-$pid" 2>/dev/null || kill -"$signal" "$pid" 2>/dev/null || break
    for ((i = 0; i < 50; i++)); do
      Alive "$pid" || break 2
      sleep 0.1
    done
  done
  Alive "$pid" || stopped[$pid]=1
}

Cleanup() {
  local i
  [ -z "$watchdogPid" ] || kill "$watchdogPid" 2>/dev/null || true
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do StopGroup "${started[i]}"; done
  if [ -n "$tmp" ]; then rm -rf "$tmp"; fi
}
trap Cleanup EXIT
trap 'exit 130' INT TERM HUP

startTime=$EPOCHREALTIME
Elapsed() {
  local now=$EPOCHREALTIME
  awk -v a="$startTime" -v b="$now" 'BEGIN { printf "%.2f s", b - a }'
}

Pass() { echo "ok   [$(Elapsed)] $*"; }

# What the test is doing and what it last looked at, kept in files for the watchdog too.
Step() { printf '%s\n' "$1" >"$tmp/step"; }
Looked() { printf '%s\n' "$1" >"$tmp/shown"; }

# Where the test stopped: its step, what it last looked at, the end of each log; the logs
# are kept beside the pictures.
Report() {
  [ -s "$tmp/step" ] && echo "---- the step: $(cat "$tmp/step")"
  [ -s "$tmp/shown" ] && echo "---- the last picture looked at: $(cat "$tmp/shown")"
  local log
  for log in "$tmp"/*.log; do
    [ -s "$log" ] || continue
    echo "---- $(basename "$log")"
    tail -n 40 "$log"
    cp "$log" "$shots/"
  done
  echo "---- pictures and logs kept in $shots"
}

# Ends the test with what it waited for, what it last looked at and the logs in $tmp.
Fail() {
  echo "FAIL [$(Elapsed)] $*"
  Report
  exit 1
}

# How much slower than on an idle machine a step may be, in per cent: the load per core, when
# above one.
Slowness() {
  local load
  read -r load _ </proc/loadavg
  load=${load/./}
  slowness=$((10#$load / cores))
  [ "$slowness" -ge 100 ] || slowness=100
}
# The limit of a wait in seconds: $waitSeconds, as much longer as the machine is slower.
WaitLimit() {
  local slowness
  Slowness
  limit=$((waitSeconds * slowness / 100))
}

# Runs "$@" every 100 ms until it succeeds; fails when the limit passes or the engine dies.
WaitFor() {
  local what=$1 begun=$SECONDS limit
  shift
  Step "$what"
  Looked ""
  while ! "$@"; do
    if [ -n "${enginePid:-}" ] && ! Alive "$enginePid"; then
      Fail "$what: the engine exited"
    fi
    WaitLimit
    [ $((SECONDS - begun)) -lt "$limit" ] || Fail "$what: not within $limit s"
    sleep 0.1
  done
}

# Starts $2 in the folder $1 as the leader of its own process group, its output in
# $tmp/$3.log; sets lastPid.
Start() {
  (cd "$1" && exec setsid "$2" >"$tmp/$3.log" 2>&1) &
  lastPid=$!
  Started "$lastPid"
}
Started() {
  started+=("$1")
  echo "$1" >>"$tmp/groups"
}

# Shortly before ctest's time is up: the report, then the test's shell is asked to end. Should
# that shell be gone or killed outright, its traps never run: then this ends what it started.
StartWatchdog() {
  local main=$$ deadline=$((SECONDS + testSeconds - reportSeconds)) pid
  (
    set +e
    while kill -0 "$main" 2>/dev/null; do
      if [ $SECONDS -ge "$deadline" ]; then
        echo "FAIL [$(Elapsed)] ctest's $testSeconds s are nearly up"
        Report
        kill -TERM "$main" 2>/dev/null
        sleep $((reportSeconds / 2))
        break
      fi
      sleep 0.5
    done
    while read -r pid; do kill -KILL -- "-$pid" 2>/dev/null; done <"$tmp/groups"
    kill -KILL "$main" 2>/dev/null
    rm -rf "$tmp"
  ) </dev/null 2>/dev/null &
  watchdogPid=$!
}

# The test's start: $1 its name, $2 the folder that keeps its pictures, and its logs when it
# fails, in a subfolder named for it. Makes $tmp, with a private runtime folder.
E2eBegin() {
  shots=$2/$1
  rm -rf "$shots"
  mkdir -p "$shots"
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/murek-$1.XXXXXX")
  mkdir -p "$tmp/runtime"
  chmod 700 "$tmp/runtime"
  : >"$tmp/groups"
  StartWatchdog
  Step "set-up"
}

# Xvfb on a display of its own, "$@" added to its arguments, with a cookie of our own, so
# that no other client reaches it; the programs started afterwards use it.
StartXvfb() {
  local tool
  for tool in Xvfb xauth xwininfo xprop xdotool timeout; do
    command -v "$tool" >/dev/null || Fail "$tool is not installed (see scripts/install-deps.sh)"
  done
  # The server takes every cookie in its file, whatever display the entry names; the
  # client's entry is written once Xvfb has picked the display.
  local cookie
  cookie=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
  touch "$tmp/server.auth" "$tmp/client.auth"
  Bounded xauth -q -f "$tmp/server.auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
  setsid Xvfb -displayfd 3 -auth "$tmp/server.auth" -nolisten tcp -noreset "$@" \
    -screen 0 1024x768x24 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
  xvfbPid=$!
  Started "$xvfbPid"
  DisplayReady() {
    Alive "$xvfbPid" || Fail "Xvfb exited"
    grep -qE '^[0-9]+$' "$tmp/display"
  }
  WaitFor "Xvfb picks a display" DisplayReady
  display=":$(cat "$tmp/display")"
  Bounded xauth -q -f "$tmp/client.auth" add "$display" MIT-MAGIC-COOKIE-1 "$cookie"
  export DISPLAY=$display XAUTHORITY=$tmp/client.auth XDG_RUNTIME_DIR=$tmp/runtime
  export QT_QPA_PLATFORM=xcb
  # The programs are killed, not ended, so what they hold then is no leak.
  export ASAN_OPTIONS=detect_leaks=0
  unset WAYLAND_DISPLAY
  Pass "Xvfb on $display"
}

# The openbox window manager on the display, as a desktop has one: placement and focus are
# its.
StartOpenbox() {
  command -v openbox >/dev/null || Fail "openbox is not installed (see scripts/install-deps.sh)"
  (exec setsid openbox --sm-disable >"$tmp/openbox.log" 2>&1) &
  Started $!
  WindowManagerUp() {
    Bounded xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
  }
  WaitFor "openbox manages the display" WindowManagerUp
}

# SIGTERM to ./$2 in the folder $1 as it first opens a file, before it has loaded a library:
# a program that holds the signal from its first moment ends with status 0. Its output goes
# to $tmp/$3.log.
EndsOnSignalAtFirstOpen() {
  local probe=${E2E_SIGNAL_AT_FIRST_OPEN:-} status=0
  [ -x "$probe" ] || Fail "E2E_SIGNAL_AT_FIRST_OPEN names no signal_at_first_open tool"
  (cd "$1" && Bounded "$probe" 15 "./$2") >"$tmp/$3.log" 2>&1 || status=$?
  [ "$status" != 125 ] || Fail "$2 cannot be traced here: $(tail -n 1 "$tmp/$3.log")"
  [ "$status" = 0 ] || Fail "$2: SIGTERM as it first opened a file ended it with status $status"
}

# Each mapped top-level window titled $1 (any title for "") as "id width height pid owner",
# the owner being the window a box is transient for, or "-". Without a window manager the
# top-level windows are the root's children; with one, the children of its frames. Either way
# they are the named windows with a class, which Qt's children lack. Sizes may pass through
# Qt's defaults while a window is laid out, so only the owner tells a box from a main window.
Windows() {
  local wanted=$1 line id props pid owner
  local pattern='^ +(0x[0-9a-f]+) "(.*)": \(".*\)  ([0-9]+)x([0-9]+)\+'
  while IFS= read -r line; do
    [[ $line =~ $pattern ]] || continue
    [ -z "$wanted" ] || [ "${BASH_REMATCH[2]}" = "$wanted" ] || continue
    id=${BASH_REMATCH[1]}
    local width=${BASH_REMATCH[3]} height=${BASH_REMATCH[4]}
    Bounded xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
    props=$(Bounded xprop -id "$id" _NET_WM_PID WM_TRANSIENT_FOR 2>/dev/null) || continue
    pid=$(sed -n 's/^_NET_WM_PID(CARDINAL) = //p' <<<"$props")
    owner=$(sed -n 's/^WM_TRANSIENT_FOR(WINDOW): window id # //p' <<<"$props")
    echo "$id $width $height ${pid:-?} ${owner:--}"
  done < <(Bounded xwininfo -root -tree 2>/dev/null)
}

# A 32-bit little-endian number; a save file's text field: its length with the NUL, the text
# (UTF-8 given, CP932 written) and the NUL.
U32() {
  local byte
  for byte in $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); do
    printf "\\$(printf '%03o' "$byte")"
  done
}
ToCp932() { Bounded iconv -f UTF-8 -t CP932; }
FromCp932() { Bounded iconv -f CP932 -t UTF-8 "$@"; }
Field() {
  local bytes
  bytes=$(printf '%s' "$1" | ToCp932 | wc -c)
  U32 $((bytes + 1))
  printf '%s' "$1" | ToCp932
  printf '\0'
}
# A save slot's bytes: the resume script $1, label $2 and comment $3, numeric flag 1 at $4,
# the others 0, and every string flag "NASI".
SaveRecord() {
  local i
  Field 'TANMIL SaveFile Version 3.2.0'
  Field "$1"
  Field "$2"
  Field "$3"
  U32 "$4"
  head -c 1020 /dev/zero
  for ((i = 0; i < 256; i++)); do printf '\005\0\0\0NASI\0'; done
}
