#!/usr/bin/env bash
# Builds the Qt 5 configuration with ThreadSanitizer (clang 14) in build/tsan
# and runs the test programs of the libraries that share work between
# threads: the device stack (timers and sockets on the GUI thread beside pool
# threads and a TFTP server thread) and the optimisers and simulation (OpenMP
# regions, a team loop, round crews with spin waits, batch watches). Only
# those test programs are built. With the name of one of them
# (tebil_cus_tests) only that program is built and run. ZUV_JOBS sets the
# parallel jobs of the build (default 3); the programs run one after another.
# Extra arguments after the program name go to it (--gtest_filter=...).
#
# What runs without instrumentation, and why:
# - Qt, FFTW, BLAS/LAPACK and the other system libraries are the distribution's
#   builds. What they do with memory inside is not seen; their locks are seen
#   where they go through pthread (QWaitCondition) but not where they are
#   futex words of their own (QMutex, QSemaphore, the thread pool's queue, the
#   posted-event queue). The test programs of this build link
#   tests/support/tsanpoolhandoff.cpp, which reports QThreadPool's hand-offs,
#   a future's holders and the QMutex locks of our own code to the sanitizer;
#   scripts/tsan-suppressions.txt names the Qt functions whose remaining
#   hand-offs (queued signals and calls) stay hidden, each with the reason.
# - The lane kernels of tebik/dsp/kernels/vectormath.cpp are compiled twice
#   (target_clones) and picked by an ifunc resolver while the program is
#   loaded, before the sanitizer starts; the resolver is made by the compiler
#   and reads only the processor's features. The kernels themselves are
#   instrumented.
# - cpuRelax() (tebik/dsp/optim/roundcrew.cpp) is a pause instruction and
#   touches no memory.
#
# OpenMP: gcc's libgomp synchronises its teams with futex words TSan does not
# see, so this build uses clang with LLVM's libomp and loads its Archer tool
# (libarcher.so), which tells TSan of every fork, join, barrier, task and
# critical section: the OpenMP regions run with their real teams and are
# checked like the rest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --fuzz

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
jobs="${ZUV_JOBS:-3}"

programs=(
  tebik/protocol/tebik_protocol_tests
  tebik/device/tebik_device_tests
  tebil/devices/tebil_devices_tests
  tebil/cus/tebil_cus_tests
  tebik/dsp/tebik_dsp_tests
  tebil/beamsteering/tebil_beamsteering_tests
  tebil/simulation/tebil_simulation_tests
  tebil/curves/tebil_curves_tests
  zuv/dad/zuv_dad_tests
)
program="${1:-}"
args=()
if [ -n "$program" ]; then
  shift
  args=("$@")
  chosen=()
  for p in "${programs[@]}"; do
    if [ "$(basename "$p")" = "$program" ]; then chosen=("$p"); fi
  done
  if [ ${#chosen[@]} -eq 0 ]; then
    echo "tsan.sh: $program is not one of: ${programs[*]##*/}" >&2
    exit 2
  fi
  programs=("${chosen[@]}")
fi

dir=build/tsan
cmake -S . -B "$dir" -G Ninja -DZUV_QT_MAJOR=5 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 -DZUV_SANITIZE=thread -DZUV_BUILD_BENCHMARKS=OFF >/dev/null
targets=()
for p in "${programs[@]}"; do targets+=("$(basename "$p")"); done
cmake --build "$dir" -j "$jobs" --target "${targets[@]}"

archer="$(ls /usr/lib/llvm-14/lib/libarcher.so)"
export OMP_TOOL_LIBRARIES="$archer"
export ARCHER_OPTIONS="${ARCHER_OPTIONS:-verbose=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-suppressions=$PWD/scripts/tsan-suppressions.txt:second_deadlock_stack=1:halt_on_error=0:exitcode=66}"
export QT_QPA_PLATFORM=offscreen

failed=()
for p in "${programs[@]}"; do
  name="$(basename "$p")"
  echo "== $name"
  start=$(date +%s)
  # The device tests bind 127.0.0.N addresses: a namespace of their own keeps them off the machine's network.
  if unshare -n sh -c 'ip link set lo up && exec "$@"' sh "$dir/tests/$p" "${args[@]}"; then
    echo "== $name passed in $(( $(date +%s) - start )) s"
  else
    echo "== $name FAILED (exit $?) after $(( $(date +%s) - start )) s"
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "Failed or reported: ${failed[*]}" >&2
  exit 1
fi
