#!/usr/bin/env bash
# Installs every Debian package the suite needs to build, run and test.
# Idempotent: does nothing when all packages are present. Runs as root, or
# through sudo otherwise.
set -euo pipefail

# One group a line; add a package to the group it serves. The installs use
# --no-install-recommends, so everything a step needs is named here even when
# another package only recommends it (scripts/check-fresh-machine.sh proves
# the list on a minimal Debian 12 root).
packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  # libraries (Qt Charts needs Qt OpenGL, which apt only recommends)
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev qt6-svg-dev libqt6svg6
  libsimpleini-dev libicu-dev libgtest-dev libgmock-dev libgl-dev
  # the programs' help: Qt Help (headers in the tools package), the help
  # file generator, and the SQLite driver Qt Help reads its files with
  qt6-tools-dev qt6-documentation-tools libqt6sql6-sqlite
  # running the programs and the tests headless: X server, fonts for the
  # widgets and screenshots, the calibration cross-check in python
  xvfb xauth fonts-dejavu-core python3 python3-numpy
  # the Debian package (cpack -G DEB, with its shared-library dependencies)
  dpkg-dev file
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${db:Status-Status}\n' "$p" 2>/dev/null | grep -qx installed; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install-deps: need root (or sudo) to install: ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
