#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the screenshot run
# need, asking apt only for those that are missing.
set -euo pipefail

packages=(
  build-essential gfortran cmake pkg-config ccache
  qt6-base-dev libgl-dev libglib2.0-dev libxcb1-dev libx11-dev libxext-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  binutils binutils-mingw-w64-x86-64
  xvfb xauth openbox xdotool x11-utils xclip imagemagick python3 poppler-utils
  fontconfig fonts-wine fonts-dejavu-core
  shared-mime-info xdg-utils
  clang libclang-rt-14-dev
  dpkg-dev desktop-file-utils
  dbus-daemon at-spi2-core gir1.2-atspi-2.0 python3-gi
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
