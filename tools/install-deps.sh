#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with, when any is missing.
# Without root it prints the one command to run instead and fails.
set -euo pipefail

packages=(
  cmake ninja-build pkg-config g++
  libsdl2-dev liblua5.1-0-dev zlib1g-dev libogg-dev libvorbis-dev
  libpng-dev libjpeg-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libgtest-dev libgmock-dev libbenchmark-dev libglm-dev libexpat1-dev libboost-graph-dev
  xvfb xauth xdotool x11-xkb-utils libdw-dev
  fonts-dejavu-core libfreetype-dev
  # Tests only: a window manager to run the game under, as a player's desktop has one.
  openbox
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Run as root:" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
