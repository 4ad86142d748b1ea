#!/usr/bin/env bash
# Installs what is missing, builds, then runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
export TZ=Asia/Shanghai
cd build
ctest --output-on-failure -j"$(nproc)" --timeout 300
