#!/usr/bin/env bash
# Checks the Debian package that "make package" built in BUILD: its fields, its
# exact file list, the metadata in it, and its tool run from an unpacked copy
# against the system's Qt. Usage: package-check.sh BUILD
set -euo pipefail
build=${1:?usage: package-check.sh BUILD}
id=cz.vokarel.Vokarel

debs=("$build"/vokarel_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "package-check: expected one vokarel_*.deb in $build" >&2; exit 1; }
deb=${debs[0]}
echo "== $deb"
dpkg-deb --field "$deb" Package Version Architecture Section Maintainer Depends

depends=$(dpkg-deb --field "$deb" Depends)
for lib in libqt6core6 libqt6widgets6 qt6-qpa-plugins; do
  case "$depends" in
    *"$lib"*) ;;
    *) echo "package-check: Depends lacks $lib" >&2; exit 1 ;;
  esac
done

expected=$(cat <<LIST
./usr/bin/vokarel
./usr/bin/vokarel-start
./usr/bin/vokarel-tool
./usr/share/applications/$id.desktop
./usr/share/doc/vokarel/changelog.gz
./usr/share/doc/vokarel/copyright
$(for s in 16 22 24 32 48 64 128 256; do echo "./usr/share/icons/hicolor/${s}x$s/apps/$id.png"; done)
./usr/share/icons/hicolor/scalable/apps/$id.svg
./usr/share/man/man1/vokarel-start.1.gz
./usr/share/man/man1/vokarel-tool.1.gz
./usr/share/man/man1/vokarel.1.gz
./usr/share/metainfo/$id.metainfo.xml
./usr/share/mime/packages/$id.xml
./usr/share/vokarel/sample/temata.txt
./usr/share/vokarel/sample/ukazka.dct
./usr/share/vokarel/sample/vokarel.ini
LIST
)
# Regular files only (the type is the first letter of the mode), sorted.
actual=$(dpkg-deb --contents "$deb" | awk '$1 ~ /^-/ { print $6 }' | LC_ALL=C sort)
expected=$(echo "$expected" | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
  echo "package-check: the file list differs (< expected, > in the package):" >&2
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  exit 1
fi
echo "file list: $(echo "$actual" | wc -l) files, as expected"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

desktop-file-validate "$root/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml"
for page in "$root"/usr/share/man/man1/*.1.gz; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "package-check: $page: $warnings" >&2; exit 1; }
done
echo "metadata and manual pages: valid"

# Debian's own checks: no errors; warnings and notes are printed.
lintian --fail-on error --no-tag-display-limit "$deb"
echo "lintian: no errors"

version=$(env -u LD_LIBRARY_PATH "$root/usr/bin/vokarel-tool" --version)
echo "unpacked: $version"
[ "$version" = "vokarel-tool $(dpkg-deb --field "$deb" Version)" ] || { echo "package-check: unexpected version" >&2; exit 1; }
env -u LD_LIBRARY_PATH "$root/usr/bin/vokarel-tool" stats "$root/usr/share/vokarel/sample/ukazka.dct"
echo "package-check: passed"
