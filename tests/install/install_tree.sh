#!/bin/sh
# install_tree.sh BUILD ROOT PREFIX: a fresh `cmake --install` of BUILD
# under PREFIX, into the DESTDIR ROOT.
set -eu
rm -rf "$2"
DESTDIR=$2 cmake --install "$1" --prefix "$3" >/dev/null
