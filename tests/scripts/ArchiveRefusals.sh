#!/usr/bin/env bash
# What the fetch scripts do with a package the archive does not have and with a file whose SHA-256
# is not the one in the archive's signed index: each stops with a message naming it.
set -uo pipefail
script=archive-refusals
source "$(dirname "$0")/../../scripts/common.sh"
cache=$(mktemp -d)
trap 'rm -rf "$cache"' EXIT
source "$root/scripts/debian-archive.sh"
failures=0
expect_refusal() { # description, expected message, command...
    local what="$1" message="$2" output status
    shift 2
    output=$( ("$@") 2>&1) && status=0 || status=$?
    if [ "$status" -ne 0 ] && grep -qF -- "$message" <<<"$output"; then
        echo "ok: $what"
    else
        echo "FAILED: $what (exit $status)"
        echo "$output" | tail -n 5
        failures=$((failures + 1))
    fi
}

set -e
archive_use deb sid
expect_refusal "a package the archive does not have" "could not download the package no-such-package-q47" \
    archive_binary no-such-package-q47 "$cache/download"

archive_use deb-src trixie
# The index's SHA-256 of one file replaced, as a damaged or tampered download would disagree with it.
apt-cache() {
    command apt-cache "$@" | sed -E 's/^ [0-9a-f]{64} ([0-9]+ vst3sdk_[^ ]*orig-base\.tar\.gz)$/ '"$(printf '0%.0s' {1..64})"' \1/'
}
expect_refusal "a file whose SHA-256 is not the index's" \
    "could not download vst3sdk_3.7.10.14+~4.13.3.orig-base.tar.gz, or its SHA-256 is not the index's" \
    archive_source_file vst3sdk 'orig-base\.tar\.gz$' "$cache/download"
unset -f apt-cache
expect_refusal "a source package without the files asked for" "no file of vst3sdk matches" \
    archive_source_file vst3sdk 'no-such-file$' "$cache/download"
[ "$failures" -eq 0 ]
