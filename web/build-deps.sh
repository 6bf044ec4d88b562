#!/usr/bin/env bash
# Builds the libraries the web build links (SDL2, Bullet, SQLite) from Debian's source packages
# with emscripten, once, into a cache folder that later builds reuse.
# Usage: web/build-deps.sh DEPS_DIR [JOBS]
# DEPS_DIR/prefix gets include/ and lib/; DEPS_DIR/src keeps the unpacked sources. A library
# whose stamp file is present is not built again (delete DEPS_DIR to start over).
set -euo pipefail
deps=$(mkdir -p "$1" && cd "$1" && pwd)
jobs=${2:-$(nproc)}
prefix="$deps/prefix"
src="$deps/src"
mkdir -p "$prefix/include" "$prefix/lib" "$src"

# Emscripten's optimizer needs Debian's acorn when the machine's node is not Debian's own.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
# Emscripten's cache of system libraries lives inside the folder, not in the user's home.
export EM_CACHE="$deps/em-cache"
if [ ! -d "$EM_CACHE" ] && [ -d /usr/share/emscripten/cache ]; then
    cp -r /usr/share/emscripten/cache "$EM_CACHE"
fi

# Fetches and unpacks a Debian source package (needs a deb-src entry: scripts/setup-web adds it).
fetch() {
    local pkg=$1 dir=$2
    if [ -d "$src/$dir" ]; then return; fi
    (cd "$src" && apt-get source --download-only "$pkg" >/dev/null)
    local tarball
    tarball=$(ls "$src"/"${pkg}"_*.orig.tar.* | grep -v -- '-www' | head -1)
    tar -xf "$tarball" -C "$src"
}

# ---- SQLite: the amalgamation made by its own makefile (native, needs tclsh), then emcc ----
if [ ! -f "$deps/sqlite.done" ]; then
    echo "web deps: SQLite"
    fetch sqlite3 sqlite3-3.40.1
    mkdir -p "$src/sqlite-native"
    (cd "$src/sqlite-native" && [ -f sqlite3.c ] ||
        { ../sqlite3-3.40.1/configure --disable-tcl >/dev/null && make -j "$jobs" sqlite3.c >/dev/null; })
    emcc -O2 -c "$src/sqlite-native/sqlite3.c" -o "$src/sqlite-native/sqlite3.o" \
        -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -DSQLITE_DEFAULT_MEMSTATUS=0
    emar rcs "$prefix/lib/libsqlite3.a" "$src/sqlite-native/sqlite3.o"
    cp "$src/sqlite-native/sqlite3.h" "$src/sqlite-native/sqlite3ext.h" "$prefix/include/"
    touch "$deps/sqlite.done"
fi

# ---- Bullet: the three libraries the physics uses ----
if [ ! -f "$deps/bullet.done" ]; then
    echo "web deps: Bullet"
    fetch bullet bullet3-3.24
    emcmake cmake -S "$src/bullet3-3.24" -B "$src/bullet-build" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
        -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
        -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DINSTALL_LIBS=ON \
        -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_BULLET3=OFF >/dev/null
    cmake --build "$src/bullet-build" -j "$jobs" \
        --target LinearMath BulletCollision BulletDynamics >/dev/null
    mkdir -p "$prefix/include/bullet"
    (cd "$src/bullet3-3.24/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
    find "$src/bullet-build" -name 'lib*.a' -exec cp {} "$prefix/lib/" \;
    touch "$deps/bullet.done"
fi

# ---- SDL2: video (WebGL2), events, touch, audio off (OpenAL comes from emscripten) ----
if [ ! -f "$deps/sdl2.done" ]; then
    echo "web deps: SDL2"
    fetch libsdl2 SDL2-2.26.5
    emcmake cmake -S "$src/SDL2-2.26.5" -B "$src/sdl2-build" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
        -DSDL_THREADS=OFF >/dev/null
    cmake --build "$src/sdl2-build" -j "$jobs" >/dev/null
    cmake --install "$src/sdl2-build" >/dev/null
    touch "$deps/sdl2.done"
fi
echo "web deps: ready in $prefix"
