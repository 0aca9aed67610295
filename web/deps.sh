#!/usr/bin/env bash
# Builds the C libraries the page links, libimagequant, giflib, zlib and
# libpng, and those of its HEIC and AVIF decoder, libheif with libde265 and
# dav1d, with Emscripten from Debian's source packages (Emscripten's own
# ports would be downloaded from elsewhere). Called by web.sh:
#   web/deps.sh DEPS_FOLDER
# leaves DEPS_FOLDER/prefix/{include,lib}. The sources are fetched once with
# apt-get source, through a source list and apt state of this folder's own,
# so the machine's apt set-up is neither needed nor touched. The libraries
# are rebuilt only when missing or when this script or web/deps/ changed.
set -euo pipefail
case "${1:-}" in -h|--help) sed -n '2,/^set /s/^# \{0,1\}//p' "$0" | grep -v '^set '; exit 0 ;; esac
case "${1:-}" in -*) echo "usage: web/deps.sh DEPS_FOLDER  (unknown option $1)" >&2; exit 2 ;; esac
deps=$(realpath -m "${1:?usage: web/deps.sh DEPS_FOLDER}")
here=$(dirname "$(realpath "$0")")
prefix=$deps/prefix
stamp=$prefix/built-by
want=$(cat "$here/deps.sh" "$here"/deps/* | sha256sum | cut -d' ' -f1)
if [ "$(cat "$stamp" 2>/dev/null)" = "$want" ]; then
  exit 0
fi
mkdir -p "$deps"

# Debian 12's packages, with its security updates, as native; libimagequant
# 2.17 is the last C one.
packages=(libimagequant giflib zlib libpng1.6 libheif libde265 dav1d)
apt_dir=$deps/apt
apt_options=(
  -o Dir::Etc::SourceList="$apt_dir/sources.list"
  -o Dir::Etc::SourceParts=/dev/null
  -o Dir::State::Lists="$apt_dir/lists"
  -o Dir::Cache="$apt_dir/cache"
  # apt would hand downloads to its _apt user, who cannot write here.
  -o APT::Sandbox::User="$(id -un)"
)
sources=$deps/src
# Fetched again when the list of packages changes.
if [ "$(cat "$sources/fetched" 2>/dev/null)" != "${packages[*]}" ]; then
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  for suite in "debian bookworm" "debian bookworm-updates" "debian-security bookworm-security"; do
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/${suite% *} ${suite#* } main"
  done > "$apt_dir/sources.list"
  apt-get "${apt_options[@]}" -q update >/dev/null
  # Unpacked beside, then moved into place: a broken fetch leaves no half tree.
  rm -rf "$sources" "$sources.partial"
  mkdir "$sources.partial"
  (cd "$sources.partial" && apt-get "${apt_options[@]}" -q source "${packages[@]}" >/dev/null)
  echo "${packages[*]}" > "$sources.partial/fetched"
  mv "$sources.partial" "$sources"
fi
source_dir() {  # the unpacked tree of package $1
  local dirs=("$sources/$1"-[0-9]*/)
  [ -d "${dirs[0]}" ] || { echo "web/deps.sh: no unpacked source of $1 in $sources" >&2; exit 1; }
  echo "${dirs[0]%/}"
}
imagequant=$(source_dir libimagequant)
giflib=$(source_dir giflib)
zlib=$(source_dir zlib)
libpng=$(source_dir libpng1.6)
heif=$(source_dir libheif)
de265=$(source_dir libde265)
dav1d=$(source_dir dav1d)

# -O3 as upstream's own build, with no SSE and no OpenMP: WebAssembly has
# neither. The libraries' own code, so their warnings are theirs: -w.
build=$deps/build
rm -rf "$build" "$prefix"
mkdir -p "$build"/{imagequant,gif,z,png,prefix/include,prefix/lib}
compile() {  # OUT_DIR SOURCE... : objects of the sources into OUT_DIR
  local out=$1; shift
  local pids=() c
  for c in "$@"; do
    emcc -c -std=gnu99 "${optimise:--O3}" -DNDEBUG -w "${cflags[@]}" "$c" -o "$out/$(basename "${c%.c}").o" & pids+=($!)
  done
  for c in "${pids[@]}"; do wait "$c"; done
}
# With the native build's qsort order and the sum order of its SSE colour
# difference (patched into a copy of the sources): the same palettes and
# pixels as mode13-picture.
cp -r "$imagequant" "$build/imagequant-src"
patch -s -p1 -d "$build/imagequant-src" < "$here/deps/sse_sum_order.patch"
imagequant=$build/imagequant-src
cflags=(-fno-math-errno -funroll-loops -DUSE_SSE=0 -Dqsort=native_order_qsort)
compile "$build/imagequant" "$imagequant"/{pam,mediancut,blur,mempool,kmeans,nearest,libimagequant}.c \
  "$here/deps/native_order_qsort.c"
cflags=()
compile "$build/gif" "$giflib"/{dgif_lib,egif_lib,gifalloc,gif_err,gif_font,gif_hash,openbsd-reallocarray,quantize}.c
# zlib and libpng for the page's screenshots, which are the desktop's PNG
# writer's files: the same versions and settings as Debian's native ones,
# so the same bytes. Only what writing needs: zlib's CRC table made at its
# first use rather than stored (the same values, a smaller module), and
# libpng configured by its own means (deps/png_write.dfa) for writing
# alone, so its readers and the chunks we never write stay out. Small
# rather than fast: a screenshot is one frame. compress and uncompress hold
# the frames the replay key keeps.
optimise=-Os
cflags=(-DDYNAMIC_CRC_TABLE)
compile "$build/z" "$zlib"/{adler32,compress,crc32,deflate,inffast,inflate,inftrees,trees,uncompr,zutil}.c
cp -r "$libpng" "$build/png-src"
# (Its make file prints hints on the way; they are shown only on a failure.)
if ! said=$(make -s -C "$build/png-src" -f scripts/pnglibconf.mak DFA_XTRA="$here/deps/png_write.dfa" \
              CPP="emcc -E" CPPFLAGS="-I$zlib" AWK=awk pnglibconf.h 2>&1); then
  echo "$said" >&2
  exit 1
fi
cflags=(-I"$zlib" -I"$build/png-src")
compile "$build/png" "$build/png-src"/{png,pngerror,pngget,pngmem,pngset,pngtrans,pngwio,pngwrite,pngwtran,pngwutil}.c
for library in imagequant gif z png; do
  emar rcs "$build/prefix/lib/lib$library.a" "$build/$library"/*.o
done
cp "$imagequant/libimagequant.h" "$giflib/gif_lib.h" "$zlib"/{zlib,zconf}.h \
  "$build/png-src"/{png,pngconf,pnglibconf}.h "$build/prefix/include/"

# The HEIC and AVIF decoder's libraries, each by its own build (CMake, or
# meson for dav1d), quietly: the log is shown on a failure. Decoding only,
# in one thread (the page's worker has no others), no assembly, static;
# exceptions on in the C++ ones, so that a failed allocation is a message.
quietly() {  # LOG COMMAND...
  local log=$1; shift
  if ! "$@" > "$log" 2>&1; then
    cat "$log" >&2
    echo "web/deps.sh: failed: $*" >&2
    exit 1
  fi
}
threads=$(( $(nproc) < 8 ? $(nproc) : 8 ))
in_prefix=(-DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$build/prefix"
           -DCMAKE_PREFIX_PATH="$build/prefix" -DCMAKE_FIND_ROOT_PATH="$build/prefix")
quietly "$build/de265.log" emcmake cmake -S "$de265" -B "$build/de265" "${in_prefix[@]}" -DCMAKE_CXX_FLAGS="-fexceptions -w" \
  -DENABLE_SDL=OFF -DDISABLE_SSE=ON -DENABLE_DECODER=OFF -DENABLE_ENCODER=OFF
quietly "$build/de265.log" cmake --build "$build/de265" -j "$threads" --target install
cat > "$build/emscripten.cross" <<CROSS
[binaries]
c = 'emcc'
ar = 'emar'
[built-in options]
c_args = ['-w']
[host_machine]
system = 'emscripten'
cpu_family = 'wasm32'
cpu = 'wasm32'
endian = 'little'
CROSS
quietly "$build/dav1d.log" meson setup "$build/dav1d" "$dav1d" --cross-file "$build/emscripten.cross" \
  --prefix="$build/prefix" --libdir=lib --buildtype=release --default-library=static \
  -Denable_asm=false -Denable_tools=false -Denable_tests=false -Denable_examples=false -Dlogging=false
quietly "$build/dav1d.log" ninja -C "$build/dav1d" -j "$threads" install
cp -r "$heif" "$build/heif-src"
patch -s -p1 -d "$build/heif-src" < "$here/deps/heif_for_the_page.patch"
# pkg-config looks in the prefix alone, never at the machine's own libraries.
quietly "$build/heif.log" env PKG_CONFIG_LIBDIR="$build/prefix/lib/pkgconfig" \
  emcmake cmake -S "$build/heif-src" -B "$build/heif" "${in_prefix[@]}" -DCMAKE_CXX_FLAGS="-fexceptions -w" \
  -DENABLE_PLUGIN_LOADING=OFF -DWITH_EXAMPLES=OFF -DWITH_GDK_PIXBUF=OFF \
  -DENABLE_MULTITHREADING_SUPPORT=OFF -DENABLE_PARALLEL_TILE_DECODING=OFF \
  -DWITH_LIBDE265=ON -DWITH_DAV1D=ON -DWITH_X265=OFF -DWITH_AOM_ENCODER=OFF -DWITH_AOM_DECODER=OFF \
  -DWITH_SvtEnc=OFF -DWITH_RAV1E=OFF
quietly "$build/heif.log" cmake --build "$build/heif" -j "$threads" --target install
echo "$want" > "$build/prefix/built-by"
mv "$build/prefix" "$prefix"
rm -rf "$build"
