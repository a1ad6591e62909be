#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need.
set -euo pipefail
PKGS=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsdl2-dev libsdl2-mixer-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libchipmunk-dev libstb-dev
  libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-noto-cjk fonts-dejavu-core
  libtinyxml2-dev zlib1g-dev libpng-dev libjpeg62-turbo-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev
  xvfb xauth
  clang libclang-rt-14-dev
  default-jdk-headless
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || true
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Run as root:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
