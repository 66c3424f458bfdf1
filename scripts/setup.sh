#!/usr/bin/env bash
# Installs everything the build, the game and the tests need from Debian's packages.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libcurl4-openssl-dev nlohmann-json3-dev libtweeny-dev libcpp-httplib-dev libssl-dev libfmt-dev
  libbox2d-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  librsvg2-bin fonts-comfortaa fonts-dejavu-core
  fluidsynth fluid-soundfont-gm vorbis-tools
  mono-mcs mono-runtime libmono-system-runtime-serialization4.0-cil
  xvfb python3 ca-certificates
  imagemagick  # scripts/contact-sheet.sh
  python3-matplotlib  # scripts/frame-plot.py
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
