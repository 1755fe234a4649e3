#!/usr/bin/env bash
# Builds the Qt 5 configuration with AddressSanitizer and
# UndefinedBehaviorSanitizer (gcc) in build/sanitize and runs the whole test
# suite there. A whole-tree build of its own: run it by hand, not in CI.
# With the name of a test program (tebil_cus_tests) only that program is
# built and run. ZUV_JOBS sets the parallel jobs of the build and of ctest;
# ZUV_TEST_SHARDS the entries each of the longest programs is split into (6).
# One test may run 3600 s there before the watchdog stops it as hung (the
# longest that passes took 1,222 s on a loaded machine), one entry 7200 s. The
# screenshot entries, not sharded, unwind allocations by frame pointers only
# (tests/zuv/screens/CMakeLists.txt): about 7 minutes each then, hours else.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
jobs="${ZUV_JOBS:-$(nproc)}"

dir=build/sanitize
cmake -S . -B "$dir" -G Ninja -DZUV_QT_MAJOR=5 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZUV_SANITIZE=address,undefined -DCMAKE_CXX_FLAGS= -DCMAKE_EXE_LINKER_FLAGS= -DZUV_TEST_TIMEOUT=7200 -DZUV_TEST_WATCHDOG=3600 \
  -DZUV_TEST_SHARDS="${ZUV_TEST_SHARDS:-6}" >/dev/null
# Set before the build too: it runs sanitized generators (the demo projects).
# Qt's plugin loader and the offscreen platform's screen keep memory until
# exit that LeakSanitizer would report on every test program; the
# suppressions name those Qt functions only, never a library of ours.
# Allocations are unwound fully, through Qt's unwind tables, so that the
# suppressions name Qt functions rather than all of Qt Core.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:fast_unwind_on_malloc=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
program="${1:-}"
if [ -n "$program" ]; then
  cmake --build "$dir" -j "$jobs" --target "$program"
else
  cmake --build "$dir" -j "$jobs"
fi

cd "$dir"
if [ -n "$program" ]; then
  ctest --output-on-failure -j "$jobs" -R "^${program}(_shard[0-9]+)?\$"
else
  ctest --output-on-failure -j "$jobs"
fi
