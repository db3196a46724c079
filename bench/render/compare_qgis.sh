#!/usr/bin/env bash
# Whole-process comparison with the QGIS peer script, run alternately:
#   bench/render/compare_qgis.sh DATASET_DIR [ROUNDS]
# DATASET_DIR is a large sample dataset (delvescope-sample DIR --size large): Features.shp is
# categorized on LANDSCAPE by its own layer file; a project bench.ini drawing it and
# spatialdata/allfinds.shp categorized on Material (bench_finds.ini) is written when missing.
# Needs Debian's qgis and python3-qgis (never installed by CI) and a built delvescope-cli.
set -euo pipefail
dir=${1:?dataset folder}
rounds=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
cli=${DELVESCOPE_CLI:-$here/../../build/bin/delvescope-cli}
peer=${QGIS_PEER:-$here/../../../shared/bench-peers/qgis_render.py}
if [[ ! -f $dir/bench.ini ]]; then
    printf '[TatukGIS]\r\nCS.EPSG=27700\r\n[TatukGIS Layer1]\r\nName=Features\r\nPath=Features.shp\r\n' >"$dir/bench.ini"
    printf '[TatukGIS Layer2]\r\nName=allfinds.shp\r\nPath=spatialdata\\allfinds.shp\r\nConfig=bench_finds\r\n' >>"$dir/bench.ini"
    {
        printf '[TatukGIS Layer]\r\nMarker.Style=CIRCLE\r\nMarker.Size=-4\r\nMarker.Color=GRAY\r\nMarker.OutlineWidth=0\r\n'
        n=0
        for look in "Pottery=255:0:0" "Animal bone=0:128:0" "Flint=0:0:255" "Copper alloy=255:128:0" "Iron=128:0:128" \
            "Glass=0:128:128" "Ceramic building material=128:128:0" "Wood=255:0:255" "Shell=0:255:255" \
            "Stone=128:64:0" "Slag=64:64:64"; do
            n=$((n + 1))
            printf "[TatukGIS Layer %d]\r\nLegend=%s\r\nQuery=Material = '%s'\r\nMarker.Style=CIRCLE\r\n" "$n" "${look%%=*}" "${look%%=*}"
            printf 'Marker.Size=-4\r\nMarker.Color=%s\r\nMarker.OutlineWidth=0\r\n' "${look#*=}"
        done
    } >"$dir/bench_finds.ini"
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
ours=()
theirs=()
seconds() { local s=$(date +%s.%N); "$@" >/dev/null 2>&1 || true; awk -v a="$s" -v b="$(date +%s.%N)" 'BEGIN {print b - a}'; }
for ((r = 0; r < rounds; r++)); do
    ours+=("$(cd "$dir" && seconds "$cli" render bench.ini --out "$out/ours.png" --size 1920x1080)")
    theirs+=("$(cd "$dir" && QT_QPA_PLATFORM=offscreen seconds /usr/bin/python3 "$peer" --polygons Features.shp \
        --points spatialdata/allfinds.shp --runs 1 --warmup 0 --jobs par --optimize on --save-dir "$out")")
done
stats() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {printf "min %.3f s, median %.3f s", a[1], a[int((NR+1)/2)]}'; }
echo "delvescope-cli render: $(stats "${ours[@]}")"
echo "QGIS script:           $(stats "${theirs[@]}")"
