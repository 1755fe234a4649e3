#!/usr/bin/env bash
# Installs what this project needs on a Debian 12 machine. Safe to run again:
# when every package is present it does nothing. With --fuzz it also installs
# what scripts/fuzz.sh needs (clang 14 with libFuzzer and its OpenMP); with
# --tsan that and what scripts/tsan-qt.sh needs to build Qt's base.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git iproute2
  qtbase5-dev libqt5serialport5-dev libqt5svg5-dev libqt5sql5-sqlite qttools5-dev-tools
  libqwt-qt5-dev libquazip1-qt5-dev
  libarmadillo-dev libboost-dev libcereal-dev libssl-dev libfftw3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # The fuzz targets of database files call the SQLite library that Qt's driver uses.
  libsqlite3-dev
  # The NumPy peer of the audience-distribution benchmark.
  python3-numpy
  # The Designer builds flash images with srec_cat and flashes modules with flashrom.
  srecord flashrom
  # The window screenshot test runs on a virtual screen of each size it checks.
  xvfb xauth fonts-dejavu-core
  # It runs under a window manager too, which frames and places the windows as a desktop does.
  openbox
  qt6-base-dev qt6-serialport-dev qt6-scxml-dev qt6-svg-dev libquazip1-qt6-dev libqt6sql6-sqlite
)
if [ "${1:-}" = "--fuzz" ] || [ "${1:-}" = "--tsan" ]; then
  PACKAGES+=(clang libclang-rt-14-dev libomp-14-dev)
fi
if [ "${1:-}" = "--tsan" ]; then
  PACKAGES+=(dpkg-dev libfontconfig-dev libfreetype-dev libicu-dev libgl-dev libvulkan-dev zlib1g-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
