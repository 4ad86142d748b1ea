#!/usr/bin/env bash
# Installs what is missing, configures and builds into build/ (program folder: build/bin/).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja ${SUITE_CMAKE_ARGS:-}
cmake --build build -j"$(nproc)"
