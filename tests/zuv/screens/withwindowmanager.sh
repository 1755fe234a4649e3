#!/bin/sh
# Runs the program given with a window manager on the display it is given
# (xvfb-run's), as a user's desktop has: windows framed, placed by the
# manager, their title bar and edges around them. The program itself waits
# until its first window is framed (ZUV_SCREENS_WINDOW_MANAGER), so that a
# manager that never came fails instead of judging nothing new.
set -u
if ! command -v openbox >/dev/null 2>&1; then
  echo "openbox not found: scripts/setup.sh installs it" >&2
  exit 1
fi
# Its own configuration folder: no user's settings, no session to restore.
config=$(mktemp -d)
XDG_CONFIG_HOME="$config" openbox --sm-disable >"$config/openbox.log" 2>&1 &
manager=$!
ZUV_SCREENS_WINDOW_MANAGER=1 "$@"
status=$?
kill "$manager" 2>/dev/null
wait "$manager" 2>/dev/null
rm -rf "$config"
exit $status
