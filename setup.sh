#!/bin/sh
# Installs what the game needs to build, run and test on Debian 12. Idempotent:
# when every package is already installed it does nothing.
set -e
PACKAGES="build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev liblua5.1-0-dev lua5.1 libtolua++5.1-dev libboost-serialization1.81-dev binutils-mingw-w64-x86-64 binutils-mingw-w64-i686 libsdl2-dev libvorbis-dev strace xvfb xauth libfreetype-dev fonts-ipafont-gothic python3-fonttools python3-munkres libassimp-dev libstb-dev libpng-dev zlib1g-dev libgl-dev libgl1-mesa-dri libegl-mesa0"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y $PACKAGES
