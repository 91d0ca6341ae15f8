#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need, then fetches JUCE 8.
# Idempotent: when everything is present it only checks and returns. Prints the JUCE path last
# (Debian's, with our small patches; see patched-juce.sh).
set -euo pipefail

packages=(
    # toolchain and build
    g++ cmake ninja-build ccache pkg-config dpkg-dev xz-utils patch
    # tests and benchmarks
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    # JUCE's Linux dependencies (no web browser, no curl)
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxcomposite-dev libxcursor-dev
    libxext-dev libxinerama-dev libxrandr-dev libxrender-dev libgl-dev libjpeg-dev libpng-dev
    zlib1g-dev
    # window tests and screenshots
    xvfb xauth fonts-dejavu-core
    # the Windows module cross-built (zlib for MinGW from the archive) and run under Wine
    mingw-w64 libz-mingw-w64-dev wine wine64
    # the DAW test: Ardour 7 driven headless; the LV2 read through lilv and checked by sord_validate
    ardour liblilv-dev lilv-utils sordi
    # the release: the Windows installer, its signatures, the Debian package's checks
    nsis osslsigncode openssl lintian
    # the fuzz targets: clang 22 with libFuzzer and the sanitizers' runtimes, and its symbolizer
    clang-22 libclang-rt-22-dev llvm-22
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "setup: installing ${missing[*]}" >&2
    $sudo apt-get update -qq >&2
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
else
    echo "setup: all packages present" >&2
fi

bash "$(dirname "$0")/patched-juce.sh" linux
