#!/usr/bin/env bash
# Installs the build into a temporary root, or unpacks a Debian package into one, and checks
# what a Linux desktop expects there: the programs, the help with a page for every help
# context, the .desktop file, the icons, the metainfo file and the man pages. Changes nothing
# outside the temporary root and needs no network.
#
#   check-install.sh BUILD_DIR            cmake --install into a temporary root
#   check-install.sh --deb FILE.deb       dpkg-deb -x into a temporary root
set -euo pipefail

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
if [ "${1:-}" = "--deb" ]; then
  deb="$2"
  dpkg-deb -x "$deb" "$root"
  echo "Unpacked $deb"
  dpkg-deb -f "$deb" Depends
else
  DESTDIR="$root" cmake --install "$1" --prefix /usr >/dev/null
fi
usr="$root/usr"
id=io.github.delvescope.Delvescope
fail=0
need() {
  if [ ! -s "$1" ]; then
    echo "MISSING: ${1#"$root"}"
    fail=1
  fi
}

for program in delvescope delvescope-cli delvescope-sample delvescope-mdb-import; do
  need "$usr/bin/$program"
done
for program in delvescope delvescope-cli delvescope-sample; do
  need "$usr/share/man/man1/$program.1.gz"
  if [ -s "$usr/share/man/man1/$program.1.gz" ] && command -v man >/dev/null; then
    if ! zcat "$usr/share/man/man1/$program.1.gz" | LC_ALL=C.UTF-8 MANROFFSEQ='' man --warnings -l -Tutf8 - 2>&1 >/dev/null | grep . ; then
      :
    else
      echo "WARNINGS in the man page of $program"
      fail=1
    fi
  fi
done
need "$usr/share/applications/$id.desktop"
need "$usr/share/metainfo/$id.metainfo.xml"
need "$usr/share/icons/hicolor/scalable/apps/$id.svg"
for size in 16 22 24 32 48 64 128 256; do
  need "$usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
done
need "$usr/share/doc/delvescope/copyright"

# Every help context resolves to an installed page: the installed program says so itself.
if ! QT_QPA_PLATFORM=offscreen "$usr/bin/delvescope" --help-topics; then
  echo "The installed help lacks pages"
  fail=1
fi
# Every picture a page shows is installed.
for page in "$usr"/share/delvescope/help/*.html; do
  for picture in $(grep -o 'src="[^"]*"' "$page" | sed 's/src="\(.*\)"/\1/'); do
    need "$usr/share/delvescope/help/$picture"
  done
done

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$usr/share/applications/$id.desktop" || fail=1
else
  echo "desktop-file-validate is not installed (package desktop-file-utils): the .desktop file is not validated"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml" || fail=1
else
  echo "appstreamcli is not installed (package appstream): the metainfo file is not validated"
fi

if [ "$fail" -ne 0 ]; then
  echo "The installed layout is incomplete"
  exit 1
fi
echo "The installed layout is complete"
