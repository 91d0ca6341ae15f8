#!/usr/bin/env bash
# Prepares the JUCE tree for the Windows cross build: upstream JUCE 8.0.12 (checked and unpacked
# by fetch-upstream-juce.sh) copied once into the cache and patched with our MinGW edits, which
# must apply cleanly. Prints the tree's path. Exit 3: no upstream JUCE here (the caller skips).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${QUORIN47_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorin47}"
patch_file="$root/cmake/windows/juce-8.0.12-mingw.patch"
log() { echo "windows-juce: $*" >&2; }

status=0
upstream=$(bash "$root/scripts/fetch-upstream-juce.sh") || status=$?
[ "$status" -eq 0 ] || exit "$status"

tree="$cache/upstream/JUCE-8.0.12-mingw"
stamp="$tree/.quorin47-patch-$(sha256sum "$patch_file" | cut -c1-16)"
if [ -f "$stamp" ]; then
    echo "$tree"
    exit 0
fi

log "copying $upstream and applying $(basename "$patch_file")"
rm -rf "$tree" "$tree.partial"
cp -a "$upstream" "$tree.partial"
rm -f "$tree.partial/.quorin47-complete"
if ! patch -d "$tree.partial" -p1 --dry-run --forward --quiet <"$patch_file" >/dev/null; then
    log "the MinGW patch does not apply cleanly to JUCE 8.0.12"
    exit 1
fi
patch -d "$tree.partial" -p1 --forward --quiet <"$patch_file" >&2
mv "$tree.partial" "$tree"
touch "$stamp"
echo "$tree"
