#!/usr/bin/env bash
# Builds the fuzz configuration (clang 14, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer on our code, Qt as installed) in build/fuzz and
# runs one fuzz target, or all of them one after the other.
#
#   scripts/fuzz.sh [TARGET|all] [SECONDS]     (defaults: all, 60 s per target)
#   scripts/fuzz.sh --seeds                    rewrites the seed corpora
#
# Inputs that crash, leak, hang (over 2 s) or run out of memory are left in
# build/fuzz/crashes/TARGET/; copy each into tests/fuzz/TARGET/regressions/
# once the parser is mended. New coverage-increasing inputs collect in
# build/fuzz/corpus/TARGET/. ZUV_JOBS sets the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

target="${1:-all}"
seconds="${2:-60}"

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1

if [ "$target" = "--seeds" ]; then
  # The seeds come from the project's own writers, built in the normal configuration.
  bash scripts/setup.sh
  cmake -S . -B build/qt5 -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/qt5 -j "${ZUV_JOBS:-$(nproc)}" --target zuv_fuzz_seeds
  QT_QPA_PLATFORM=offscreen build/qt5/tests/fuzz/zuv_fuzz_seeds tests/fuzz
  exit 0
fi

bash scripts/setup.sh --fuzz

dir=build/fuzz
cmake -S . -B "$dir" -G Ninja -DZUV_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$dir" -j "${ZUV_JOBS:-$(nproc)}" --target zuv_fuzz_targets

if [ "$target" = "all" ]; then
  targets=()
  for src in tests/fuzz/*/*_fuzz.cpp; do
    targets+=("$(basename "$(dirname "$src")")")
  done
else
  if [ ! -f "tests/fuzz/$target/${target}_fuzz.cpp" ]; then
    echo "No fuzz target '$target'; targets:" $(ls tests/fuzz/*/*_fuzz.cpp | xargs -n1 dirname | xargs -n1 basename)
    exit 2
  fi
  targets=("$target")
fi

# Full stacks of every allocation, through Qt's unwind tables, so that the
# suppressions can name Qt functions (see scripts/lsan-suppressions.txt).
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1:fast_unwind_on_malloc=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 TZ=UTC

failed=()
for t in "${targets[@]}"; do
  corpus="$dir/corpus/$t"
  crashes="$dir/crashes/$t"
  mkdir -p "$corpus" "$crashes"
  mkdir -p "tests/fuzz/$t/regressions"
  echo "=== $t: ${seconds} s; crashes go to $crashes/"
  # Qt's lazy caches make nearly every input look like a leak candidate, and
  # each candidate costs a full leak scan; so the search runs without leak
  # checks, and every input of the resulting corpus is then run once with them.
  if ! "$dir/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=2 \
      -detect_leaks=0 -print_final_stats=1 -artifact_prefix="$crashes/" \
      "$corpus" "tests/fuzz/$t/corpus" "tests/fuzz/$t/regressions"; then
    failed+=("$t")
  elif ! "$dir/tests/fuzz/fuzz_$t" -runs=0 -rss_limit_mb=2048 -timeout=2 -detect_leaks=1 \
      -artifact_prefix="$crashes/" "$corpus" "tests/fuzz/$t/corpus" "tests/fuzz/$t/regressions" 2>&1 | tail -n 3; then
    failed+=("$t (leak)")
  fi
done

echo "Crash folder: $dir/crashes/"
if [ ${#failed[@]} -gt 0 ]; then
  echo "Targets that found a fault: ${failed[*]}"
  exit 1
fi
