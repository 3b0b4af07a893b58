#!/usr/bin/env bash
# WineSession.sh start PREFIX [WINE64]
# WineSession.sh run PREFIX WINE64 PROGRAM [ARGS...]
# WineSession.sh stop PREFIX
#
# The one place that sets up the wine prefix of a Windows cross build's tests.
# start: creates the prefix when missing, starts a persistent wine server and
# boots the prefix, every standard stream detached, so that the background
# processes wine leaves running never hold a test runner's output pipe open.
# run: starts the session when its server is not running, then runs PROGRAM
# under wine and passes its output on with the carriage returns of Windows
# line ends dropped (CTest's test discovery reads that output); the exit status
# is the program's. It is the test programs' emulator.
# stop: ends the server and every wine process of the prefix.
set -euo pipefail

usage="usage: WineSession.sh start|run|stop PREFIX ..."
action=${1:?$usage}
export WINEPREFIX=${2:?$usage}
export WINEDEBUG=-all
# No Mono or Gecko installer prompts while the prefix is created.
export WINEDLLOVERRIDES="mscoree,mshtml="

wine64=${3:-${ZEMR_WINE64:-}}
if [ -z "$wine64" ]; then
  wine64=$(command -v wine64 || true)
  [ -n "$wine64" ] || wine64=/usr/lib/wine/wine64
fi

# Wine's processes, and the Windows processes they start, run without address
# randomisation. Debian's wine64 has no preloader to keep the low address space
# free, and the kernel puts the brk heap anywhere in the GiB above the loader
# (0x7d000000): now and then it lands on an address wine maps at a fixed place,
# such as the shared user data at 0x7ffe0000. Such a process exits with status 1
# before the program starts, without a word under WINEDEBUG=-all. Where the
# system refuses that setting (some container profiles do), wine runs as it is.
if setarch "$(uname -m)" -R true 2>/dev/null; then
  wine64=(setarch "$(uname -m)" -R "$wine64")
else
  wine64=("$wine64")
fi

# /usr/bin/wineserver comes with Debian's "wine" package; wine64 brings the one in /usr/lib/wine.
wineserver=$(command -v wineserver || true)
[ -n "$wineserver" ] || wineserver=/usr/lib/wine/wineserver

# Starts the server when none runs for the prefix and then boots the prefix.
# Under a lock beside the prefix, so that test programs started together boot
# it once; the lock's descriptor is closed for wine's own processes.
session() {
  mkdir -p "$WINEPREFIX"
  {
    flock 8
    local status=0
    "$wineserver" -p </dev/null >/dev/null 2>&1 8>&- || status=$?
    # 2: the prefix's server already runs (booted by whoever started it).
    if [ "$status" -ne 2 ]; then
      "${wine64[@]}" wineboot </dev/null >/dev/null 2>&1 8>&-
    fi
  } 8>"$WINEPREFIX.lock"
}

case $action in
  start)
    session
    ;;
  run)
    shift 3
    session
    "${wine64[@]}" "$@" | tr -d '\r'
    ;;
  stop)
    "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    ;;
  *)
    echo "WineSession.sh: unknown action $action" >&2
    exit 2
    ;;
esac
