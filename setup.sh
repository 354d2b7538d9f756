#!/bin/sh
# Installs the Debian 12 packages the tree builds, runs and tests with. Only the
# missing ones are installed, and nothing already installed is upgraded; when
# every package is there it does nothing. One package a line.
set -e
PACKAGES="
build-essential
cmake
pkg-config
libgtest-dev
libbenchmark-dev
liblua5.1-0-dev
lua5.1
libtolua++5.1-dev
libboost-serialization1.81-dev
binutils-mingw-w64-x86-64
binutils-mingw-w64-i686
libsdl2-dev
libvorbis-dev
strace
libfreetype-dev
fonts-ipafont-gothic
python3-fonttools
libstb-dev
libpng-dev
zlib1g-dev
libgl-dev
libgl1-mesa-dri
libegl-mesa0
clang-format-14
clang-tidy-14
"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  AS_ROOT=""
elif command -v sudo >/dev/null 2>&1; then
  AS_ROOT="sudo"
else
  echo "setup.sh: these Debian packages are missing:$missing" >&2
  echo "setup.sh: installing them needs root, and sudo is not available here. As root, run:" >&2
  echo "  apt-get update && apt-get install --no-upgrade$missing" >&2
  echo "setup.sh: then run this command again." >&2
  exit 1
fi
echo "setup.sh: installing:$missing"
$AS_ROOT env DEBIAN_FRONTEND=noninteractive apt-get update
$AS_ROOT env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-upgrade $missing
