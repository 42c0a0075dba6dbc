#!/usr/bin/env bash
# Installs the Debian packages that building, testing or fuzzing needs, only
# those that are missing. Usage: install-deps.sh [fuzz]
set -euo pipefail

packages=(cmake make g++ pkg-config qt6-base-dev libgl-dev fonts-liberation fonts-dejavu-core adwaita-icon-theme libc-bin)
# The whole-program tests: a private X desktop, keys, the accessibility bus
# and screenshots.
packages+=(xvfb xdotool openbox x11-utils x11-xkb-utils dbus-daemon at-spi2-core python3 python3-gi python3-pyatspi imagemagick)
if [ "${1:-}" = fuzz ]; then
  packages+=(clang libclang-rt-dev)
fi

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
