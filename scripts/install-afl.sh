#!/usr/bin/env bash
# Installs what fuzzing with AFL++ needs: Debian's afl++ package for afl-fuzz, its tools and its
# runtime. The tree is instrumented by g++ itself (-fsanitize-coverage=trace-pc, fed into AFL's map
# by testing/fuzz/afl_coverage.cpp): the package's GCC plugin is built against another snapshot of
# GCC and refuses ours ("GCC and plugin have incompatible versions"). Does nothing when installed.
set -euo pipefail
runtime=/usr/lib/afl/afl-compiler-rt.o
if command -v afl-fuzz >/dev/null 2>&1 && [ -f "$runtime" ]; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends afl++
if ! [ -f "$runtime" ]; then
  echo "afl++ is installed but $runtime is missing" >&2
  exit 1
fi
