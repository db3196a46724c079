#!/usr/bin/env bash
# Installs what is missing, builds the viewer (Release), makes the sample dataset when no
# dataset is installed for this user yet, and starts the viewer. After ./scripts/test.sh the
# build it made is used: only what changed since is compiled again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
programs=(--target delvescope delvescope-mdb-import delvescope-sample)
if [ -f build/CMakeCache.txt ]; then
  out=build
  cmake --build build "${programs[@]}"
else
  out=build-app
  cmake -S . -B build-app -G Ninja -DCMAKE_BUILD_TYPE=Release -DDELVESCOPE_BUILD_TESTS=OFF -DDELVESCOPE_BUILD_BENCH=OFF
  cmake --build build-app "${programs[@]}"
fi

data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
registry="$data_home/QuarnbyArchaeology/plotwright.ini"
installed=$(sed -n '/^\[Projects\]/,/^\[/p' "$registry" 2>/dev/null | grep -c '=' || true)
if [ "$installed" -eq 0 ]; then
  echo "No dataset is installed yet: writing the sample dataset into $data_home/QuarnbyArchaeology/Datasets"
  "$out"/bin/delvescope-sample "$data_home/QuarnbyArchaeology/Datasets" --registry "$registry"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: saving a picture of the viewer to delvescope-screenshot.png instead"
  QT_QPA_PLATFORM=offscreen exec "$out"/bin/delvescope --screenshot delvescope-screenshot.png "$@"
fi
exec "$out"/bin/delvescope "$@"
