#!/usr/bin/env bash
# Builds Steinberg's VST3 validator once per machine into the cache, from Debian's vst3sdk source
# tarballs (suite trixie; each checked against the SHA-256 in the archive's signed source index),
# and prints its path. Usage: build-validator.sh linux|windows (Windows: validator.exe,
# cross-built with mingw-w64, static, to run under Wine).
set -euo pipefail
script=validator
source "$(dirname "$0")/common.sh"
platform="${1:?usage: build-validator.sh linux|windows}"
# shellcheck source=debian-archive.sh
source "$root/scripts/debian-archive.sh"

sdk="$cache/vst3sdk"
if [ ! -f "$sdk/.quorin47-complete" ]; then
    archive_use deb-src trixie
    download="$cache/download-vst3sdk"
    # The top level and the SDK's parts; the editor library (vstgui4) is not needed.
    archive_source_file vst3sdk 'orig(-base|-cmake|-pluginterfaces|-public-sdk)?\.tar\.(gz|xz)$' "$download"
    rm -rf "$sdk" "$sdk.partial"
    mkdir -p "$sdk.partial"
    unpack() { # tarball, folder under the SDK
        mkdir -p "$sdk.partial/$2"
        tar -xf "$1" -C "$sdk.partial/$2" --strip-components=1
    }
    for tarball in "$download"/vst3sdk_*.orig*.tar.*; do
        case "$tarball" in
            *orig-base.*) unpack "$tarball" base ;;
            *orig-cmake.*) unpack "$tarball" cmake ;;
            *orig-pluginterfaces.*) unpack "$tarball" pluginterfaces ;;
            *orig-public-sdk.*) unpack "$tarball" public.sdk ;;
            *orig.*) unpack "$tarball" . ;;
        esac
    done
    mkdir -p "$sdk.partial/vstgui4"
    for folder in base cmake pluginterfaces public.sdk; do
        [ -f "$sdk.partial/$folder/CMakeLists.txt" ] || [ -d "$sdk.partial/$folder/modules" ] ||
            { log "the vst3sdk sources lack $folder"; exit 1; }
    done
    mv "$sdk.partial" "$sdk"
    rm -rf "$download"
    touch "$sdk/.quorin47-complete"
fi

options=(-DCMAKE_BUILD_TYPE=Release -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF -DSMTG_ADD_VSTGUI=OFF
         -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF -DSMTG_ENABLE_VST3_HOSTING_EXAMPLES=OFF -DSMTG_RUN_VST_VALIDATOR=OFF)
case "$platform" in
    linux)
        build="$cache/validator-linux"
        source_dir="$sdk"
        program=validator
        ;;
    windows)
        build="$cache/validator-windows"
        source_dir="$root/cmake/validator"
        program=validator.exe
        options+=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DVST3_SDK_DIR="$sdk")
        ;;
    *) log "unknown platform $platform"; exit 2 ;;
esac

found=$(find "$build" -name "$program" -type f 2>/dev/null | head -n 1 || true)
if [ -z "$found" ] || [ ! -f "$build/.quorin47-complete" ]; then
    log "building the $platform validator in $build"
    rm -rf "$build"
    cmake_build "$build" -S "$source_dir" "${options[@]}" -- validator
    found=$(find "$build" -name "$program" -type f | head -n 1)
    [ -n "$found" ] || { log "the build made no $program"; exit 1; }
    touch "$build/.quorin47-complete"
fi
echo "$found"
