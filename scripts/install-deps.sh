#!/usr/bin/env bash
# Installs the Debian 12 packages Delvescope needs to build, test and run, and any packages
# named as arguments (clang and its sanitizer runtimes for the fuzzers and the exerciser).
# Idempotent: does nothing when every package is already present.
# Works as root (CI) and through sudo for a normal user.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libqt6opengl6-dev qt6-charts-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  libgdal-dev gdal-bin gdal-data proj-data
  mdbtools mdbtools-dev
  libsqlite3-dev sqlite3
  libssl-dev
  libgtest-dev libgmock-dev
  libjpeg-dev
  fonts-liberation
  xvfb xauth
  desktop-file-utils appstream
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
