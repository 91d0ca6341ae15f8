#!/usr/bin/env bash
# What the Windows module builds against beyond the system's mingw-w64, all from Debian's archive,
# made once per machine in the cache: the newer mingw-w64 headers, CRT and import libraries (suite
# sid's packages, unpacked, never installed), and libpng and libjpeg built for MinGW from Debian's
# own source packages (suite bookworm). zlib is the system's libz-mingw-w64-dev.
# Prints two lines: the mingw-w64 sysroot and the prefix holding libpng and libjpeg.
set -euo pipefail
script=windows-deps
source "$(dirname "$0")/common.sh"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
# shellcheck source=debian-archive.sh
source "$root/scripts/debian-archive.sh"

[ -f /usr/x86_64-w64-mingw32/lib/libz.a ] || { log "libz-mingw-w64-dev is not installed"; exit 1; }

# The newer mingw-w64: the -dev package's headers are links into mingw-w64-common, so both.
mingw="$cache/mingw-w64-sid"
sysroot="$mingw/usr/x86_64-w64-mingw32"
if [ ! -f "$mingw/.quorin47-complete" ]; then
    archive_use deb sid
    rm -rf "$mingw" "$cache/download-mingw"
    for package in mingw-w64-x86-64-dev mingw-w64-common; do
        archive_binary "$package" "$cache/download-mingw"
    done
    for deb in "$cache/download-mingw"/*.deb; do
        log "unpacking $(basename "$deb")"
        dpkg-deb -x "$deb" "$mingw"
    done
    rm -rf "$cache/download-mingw"
    for header in d2d1_3.h dcomp.h; do
        [ -f "$sysroot/include/$header" ] || { log "the sid mingw-w64 headers lack $header"; exit 1; }
    done
    touch "$mingw/.quorin47-complete"
fi

# The libraries, rebuilt when this script or the toolchain file changes.
key=$(cat "$0" "$toolchain" | sha256sum | cut -c1-12)
prefix="$cache/windows-libs-$key"
if [ ! -f "$prefix/.quorin47-complete" ]; then
    work="$cache/windows-libs-work"
    rm -rf "$prefix" "$work"
    archive_use deb-src bookworm
    # zlib beside the others, so that nothing reaches into the older headers' folder for it.
    mkdir -p "$prefix/include" "$prefix/lib"
    ln -s /usr/x86_64-w64-mingw32/include/zlib.h /usr/x86_64-w64-mingw32/include/zconf.h "$prefix/include/"
    ln -s /usr/x86_64-w64-mingw32/lib/libz.a "$prefix/lib/"
    cross=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQUORIN47_MINGW_SYSROOT="$sysroot" -DCMAKE_BUILD_TYPE=Release
           -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=ON
           -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a")

    build_library() { # source package, cmake options...
        local package="$1"
        shift
        archive_source "$package" "$work/$package-source"
        local dsc
        dsc=$(find "$work/$package-source" -maxdepth 1 -name '*.dsc' | head -n 1)
        dpkg-source -x "$dsc" "$work/$package" >&2
        cmake_build "$work/$package-build" -S "$work/$package" "${cross[@]}" "$@"
        cmake --install "$work/$package-build" >&2
    }
    build_library libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON
    build_library libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
    # JUCE's JPEG reader uses the internal header, which Debian's libjpeg-dev installs too.
    cp "$work/libjpeg-turbo/jpegint.h" "$prefix/include/"
    for library in libpng16.a libjpeg.a libz.a; do
        [ -f "$prefix/lib/$library" ] || { log "$library was not built"; exit 1; }
    done
    rm -rf "$work"
    touch "$prefix/.quorin47-complete"
fi

echo "$sysroot"
echo "$prefix"
