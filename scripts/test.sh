#!/usr/bin/env bash
# Installs what is missing, builds, then runs every test headless: first the fuzz targets' replay
# of their seeds and kept reproducers under the sanitizers (build-fuzz/), then the main suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
export TZ=Asia/Shanghai

cmake -S . -B build-fuzz -G Ninja -DSUITE_SANITIZE=ON -DSUITE_FUZZ=ON -DSUITE_FUZZ_MODE=replay \
  -DSUITE_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target suite_fuzz_targets
fuzz_rc=0
ctest --test-dir build-fuzz -L fuzz --output-on-failure -j"$(nproc)" --timeout 300 || fuzz_rc=$?

# The main suite last, so that its summary closes the output.
cd build
main_rc=0
ctest --output-on-failure -j"$(nproc)" --timeout 300 || main_rc=$?
if ((fuzz_rc != 0)); then exit "$fuzz_rc"; fi
exit "$main_rc"
