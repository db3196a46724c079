#!/usr/bin/env bash
# Validates the .desktop file and the AppStream metainfo file as the build lays them out, with
# the desktop's own validators. Exits 77 (skipped) with a message when a validator is missing.
set -uo pipefail
source_dir="$1"
build_dir="$2"
id=io.github.delvescope.Delvescope
missing=()
command -v desktop-file-validate >/dev/null || missing+=("desktop-file-validate (package desktop-file-utils)")
command -v appstreamcli >/dev/null || missing+=("appstreamcli (package appstream)")
fail=0
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$source_dir/packaging/$id.desktop" || fail=1
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$build_dir/share/metainfo/$id.metainfo.xml" || fail=1
fi
[ "$fail" -eq 0 ] || exit 1
if [ ${#missing[@]} -gt 0 ]; then
  echo "Skipped, not installed: ${missing[*]}; scripts/install-deps.sh installs them"
  exit 77
fi
echo "The .desktop and metainfo files are valid"
