#!/usr/bin/env bash
# Prepares the JUCE tree for the Windows cross build: Debian's JUCE 8 tree (the one the Linux
# build uses, fetched by fetch-juce.sh) copied once into the cache and patched with our MinGW and
# Wine edits, which must apply cleanly. Prints the tree's path.
set -euo pipefail
script=windows-juce
source "$(dirname "$0")/common.sh"

debian_tree=$(bash "$root/scripts/fetch-juce.sh")
version=$(basename "$debian_tree")
version="${version#juce-}"
patch_file="$root/cmake/windows/juce-${version%%+*}-mingw.patch"
[ -f "$patch_file" ] || { log "no MinGW patch for JUCE $version ($patch_file)"; exit 1; }

tree="$cache/mingw/juce-$version"
stamp="$tree/.quorin47-patch-$(sha256sum "$patch_file" | cut -c1-16)"
if [ -f "$stamp" ]; then
    echo "$tree"
    exit 0
fi

log "copying $debian_tree and applying $(basename "$patch_file")"
rm -rf "$tree" "$tree.partial"
mkdir -p "$cache/mingw"
cp -a "$debian_tree" "$tree.partial"
rm -f "$tree.partial/.quorin47-complete"
if ! patch -d "$tree.partial" -p1 --dry-run --forward --quiet <"$patch_file" >/dev/null; then
    log "$(basename "$patch_file") does not apply cleanly to JUCE $version"
    exit 1
fi
patch -d "$tree.partial" -p1 --forward --quiet <"$patch_file" >&2
mv "$tree.partial" "$tree"
touch "$stamp"
echo "$tree"
