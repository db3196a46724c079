#!/usr/bin/env bash
# Installs what is missing, builds the programs and the test suite and runs the whole suite.
# DELVESCOPE_BUILD_BENCH=ON builds the benchmarks as well (CI does, so that they keep compiling).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DDELVESCOPE_WERROR=ON \
  -DDELVESCOPE_BUILD_BENCH="${DELVESCOPE_BUILD_BENCH:-OFF}"
cmake --build build
ctest --test-dir build --output-on-failure -j2 "$@"
