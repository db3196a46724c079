#!/usr/bin/env bash
# Builds the Debian package of Delvescope (build/delvescope_VERSION_ARCH.deb) and checks it:
# unpacked into a temporary root, it holds the programs, help, desktop file, icons, metainfo
# and man pages, and every package it depends on is a Debian package name apt knows. Installs
# nothing on this machine and needs no network.
#
#   scripts/package.sh [BUILD_DIR]     (default: build, configured and built as scripts/test.sh does)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDELVESCOPE_WERROR=ON
fi
# Only what the package holds.
cmake --build "$build" --target delvescope delvescope-cli delvescope-sample delvescope-mdb-import delvescope_help delvescope_desktop_files
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/delvescope_*.deb | head -1)
echo "Built $deb"
bash tests/install/check-install.sh --deb "$deb"

# Every library the programs link directly comes from a package the package depends on (a
# library linked later without a dependency added is caught here).
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/(.*)//; s/|.*//' | tr -d ' ')
missing=()
for library in $(for program in "$root"/usr/bin/*; do objdump -p "$program" | awk '/NEEDED/{print $2}'; done | sort -u); do
  path=$(ldconfig -p | awk -v lib="$library" '$1 == lib && !found {print $NF; found = 1}')
  [ -n "$path" ] || continue
  # dpkg knows a file by the path its package gives, /lib or /usr/lib (merged /usr).
  real=$(readlink -f "$path")
  owner=$({ dpkg -S "$real" || dpkg -S "${real#/usr}" || dpkg -S "$path" || true; } 2>/dev/null | awk -F: 'NR == 1 {print $1}')
  [ -n "$owner" ] || continue
  grep -qx "$owner" <<<"$depends" || missing+=("$library ($owner)")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Linked but not depended on: ${missing[*]}"
  exit 1
fi
echo "Every linked library's package is a dependency"

# The dependencies are package names of this Debian release (apt's own lists; no network).
if [ -n "$(ls /var/lib/apt/lists/ 2>/dev/null | grep -v -e lock -e partial -e auxfiles)" ]; then
  unknown=()
  for name in $( (dpkg-deb -f "$deb" Depends; dpkg-deb -f "$deb" Recommends) | tr ',' '\n' | sed 's/(.*)//; s/|.*//' | tr -d ' '); do
    apt-cache show "$name" >/dev/null 2>&1 || unknown+=("$name")
  done
  if [ ${#unknown[@]} -gt 0 ]; then
    echo "Not Debian packages here: ${unknown[*]}"
    exit 1
  fi
  echo "Every dependency is a known package"
else
  echo "apt has no package lists here: the dependency names are not checked"
fi
