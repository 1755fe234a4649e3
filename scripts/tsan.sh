#!/usr/bin/env bash
# Builds the Qt 5 configuration with ThreadSanitizer (clang 14) in build/tsan
# against Qt's base built with ThreadSanitizer too (scripts/tsan-qt.sh, once),
# checks that the sanitizer sees the hand-offs between threads (a race planted
# in a queued slot and one in an OpenMP team must be reported, the same code
# without them must not) and runs the test programs of the libraries that
# share work between threads: the device stack (timers and sockets on the GUI
# thread beside pool threads and a TFTP server thread) and the optimisers and
# simulation (OpenMP regions, a team loop, round crews with spin waits, batch
# watches). Only those test programs are built. With the name of one of them
# (tebil_cus_tests) only that program is built and run. ZUV_JOBS sets the
# parallel jobs of the builds (default 3); the programs run one after another.
# Extra arguments after the program name go to it (--gtest_filter=...).
#
# What runs without instrumentation, and why:
# - Qt's base runs as its own ThreadSanitizer build (scripts/tsan-qt.sh, the
#   distribution's source and patches of the installed version, built once into
#   build/tsan-qt): the programs are built against the installed Qt's headers
#   and load the instrumented libraries and plug-ins in their place, so Qt's
#   own locks, atomics and accesses are seen like ours. That Qt has no GLib
#   support: its event loops run on Qt's own UNIX dispatcher. The script stops
#   when a program would load a Qt library of the distribution's instead.
# - Qt Serial Port, QuaZip, FFTW, BLAS/LAPACK and the other system libraries
#   are the distribution's builds; none of them hands the programs' work
#   between threads. What they do inside is not seen, their calls into the C
#   library are.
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

bash scripts/setup.sh --tsan
bash scripts/tsan-qt.sh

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

qt="$PWD/build/tsan-qt"
export LD_LIBRARY_PATH="$qt/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export QT_PLUGIN_PATH="$qt/plugins"
# Every Qt library a program loads that Qt's base provides must be the instrumented one: one of
# the distribution's would run unseen.
for p in tests/support/zuv_tsan_handoff_check "${programs[@]/#/tests/}"; do
  uninstrumented="$(ldd "$dir/$p" | awk -v lib="$qt/lib/" '/libQt5/ && $1 !~ /SerialPort/ && index($3, lib) != 1 {print $1 " => " $3}')"
  if [ -n "$uninstrumented" ]; then
    echo "tsan.sh: $(basename "$p") loads Qt libraries that are not in $qt/lib:" >&2
    echo "$uninstrumented" >&2
    exit 1
  fi
done

archer="$(ls /usr/lib/llvm-14/lib/libarcher.so)"
export OMP_TOOL_LIBRARIES="$archer"
export ARCHER_OPTIONS="${ARCHER_OPTIONS:-verbose=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-suppressions=$PWD/scripts/tsan-suppressions.txt:second_deadlock_stack=1:halt_on_error=0:exitcode=66}"
export QT_QPA_PLATFORM=offscreen

# The hand-off check (tests/support/tsanhandoff_check.cpp): a queued slot, a
# queued call into a thread, a blocking call, a task on Qt's thread pool and an
# OpenMP team see what the other side wrote before the hand-off without a
# report; a race planted in a queued slot and one planted in a team are each
# reported, naming the function of ours that races.
check="$dir/tests/support/zuv_tsan_handoff_check"
echo "== hand-offs of queued signals and calls, the thread pool and OpenMP"
set +e
"$check" --gtest_filter='*HandOff.*' >"$dir/handoff-ordered.log" 2>&1
ordered=$?
set -e
if [ $ordered -ne 0 ] || grep -q "WARNING: ThreadSanitizer" "$dir/handoff-ordered.log"; then
  cat "$dir/handoff-ordered.log" >&2
  echo "tsan.sh: hand-offs that order both sides fail or are reported (exit $ordered)" >&2
  exit 1
fi
# test, the function of ours its report must name, where the race is planted
planted=(
  "PlantedRace.AWriteAfterTheEmitRacesWithTheQueuedSlot Probe::take a queued slot"
  "PlantedRace.TheThreadsOfATeamBumpOneCountUnordered Tally::bump an OpenMP team"
)
for entry in "${planted[@]}"; do
  read -r test function where <<<"$entry"
  log="$dir/handoff-${test#PlantedRace.}.log"
  set +e
  "$check" --gtest_filter="$test" >"$log" 2>&1
  status=$?
  set -e
  if [ $status -ne 66 ] || ! grep -q "WARNING: ThreadSanitizer: data race" "$log" || ! grep -q "$function" "$log"; then
    cat "$log" >&2
    echo "tsan.sh: the race planted in $where is not reported in $function (exit $status)" >&2
    exit 1
  fi
done
echo "== the ordered hand-offs pass without a report; the races planted in a queued slot and in a team are reported"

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
