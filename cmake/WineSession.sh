#!/usr/bin/env bash
# WineSession.sh start|stop PREFIX
#
# start: creates the wine prefix when missing, starts a persistent wine server
# and boots the prefix, every standard stream detached, so that the background
# processes wine leaves running never hold a test runner's output pipe open.
# stop: ends the server and every wine process of the prefix.
set -euo pipefail

action=${1:?usage: WineSession.sh start|stop PREFIX}
export WINEPREFIX=${2:?usage: WineSession.sh start|stop PREFIX}
export WINEDEBUG=-all
# No Mono or Gecko installer prompts while the prefix is created.
export WINEDLLOVERRIDES="mscoree,mshtml="

wine64=${ZEMR_WINE64:-}
if [ -z "$wine64" ]; then
  wine64=$(command -v wine64 || true)
  [ -n "$wine64" ] || wine64=/usr/lib/wine/wine64
fi

# /usr/bin/wineserver comes with Debian's "wine" package; wine64 brings the one in /usr/lib/wine.
wineserver=$(command -v wineserver || true)
[ -n "$wineserver" ] || wineserver=/usr/lib/wine/wineserver

case $action in
  start)
    mkdir -p "$WINEPREFIX"
    # Fails when the prefix's server already runs: that one is kept.
    "$wineserver" -p </dev/null >/dev/null 2>&1 || true
    "$wine64" wineboot </dev/null >/dev/null 2>&1
    ;;
  stop)
    "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    ;;
  *)
    echo "WineSession.sh: unknown action $action" >&2
    exit 2
    ;;
esac
