#!/usr/bin/env bash
# Installs what is missing, builds the application (Qt 5 configuration) and
# starts it. Without a display it runs on the offscreen platform. Arguments
# are handed to the application.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1

dir="build/qt5"
cmake -S . -B "$dir" -G Ninja -DZUV_QT_MAJOR=5 -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$dir" -j "${JOBS:-$(nproc)}" --target tarvos

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting on the offscreen platform."
  export QT_QPA_PLATFORM=offscreen
fi
status=0
"$dir/zuv/tarvos" "$@" || status=$?
echo "The application ended with exit code $status; its log lies in ${ZUV_APPDATA_DIR:-$HOME/.local/share/Brenholt/Tarvos}/logs unless --log console was given."
exit $status
