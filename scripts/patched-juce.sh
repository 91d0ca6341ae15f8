#!/usr/bin/env bash
# A patched copy of Debian's JUCE 8 tree (the one the Linux build uses, fetched by fetch-juce.sh)
# for a build the plain tree does not serve: `mingw` (the Windows cross build and Wine) or `clang`
# (clang 22, for the fuzzers and RealtimeSanitizer). Copied once into the cache; the patch
# (cmake/<kind>/juce-<version>-<kind>.patch) must apply cleanly, checked with a dry run first.
# Prints the tree's path. Usage: patched-juce.sh KIND
set -euo pipefail
script=patched-juce
source "$(dirname "$0")/common.sh"
kind="${1:?usage: patched-juce.sh mingw|clang}"

debian_tree=$(bash "$root/scripts/fetch-juce.sh")
version=$(basename "$debian_tree")
version="${version#juce-}"
case "$kind" in
    mingw) patch_file="$root/cmake/windows/juce-${version%%+*}-mingw.patch" ;;
    clang) patch_file="$root/cmake/clang/juce-${version%%+*}-clang.patch" ;;
    *) log "unknown kind $kind"; exit 1 ;;
esac
[ -f "$patch_file" ] || { log "no $kind patch for JUCE $version ($patch_file)"; exit 1; }

tree="$cache/$kind/juce-$version"
stamp="$tree/.quorin47-patch-$(sha256sum "$patch_file" | cut -c1-16)"
if [ -f "$stamp" ]; then
    echo "$tree"
    exit 0
fi

log "copying $debian_tree and applying $(basename "$patch_file")"
rm -rf "$tree" "$tree.partial"
mkdir -p "$cache/$kind"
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
