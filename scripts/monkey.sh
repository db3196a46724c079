#!/usr/bin/env bash
# Builds the random exerciser of the main window (tests/monkey) and the program with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs it for MONKEY_SECONDS (default 60)
# on a sample dataset. Fails on a crash, a sanitizer report, a Qt fatal or critical message or
# a dataset file left changed; the run prints its seed and last actions (repeat a run with
# MONKEY_SEED=N). MONKEY_SIZE=large runs it on the large sample.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh clang libclang-rt-14-dev # clang with its libFuzzer and sanitizer runtimes

seconds="${MONKEY_SECONDS:-60}"
echo "building the exerciser with clang, AddressSanitizer and UndefinedBehaviorSanitizer"
# Assertions stay on (no NDEBUG; Qt's Q_ASSERT forced on too).
if ! { CC=clang CXX=clang++ cmake -S . -B build-monkey -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DDELVESCOPE_BUILD_BENCH=OFF -DDELVESCOPE_WERROR=OFF \
         -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
         -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -DQT_FORCE_ASSERTS" &&
       cmake --build build-monkey --target delvescope_monkey delvescope delvescope-mdb-import; } > build-monkey.log 2>&1; then
  tail -n 40 build-monkey.log
  echo "the exerciser does not build"
  exit 1
fi

echo "running the exerciser for ${seconds}s"
# Leaks are not looked for: Qt's and fontconfig's caches kept to the end would fill the report.
export ASAN_OPTIONS="detect_leaks=0:allow_addr2line=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
seed=()
[ -n "${MONKEY_SEED:-}" ] && seed=(--seed "$MONKEY_SEED")
[ "${MONKEY_SIZE:-}" = large ] && seed+=(--large)
QT_QPA_PLATFORM=offscreen DELVESCOPE_BIN_DIR="$PWD/build-monkey/bin" \
  build-monkey/tests/delvescope_monkey --seconds "$seconds" "${seed[@]}"
