#!/usr/bin/env bash
# Fetches JUCE 8 as Debian's source package (suite trixie) into a cache folder outside the
# work tree and prints the path of the unpacked, patched tree. apt checks the files against
# the archive's signed index; only a JUCE whose major version is 8 is accepted.
set -euo pipefail
script=fetch-juce
source "$(dirname "$0")/common.sh"
suite="${QUORIN47_JUCE_SUITE:-trixie}"
mkdir -p "$cache"
# shellcheck source=debian-archive.sh
source "$root/scripts/debian-archive.sh"

# Reuse a tree unpacked earlier.
existing=$(find "$cache" -maxdepth 1 -type d -name 'juce-8.*' 2>/dev/null | sort | tail -n 1)
if [ -n "$existing" ] && [ -f "$existing/CMakeLists.txt" ] && [ -f "$existing/.quorin47-complete" ]; then
    echo "$existing"
    exit 0
fi

archive_use deb-src "$suite"
download="$cache/download"
rm -rf "$download"
archive_source juce "$download"

dsc=$(find "$download" -maxdepth 1 -name 'juce_*.dsc' | head -n 1)
[ -n "$dsc" ] || { log "no juce source package was downloaded"; exit 1; }
version=$(sed -nE 's/^Version: *//p' "$dsc" | head -n 1)
case "$version" in
    8.*) ;;
    *) log "refusing JUCE version '$version': major version 8 is required"; exit 1 ;;
esac

tree="$cache/juce-$version"
rm -rf "$tree"
log "unpacking JUCE $version"
dpkg-source -x "$dsc" "$tree" >&2
touch "$tree/.quorin47-complete"
rm -rf "$download"
echo "$tree"
