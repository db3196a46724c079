#!/usr/bin/env bash
# Makes the pictures of the help (docs/help/images) with the viewer's own screenshot mode, from
# the sample dataset, in a private folder (your own datasets and settings are not touched).
#
#   scripts/help-screenshots.sh [BUILD_DIR]      (default: build; needs delvescope and
#                                                 delvescope-sample built there)
#
# Each line of SCENES is "picture-name scene": the picture docs/help/images/<picture-name>.png is
# the scene <scene> of `delvescope --screenshot FILE --scene <scene>` (delvescope --help lists
# the scenes; src/app/uScreenshotScenes.cpp makes them). To picture a new window, add a scene
# there and a line here, and refer to the picture from its help page.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
bin="$build/bin"
out=docs/help/images

SCENES=(
  "main-window main-window"
  "map map"
  "categories categories"
  "labels labels"
  "locate locate"
  "about about"
  "open-project open-project"
)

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
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" GDAL_PAM_ENABLED=NO
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

"$bin/delvescope-sample" "$work/datasets" >/dev/null 2>&1
# A second dataset for the Open Project dialog to list; --dataset opens the first.
"$bin/delvescope-sample" "$work/datasets" --name Eastfield --seed 2 >/dev/null 2>&1
mkdir -p "$out"
for line in "${SCENES[@]}"; do
  read -r picture scene <<<"$line"
  "$bin/delvescope" --dataset WendlowFen --screenshot "$out/$picture.png" --scene "$scene"
done
