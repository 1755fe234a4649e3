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
failed=()
for qt in 5 6; do
  dir="build/qt$qt"
  echo "=== Qt $qt: configure and build in $dir"
  cmake -S . -B "$dir" -G Ninja -DZUV_QT_MAJOR=$qt -DCMAKE_BUILD_TYPE=Release \
    -DZUV_REQUIRE_XVFB="${ZUV_REQUIRE_XVFB:-OFF}" >/dev/null
  cmake --build "$dir" -j "$JOBS"
  echo "=== Qt $qt: tests"
  if ! (cd "$dir" && ctest --output-on-failure -j "$JOBS"); then
    status=1
    failed+=("$dir")
  fi
done
# A failing entry's output runs to thousands of lines, and what failed stands
# at its end: told again here, last, where a log cut short still shows it.
for dir in ${failed[@]+"${failed[@]}"}; do
  echo "=== $dir: what failed"
  log="$dir/Testing/Temporary/LastTest.log"
  cat "$dir/Testing/Temporary/LastTestsFailed.log" 2>/dev/null || true
  grep -E -A8 ': Failure$|runtime error:|ERROR: [A-Za-z]*Sanitizer' "$log" 2>/dev/null | head -n 150 || true
  grep -E '^\[  FAILED  \] .*\([0-9]+ ms\)$' "$log" 2>/dev/null | head -n 40 || true
done
exit $status
