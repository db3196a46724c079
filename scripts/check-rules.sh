#!/usr/bin/env bash
# The house rules a reviewer would otherwise check by eye, on the files git knows:
#  - nothing in src/ re-enters the event loop (processEvents): long work runs as a
#    concurrency::Job, a wait is a QEventLoop on a signal or a timer;
#  - no thread pool outside src/common/ThreadPools.*, which owns the program's pools.
# Prints one line per violation and fails when there is any.
set -uo pipefail
cd "$(dirname "$0")/.."
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "check-rules: not a git checkout: the rules are checked on the files git knows" >&2
    exit 2
fi

status=0

while IFS= read -r hit; do
    echo "check-rules: processEvents in src/ (run the work as a job or wait on a signal): $hit"
    status=1
done < <(git grep -n -w processEvents -- src)

while IFS= read -r hit; do
    echo "check-rules: QThreadPool outside src/common/ThreadPools.* (use the pools of common/ThreadPools.h): $hit"
    status=1
done < <(git grep -n -w QThreadPool -- src ':!src/common/ThreadPools.h' ':!src/common/ThreadPools.cpp')

if [ "$status" -eq 0 ]; then
    echo "check-rules: no processEvents in src/, no thread pool outside common/ThreadPools"
fi
exit "$status"
