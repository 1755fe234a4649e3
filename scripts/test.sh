#!/usr/bin/env bash
# Installs what is missing, builds the Qt 5 (full) and Qt 6 (non-GUI)
# configurations and runs every test of both. ZUV_REQUIRE_XVFB=ON (CI) makes a
# missing Xvfb an error rather than a skipped window screenshot test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

JOBS=$(nproc)
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# Let clones in other folders share the cache.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1

status=0
for qt in 5 6; do
  dir="build/qt$qt"
  echo "=== Qt $qt: configure and build in $dir"
  cmake -S . -B "$dir" -G Ninja -DZUV_QT_MAJOR=$qt -DCMAKE_BUILD_TYPE=Release \
    -DZUV_REQUIRE_XVFB="${ZUV_REQUIRE_XVFB:-OFF}" >/dev/null
  cmake --build "$dir" -j "$JOBS"
  echo "=== Qt $qt: tests"
  if ! (cd "$dir" && ctest --output-on-failure -j "$JOBS"); then
    status=1
  fi
done
exit $status
