#!/usr/bin/env bash
# Unpacks upstream JUCE 8.0.12 from the shared tarball (default ../shared/juce beside the
# checkout) into the cache folder, once, after checking its SHA-256, and prints the tree's path.
# Exit 0: printed; 3: no tarball here (the caller skips the upstream build); other: an error.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${QUORIN47_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorin47}"
tarball="${QUORIN47_UPSTREAM_JUCE:-$root/../shared/juce/juce-8.0.12.tar.xz}"
version=8.0.12
tree="$cache/upstream/JUCE-$version"

log() { echo "fetch-upstream-juce: $*" >&2; }

if [ -f "$tree/.quorin47-complete" ]; then
    echo "$tree"
    exit 0
fi
if [ ! -f "$tarball" ]; then
    log "no upstream JUCE tarball at $tarball"
    exit 3
fi
if [ ! -f "$tarball.sha256" ]; then
    log "no checksum file $tarball.sha256 beside the tarball"
    exit 1
fi
expected=$(awk '{print $1; exit}' "$tarball.sha256")
actual=$(sha256sum "$tarball" | awk '{print $1}')
if [ "$expected" != "$actual" ]; then
    log "checksum mismatch for $tarball: expected $expected, got $actual"
    exit 1
fi

log "unpacking JUCE $version into $tree"
mkdir -p "$cache/upstream"
rm -rf "$tree" "$tree.partial"
mkdir -p "$tree.partial"
tar -xJf "$tarball" -C "$tree.partial"
[ -f "$tree.partial/JUCE-$version/CMakeLists.txt" ] || { log "the tarball holds no JUCE-$version tree"; exit 1; }
mv "$tree.partial/JUCE-$version" "$tree"
rm -rf "$tree.partial"
touch "$tree/.quorin47-complete"
echo "$tree"
