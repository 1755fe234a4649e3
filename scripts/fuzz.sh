#!/usr/bin/env bash
# Builds the fuzz configuration (clang 14, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer on our code, Qt as installed) in build/fuzz and
# runs fuzz targets, several at a time.
#
#   scripts/fuzz.sh [-p N] [-t SECONDS] [TARGET[:SECONDS] ...|all] [SECONDS]
#   scripts/fuzz.sh --seeds                    rewrites the seed corpora
#
# Each target runs for SECONDS (default 60; TARGET:SECONDS gives one target
# its own time), N targets at a time (-p, or ZUV_FUZZ_PARALLEL; default half
# the cores), each on one core. Targets start in the order named. Each
# target's output goes to build/fuzz/logs/TARGET.log; at the end a table of
# every target's executions, executions a second, duration and outcome is
# printed and written to build/fuzz/summary.md.
#
# Inputs that crash, leak, hang (over 2 s) or run out of memory are left in
# build/fuzz/crashes/TARGET/; copy each into tests/fuzz/TARGET/regressions/
# once the parser is mended. New coverage-increasing inputs collect in
# build/fuzz/corpus/TARGET/. ZUV_JOBS sets the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
parallel="${ZUV_FUZZ_PARALLEL:-}"
names=()
while [ $# -gt 0 ]; do
  case "$1" in
    -p) parallel="$2"; shift 2 ;;
    -p*) parallel="${1#-p}"; shift ;;
    -t) seconds="$2"; shift 2 ;;
    --seeds) names=(--seeds); shift ;;
    *) names+=("$1"); shift ;;
  esac
done
# The old form: a number after the targets is the time of each.
if [ ${#names[@]} -gt 1 ] && [[ "${names[-1]}" =~ ^[0-9]+$ ]]; then
  seconds="${names[-1]}"
  unset 'names[-1]'
fi
[ ${#names[@]} -gt 0 ] || names=(all)
if [ -z "$parallel" ]; then
  parallel=$(( $(nproc) / 2 ))
fi
[ "$parallel" -ge 1 ] 2>/dev/null || parallel=1

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1

if [ "${names[0]}" = "--seeds" ]; then
  # The seeds come from the project's own writers, built in the normal configuration.
  bash scripts/setup.sh
  cmake -S . -B build/qt5 -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/qt5 -j "${ZUV_JOBS:-$(nproc)}" --target zuv_fuzz_seeds
  QT_QPA_PLATFORM=offscreen build/qt5/tests/fuzz/zuv_fuzz_seeds tests/fuzz
  exit 0
fi

all_targets() {
  for src in tests/fuzz/*/*_fuzz.cpp; do
    basename "$(dirname "$src")"
  done
}

targets=()
times=()
for name in "${names[@]}"; do
  t="${name%%:*}"
  s="$seconds"
  [ "$t" = "$name" ] || s="${name#*:}"
  if [ "$t" = "all" ]; then
    for a in $(all_targets); do
      targets+=("$a"); times+=("$s")
    done
    continue
  fi
  if [ ! -f "tests/fuzz/$t/${t}_fuzz.cpp" ]; then
    echo "No fuzz target '$t'; targets:" $(all_targets)
    exit 2
  fi
  if ! [[ "$s" =~ ^[0-9]+$ ]]; then
    echo "Not a number of seconds: '$s' (in '$name')"
    exit 2
  fi
  targets+=("$t"); times+=("$s")
done

bash scripts/setup.sh --fuzz

dir=build/fuzz
cmake -S . -B "$dir" -G Ninja -DZUV_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$dir" -j "${ZUV_JOBS:-$(nproc)}" --target zuv_fuzz_targets

# Full stacks of every allocation, through Qt's unwind tables, so that the
# suppressions can name Qt functions (see scripts/lsan-suppressions.txt).
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1:fast_unwind_on_malloc=0}"
# The search checks no leaks, not even at its exit, so it needs no full
# allocation stacks: walking them through the unwind tables for every
# allocation would cost most of its time. (A later option overrides an
# earlier one.)
#
# Nor does it hand freed memory back to the system: on a busy machine that
# call (madvise) was seen to stall a process for seconds, which the search
# reports as a hanging input.
#
# Its quarantine of freed memory is a quarter of the default: still far more
# than one input frees, so a use after free within an input is caught as
# before, but a target no longer walks through 256 MB of cold memory (page
# faults, cache misses), which took up to half of project_db's time.
search_asan_options="$ASAN_OPTIONS:fast_unwind_on_malloc=1:detect_leaks=0:allocator_release_to_os_interval_ms=-1:quarantine_size_mb=64"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 TZ=UTC

# What the product code writes for itself while a target runs (temporary
# folders, extracted databases, round-trip copies) goes to a memory file
# system where the machine has one, so that it costs no disk work.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  TMPDIR="$(mktemp -d /dev/shm/zuv-fuzz.XXXXXX)"
  export TMPDIR
  trap 'rm -rf "$TMPDIR"' EXIT
fi

logs="$dir/logs"
results="$dir/results"
mkdir -p "$logs" "$results"

# Runs one target: the search, then the leak check of its corpus. Writes
# "outcome seconds executions stalls" to results/TARGET.
#
# A time-out whose input runs well within the limit when replayed alone was
# the machine stalling the process (seen inside the sanitizer's allocator
# while the machine was overloaded), not a slow input: the input goes to
# crashes/TARGET/stalls/ and the search goes on for the rest of its time. An
# input that is slow again on its own ends the search as a fault.
run_target() {
  local t="$1" s="$2"
  local corpus="$dir/corpus/$t" crashes="$dir/crashes/$t" log="$logs/$t.log"
  local outcome=ok begin end left part runs=0 stalls=0 unit took_ms
  mkdir -p "$corpus" "$crashes" "tests/fuzz/$t/regressions"
  begin=$(date +%s)
  left="$s"
  : >"$log"
  while :; do
    part="$logs/$t.part.log"
    # Qt's lazy caches make nearly every input look like a leak candidate, and
    # each candidate costs a full leak scan; so the search runs without leak
    # checks, and every input of the resulting corpus is then run once with them.
    if ASAN_OPTIONS="$search_asan_options" "$dir/tests/fuzz/fuzz_$t" -max_total_time="$left" -rss_limit_mb=2048 \
        -timeout=2 -detect_leaks=0 -print_final_stats=1 -artifact_prefix="$crashes/" \
        "$corpus" "tests/fuzz/$t/corpus" "tests/fuzz/$t/regressions" >"$part" 2>&1; then
      outcome=ok
    else
      outcome=fault
    fi
    runs=$((runs + $(final_stat "$part" number_of_executed_units || true) + 0))
    cat "$part" >>"$log"
    rm -f "$part"
    [ "$outcome" = fault ] || break
    unit=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)
    case "$(basename "${unit:-none}")" in
      timeout-*) ;;
      *) break ;;
    esac
    # Replayed alone without a limit; its time is read back from the output.
    if ! ASAN_OPTIONS="$search_asan_options" "$dir/tests/fuzz/fuzz_$t" -runs=1 -rss_limit_mb=2048 \
        -detect_leaks=0 "$unit" >"$part" 2>&1; then
      cat "$part" >>"$log"
      break
    fi
    cat "$part" >>"$log"
    took_ms=$(sed -n 's/^Executed .* in \([0-9]*\) ms$/\1/p' "$part" | tail -n 1)
    rm -f "$part"
    [ -n "$took_ms" ] && [ "$took_ms" -lt 2000 ] || break
    mkdir -p "$crashes/stalls"
    mv "$unit" "$crashes/stalls/"
    stalls=$((stalls + 1))
    echo "=== the time-out's input ran within the limit alone: a stall of the machine; the search goes on" >>"$log"
    outcome=ok
    left=$((s - ($(date +%s) - begin)))
    [ "$left" -gt 0 ] || break
  done
  end=$(date +%s)
  # The search has judged each input's time; here every allocation is unwound
  # in full for the suppressions, which makes a large input ten times slower
  # (a scenario project of 128 KB: 0.9 s in the search, 11 s here), so only a
  # real hang is a time-out.
  if [ "$outcome" = ok ] && ! "$dir/tests/fuzz/fuzz_$t" -runs=0 -rss_limit_mb=2048 -timeout=120 -detect_leaks=1 \
      -artifact_prefix="$crashes/" "$corpus" "tests/fuzz/$t/corpus" "tests/fuzz/$t/regressions" \
      >"$logs/$t.leaks.log" 2>&1; then
    outcome=leak
  fi
  echo "$outcome $((end - begin)) $runs $stalls" >"$results/$t"
}

# libFuzzer's final statistics of one log: executions and executions a second
# (the first report: a death at exit reports them once more, counting the exit).
final_stat() {
  sed -n "s/^stat::$2: *\([0-9]*\).*/\1/p" "$1" | head -n 1
}

for t in "${targets[@]}"; do
  rm -f "$results/$t"
done
echo "${#targets[@]} target(s), $parallel at a time; logs in $logs/"
running=0
for i in "${!targets[@]}"; do
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  echo "=== $(date -u +%H:%M:%S) ${targets[$i]}: ${times[$i]} s; crashes go to $dir/crashes/${targets[$i]}/"
  run_target "${targets[$i]}" "${times[$i]}" &
  running=$((running + 1))
done
wait || true

failed=()
{
  echo "| target | executions | executions/s | seconds | outcome |"
  echo "| --- | ---: | ---: | ---: | --- |"
  for t in "${targets[@]}"; do
    read -r outcome took runs stalls <"$results/$t" 2>/dev/null || { outcome=missing; took=-; runs=; stalls=0; }
    rate=-
    [ -z "$runs" ] || [ "${took:-0}" -le 0 ] 2>/dev/null || rate=$((runs / took))
    [ "${stalls:-0}" -eq 0 ] 2>/dev/null || outcome="$outcome ($stalls stalls, each input clean alone)"
    echo "| $t | ${runs:--} | $rate | $took | $outcome |"
  done
} >"$dir/summary.md"
cat "$dir/summary.md"
for t in "${targets[@]}"; do
  read -r outcome _ <"$results/$t" 2>/dev/null || outcome=missing
  [ "$outcome" = ok ] || failed+=("$t ($outcome)")
done

echo "Crash folder: $dir/crashes/; summary: $dir/summary.md"
if [ ${#failed[@]} -gt 0 ]; then
  echo "Targets that found a fault: ${failed[*]}"
  exit 1
fi
