#!/usr/bin/env bash
# Installs everything the build, the game and the tests need from Debian's packages, and any
# further packages named as arguments (scripts/package.sh names its tools).
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  mold  # the everyday builds link with it (quick incremental rebuilds)
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libcurl4-openssl-dev nlohmann-json3-dev libtweeny-dev libcpp-httplib-dev libssl-dev libfmt-dev
  libbox2d-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  librsvg2-bin fonts-comfortaa fonts-dejavu-core
  fluidsynth fluid-soundfont-gm vorbis-tools
  mono-mcs mono-runtime libmono-system-runtime-serialization4.0-cil
  xvfb python3 ca-certificates
  strace  # stops the game at a given call in the save kill tests
  imagemagick  # scripts/contact-sheet.sh
  desktop-file-utils appstream  # the install check validates the desktop entry and metainfo
  "$@"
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
