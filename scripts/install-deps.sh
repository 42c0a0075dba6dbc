#!/usr/bin/env bash
# Installs the Debian packages that building, testing, packaging or fuzzing
# needs, only those that are missing. Usage: install-deps.sh [fuzz|package]
set -euo pipefail

# librsvg2-bin renders the icon; the desktop tools check an install; Qt's own
# texts come in Czech from its translations.
# libxkbcommon-dev is what Qt's own CMake files look for (quietly, once it is
# there); clang-format keeps the layout that make test checks; SQLite keeps
# the review history; libzip and zstd open Anki's deck packages.
packages=(cmake ninja-build make g++ pkg-config qt6-base-dev libgl-dev libxkbcommon-dev fonts-liberation fonts-dejavu-core
          adwaita-icon-theme libc-bin librsvg2-bin desktop-file-utils shared-mime-info xdg-utils libfile-mimeinfo-perl
          appstream man-db qt6-translations-l10n libx11-dev clang-format
          libsqlite3-dev sqlite3 libzip-dev libzstd-dev)
# The whole-program tests: a private X desktop, keys, the accessibility bus
# and screenshots.
packages+=(xvfb xdotool openbox x11-utils x11-xkb-utils dbus-daemon at-spi2-core python3 python3-gi python3-pyatspi
           imagemagick)
case "${1:-}" in
  fuzz) packages+=(clang libclang-rt-dev) ;;
  # CPack's Debian generator finds libraries with file(1) and dpkg-shlibdeps.
  # lintian checks the package.
  package) packages+=(dpkg-dev file lintian) ;;
esac

# One query for all of them: a make run with nothing to install starts at once.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null | awk '/ install ok installed$/ { print $1 }') || true
missing=()
for p in "${packages[@]}"; do
  grep -qxF "$p" <<<"$installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
