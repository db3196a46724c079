#!/usr/bin/env bash
# Whole-process comparison with the QGIS peer script, run alternately:
#   bench/render/compare_qgis.sh DATASET_DIR [ROUNDS]
# DATASET_DIR holds Features.shp, spatialdata/allfinds.shp and a project file bench.ini that
# draws them with the same categorized looks (see the README's benchmark section).
# Needs Debian's qgis and python3-qgis (never installed by CI) and a built delvescope-cli.
set -euo pipefail
dir=${1:?dataset folder}
rounds=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
cli=${DELVESCOPE_CLI:-$here/../../build/bin/delvescope-cli}
peer=${QGIS_PEER:-$here/../../../shared/bench-peers/qgis_render.py}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
ours=()
theirs=()
seconds() { local s=$(date +%s.%N); "$@" >/dev/null 2>&1 || true; echo "$(date +%s.%N) - $s" | bc; }
for ((r = 0; r < rounds; r++)); do
    ours+=("$(cd "$dir" && seconds "$cli" render bench.ini --out "$out/ours.png" --size 1920x1080)")
    theirs+=("$(cd "$dir" && QT_QPA_PLATFORM=offscreen seconds /usr/bin/python3 "$peer" --polygons Features.shp \
        --points spatialdata/allfinds.shp --runs 1 --warmup 0 --jobs par --optimize on --save-dir "$out")")
done
stats() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {printf "min %.3f s, median %.3f s", a[1], a[int((NR+1)/2)]}'; }
echo "delvescope-cli render: $(stats "${ours[@]}")"
echo "QGIS script:           $(stats "${theirs[@]}")"
