#!/usr/bin/env bash
# Installs the Debian packages that building, testing, packaging or fuzzing
# needs, only those that are missing. Usage: install-deps.sh [fuzz|package]
set -euo pipefail

# librsvg2-bin renders the icon; the desktop tools check an install; Qt's own
# texts come in Czech from its translations.
packages=(cmake make g++ pkg-config qt6-base-dev libgl-dev fonts-liberation fonts-dejavu-core adwaita-icon-theme libc-bin
          librsvg2-bin desktop-file-utils shared-mime-info xdg-utils libfile-mimeinfo-perl appstream man-db
          qt6-translations-l10n libx11-dev libsqlite3-dev sqlite3)
# The whole-program tests: a private X desktop, keys, the accessibility bus
# and screenshots.
packages+=(xvfb xdotool openbox x11-utils x11-xkb-utils dbus-daemon at-spi2-core python3 python3-gi python3-pyatspi
           imagemagick)
case "${1:-}" in
  fuzz) packages+=(clang libclang-rt-dev) ;;
  # CPack's Debian generator finds libraries with file(1) and dpkg-shlibdeps.
  package) packages+=(dpkg-dev file) ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
