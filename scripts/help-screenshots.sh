#!/usr/bin/env bash
# Makes the pictures of the help (docs/help/images) with the viewer's own screenshot mode, from
# the sample dataset, in a private folder (your own datasets and settings are not touched).
#
#   scripts/help-screenshots.sh [BUILD_DIR [PICTURE...]]
#
# BUILD_DIR (default: build) must hold delvescope and delvescope-sample built; with PICTUREs
# named, only those pictures are made again.
#
# Each line of SCENES is "picture-name scene": the picture docs/help/images/<picture-name>.png is
# the scene <scene> of `delvescope --screenshot FILE --scene <scene>` (delvescope --help lists
# the scenes; src/app/uScreenshotScenes.cpp makes them). To picture a new window, add a scene
# there and a line here, and refer to the picture from its help page.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
shift $(($# > 0 ? 1 : 0))
only=" $* "
bin="$build/bin"
out=docs/help/images

SCENES=(
  "main-window main-window"
  "map map"
  "categories categories"
  "labels labels"
  "locate locate"
  "explore explore"
  "about about"
  "open-project open-project"
  "feature-record feature-record"
  "feature-finds feature-finds"
  "dating-chart dating-chart"
  "photographs photographs"
  "sections sections"
  "finds-browser finds-browser"
  "legend-filter legend-filter"
  "landscapes-filter landscapes-filter"
  "display-properties display-properties"
  "measuring measuring"
  "export export"
  "check-dataset check-dataset"
  "distribution distribution"
)

for name in "$@"; do
  if ! printf '%s\n' "${SCENES[@]}" | grep -q "^$name "; then
    echo "no picture is named $name; the pictures are: $(printf '%s\n' "${SCENES[@]}" | cut -d' ' -f1 | tr '\n' ' ')" >&2
    exit 1
  fi
done

for program in delvescope delvescope-sample; do
  if [ ! -x "$bin/$program" ]; then
    echo "$bin/$program is missing: build it first (cmake --build $build --target delvescope delvescope-sample)" >&2
    exit 1
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime" DELVESCOPE_SYSTEM_DIR="$work/etc" DELVESCOPE_COMMON_DATA_DIR="$work/common"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# Off screen, on a screen of 1000 x 700 pixels: the main window fills it, so its pictures are
# wide enough for every toolbar control and small enough for the help pages.
cat >"$work/screen.json" <<'JSON'
{ "screens": [ { "name": "help", "x": 0, "y": 0, "width": 1000, "height": 700,
                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] }
JSON
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen:configfile=$work/screen.json}" GDAL_PAM_ENABLED=NO

"$bin/delvescope-sample" "$work/datasets" >/dev/null 2>&1
# A second dataset for the Open Project dialog to list; --dataset opens the first.
"$bin/delvescope-sample" "$work/datasets" --name Eastfield --seed 2 >/dev/null 2>&1
mkdir -p "$out"
for line in "${SCENES[@]}"; do
  read -r picture scene <<<"$line"
  if [ "$only" != "  " ] && [[ "$only" != *" $picture "* ]]; then
    continue
  fi
  # (The off-screen platform's notes on what it cannot do are left out.)
  "$bin/delvescope" --dataset WendlowFen --screenshot "$out/$picture.png" --scene "$scene" \
    2> >(grep -v 'This plugin does not support' >&2)
done
