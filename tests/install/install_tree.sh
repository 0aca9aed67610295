#!/bin/sh
# install_tree.sh BUILD ROOT PREFIX: a fresh `cmake --install` of BUILD
# under PREFIX, into the DESTDIR ROOT. The manifest of the user's own
# install, which `--target uninstall` reads, is kept as it was.
set -eu
manifest=$1/install_manifest.txt
saved=$(mktemp)
had=no
[ ! -f "$manifest" ] || { cp "$manifest" "$saved"; had=yes; }
restore() { if [ $had = yes ]; then mv "$saved" "$manifest"; else rm -f "$saved" "$manifest"; fi; }
trap restore EXIT
rm -rf "$2"
DESTDIR=$2 cmake --install "$1" --prefix "$3" >/dev/null
