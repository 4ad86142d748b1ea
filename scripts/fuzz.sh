#!/usr/bin/env bash
# Runs one fuzz target under afl-fuzz for a given time:  scripts/fuzz.sh <target> <seconds>
# Builds the tree instrumented and with the sanitizers into build-afl/, starts from the target's
# seed corpus (<module>/fuzz/corpus/<target>/, and <module>/fuzz/<target>.dict when present) and
# keeps its findings in build-afl/findings/<target>/; a second run of the same target resumes.
# Extra afl-fuzz options can be given in FUZZ_AFL_ARGS. Several targets may run at once.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 <target> <seconds>" >&2
  exit 2
fi
target="$1"
seconds="$2"
cd "$(dirname "$0")/.."
root="$PWD"

corpus="$(find "$root" -path "$root/build*" -prune -o -type d -path "*/fuzz/corpus/$target" -print | head -n1)"
if [ -z "$corpus" ]; then
  echo "no seed corpus */fuzz/corpus/$target in the tree" >&2
  exit 1
fi
module_fuzz_dir="$(dirname "$(dirname "$corpus")")"

scripts/install-afl.sh
build="$root/build-afl"
mkdir -p "$build"
# Runs started together build one after another in the same folder.
(
  flock 9
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DSUITE_FUZZ=ON -DSUITE_FUZZ_MODE=afl \
      -DSUITE_SANITIZE=ON -DSUITE_BUILD_TESTS=OFF >/dev/null
  fi
  cmake --build "$build" -j4 --target "$target"
) 9>"$build/.build.lock"

findings="$build/findings/$target"
mkdir -p "$findings"
dict=()
if [ -f "$module_fuzz_dir/$target.dict" ]; then dict=(-x "$module_fuzz_dir/$target.dict"); fi
ui=()
if [ ! -t 1 ]; then ui=(AFL_NO_UI=1); fi

set +e
env "${ui[@]}" AFL_NO_AFFINITY=1 AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 \
  AFL_AUTORESUME=1 nice -n 19 afl-fuzz -i "$corpus" -o "$findings" -V "$seconds" -m none \
  "${dict[@]}" ${FUZZ_AFL_ARGS:-} -- "$build/fuzz/$target"
rc=$?
set -e

stats="$findings/default/fuzzer_stats"
if [ -f "$stats" ]; then
  echo "== $target"
  grep -E '^(run_time|execs_done|execs_per_sec|corpus_count|bitmap_cvg|edges_found|saved_crashes|saved_hangs) ' "$stats"
  found=$(find "$findings/default/crashes" "$findings/default/hangs" -type f -name 'id:*' 2>/dev/null | wc -l)
  if [ "$found" -gt 0 ]; then
    echo "$found findings in $findings/default/{crashes,hangs}: once mended, keep each (minimised with"
    echo "afl-tmin) in $module_fuzz_dir/crashes/$target/, where the replay tests run it."
  fi
fi
exit $rc
