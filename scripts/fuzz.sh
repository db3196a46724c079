#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a bounded time
# (FUZZ_SECONDS, default 30): the category tree reader, the project reader, the query parser
# and the record browser's filter parser with the SQL translation.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh clang libclang-rt-14-dev # clang with its libFuzzer and sanitizer runtimes

seconds="${FUZZ_SECONDS:-30}"
echo "building the fuzz targets with clang"
if ! { CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DDELVESCOPE_FUZZ=ON -DDELVESCOPE_BUILD_BENCH=OFF -DDELVESCOPE_WERROR=OFF \
         -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" &&
       cmake --build build-fuzz --target fuzz_legend_tree fuzz_data_filter fuzz_project fuzz_query; } > build-fuzz.log 2>&1; then
  tail -n 40 build-fuzz.log
  echo "the fuzz targets do not build"
  exit 1
fi

run() {
  local target=$1; shift
  local binary
  binary=$(find build-fuzz -type f -name "$target" -perm -u+x | head -n 1)
  echo "fuzzing $target for ${seconds}s"
  local corpus
  corpus=$(mktemp -d)
  "$binary" -max_total_time="$seconds" -print_final_stats=0 "$corpus" "$@" 2> "build-fuzz/$target.log" || {
    tail -n 40 "build-fuzz/$target.log"; echo "$target found a fault"; return 1; }
  rm -rf "$corpus"
}
run fuzz_legend_tree
run fuzz_project
run fuzz_query
run fuzz_data_filter tests/data/fuzz/corpus
echo "fuzzing: 4 passed, 0 failed"
