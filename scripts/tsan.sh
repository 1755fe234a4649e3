#!/usr/bin/env bash
# Builds the Qt 5 configuration with ThreadSanitizer (clang 14) in build/tsan,
# checks that the sanitizer sees the hand-off of queued signals and calls
# between threads (a race planted in a queued slot must be reported, the same
# slot without it must not) and runs the test programs of the libraries that
# share work between threads: the device stack (timers and sockets on the GUI
# thread beside pool threads and a TFTP server thread) and the optimisers and
# simulation (OpenMP regions, a team loop, round crews with spin waits, batch
# watches). Only those test programs are built. With the name of one of them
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
#   a future's holders, the QMutex locks of our own code and the end of a
#   QtConcurrent engine, and tests/support/tsaneventhandoff.cpp,
#   which reports posted events (queued signals and calls, deleteLater) from
#   their post to their delivery and QSemaphore (a blocking queued call's
#   return). scripts/tsan-suppressions.txt names what remains of Qt's own
#   code, each entry with its reason.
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
targets=(zuv_tsan_handoff_check)
for p in "${programs[@]}"; do targets+=("$(basename "$p")"); done
cmake --build "$dir" -j "$jobs" --target "${targets[@]}"

archer="$(ls /usr/lib/llvm-14/lib/libarcher.so)"
export OMP_TOOL_LIBRARIES="$archer"
export ARCHER_OPTIONS="${ARCHER_OPTIONS:-verbose=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-suppressions=$PWD/scripts/tsan-suppressions.txt:second_deadlock_stack=1:halt_on_error=0:exitcode=66}"
export QT_QPA_PLATFORM=offscreen

# The hand-off check (tests/support/tsanhandoff_check.cpp): a queued slot, a
# queued call into a thread and a blocking call see what the other side wrote
# before the hand-off without a report, and a write after the emit that
# nothing orders with the queued slot's read is reported.
check="$dir/tests/support/zuv_tsan_handoff_check"
echo "== hand-off of queued signals and calls"
set +e
"$check" --gtest_filter='QueuedHandOff.*' >"$dir/handoff-ordered.log" 2>&1
ordered=$?
"$check" --gtest_filter='PlantedRace.*' >"$dir/handoff-planted.log" 2>&1
planted=$?
set -e
if [ $ordered -ne 0 ] || grep -q "WARNING: ThreadSanitizer" "$dir/handoff-ordered.log"; then
  cat "$dir/handoff-ordered.log" >&2
  echo "tsan.sh: queued slots that read what was written before the emit are reported (exit $ordered)" >&2
  exit 1
fi
if [ $planted -ne 66 ] || ! grep -q "WARNING: ThreadSanitizer: data race" "$dir/handoff-planted.log" \
  || ! grep -q "Probe::take" "$dir/handoff-planted.log"; then
  cat "$dir/handoff-planted.log" >&2
  echo "tsan.sh: the race planted in a queued slot is not reported (exit $planted)" >&2
  exit 1
fi
echo "== the ordered hand-offs pass without a report; the planted race in the queued slot is reported"

failed=()
for p in "${programs[@]}"; do
  name="$(basename "$p")"
  echo "== $name"
  start=$(date +%s)
  # The device tests bind 127.0.0.N addresses: namespaces of their own keep them off the machine's
  # network and its IPC.
  if unshare -n -i sh -c 'ip link set lo up && exec "$@"' sh "$dir/tests/$p" "${args[@]}"; then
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
