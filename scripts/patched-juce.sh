#!/usr/bin/env bash
# A patched copy of Debian's JUCE 8 tree (fetched by fetch-juce.sh) for each build: `linux` (the
# main build), `mingw` (the Windows cross build and Wine) or `clang` (clang 22, for the fuzzers and
# RealtimeSanitizer). Every kind takes cmake/juce-<version>-view-scale.patch (the VST3 view follows
# the host's content scale factor) and cmake/juce-<version>-saved-state.patch (the VST3 wrapper
# reads a damaged saved state safely), then its own (cmake/<kind>/juce-<version>-<kind>.patch). Copied
# once into the cache; each patch must apply cleanly, checked with a dry run first. Prints the
# tree's path. Usage: patched-juce.sh KIND
set -euo pipefail
script=patched-juce
source "$(dirname "$0")/common.sh"
kind="${1:?usage: patched-juce.sh linux|mingw|clang}"

debian_tree=$(bash "$root/scripts/fetch-juce.sh")
version=$(basename "$debian_tree")
version="${version#juce-}"
patches=("$root/cmake/juce-${version%%+*}-view-scale.patch" "$root/cmake/juce-${version%%+*}-saved-state.patch")
case "$kind" in
    linux) ;;
    mingw) patches+=("$root/cmake/windows/juce-${version%%+*}-mingw.patch") ;;
    clang) patches+=("$root/cmake/clang/juce-${version%%+*}-clang.patch") ;;
    *) log "unknown kind $kind"; exit 1 ;;
esac
for patch_file in "${patches[@]}"; do
    [ -f "$patch_file" ] || { log "no patch for JUCE $version: $patch_file"; exit 1; }
done

tree="$cache/$kind/juce-$version"
stamp="$tree/.quorin47-patch-$(cat "${patches[@]}" | sha256sum | cut -c1-16)"
if [ -f "$stamp" ]; then
    echo "$tree"
    exit 0
fi

rm -rf "$tree" "$tree.partial"
mkdir -p "$cache/$kind"
cp -a "$debian_tree" "$tree.partial"
rm -f "$tree.partial/.quorin47-complete"
for patch_file in "${patches[@]}"; do
    log "applying $(basename "$patch_file") to a copy of $debian_tree"
    if ! patch -d "$tree.partial" -p1 --dry-run --forward --quiet <"$patch_file" >/dev/null; then
        log "$(basename "$patch_file") does not apply cleanly to JUCE $version"
        exit 1
    fi
    patch -d "$tree.partial" -p1 --forward --quiet <"$patch_file" >&2
done
mv "$tree.partial" "$tree"
touch "$stamp"
echo "$tree"
