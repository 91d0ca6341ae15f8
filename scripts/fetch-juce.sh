#!/usr/bin/env bash
# Fetches JUCE 8 as Debian's source package (suite trixie) into a cache folder outside the
# work tree and prints the path of the unpacked, patched tree. apt checks the files against
# the archive's signed index; only a JUCE whose major version is 8 is accepted.
set -euo pipefail

cache="${QUORIN47_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorin47}"
suite="${QUORIN47_JUCE_SUITE:-trixie}"
mkdir -p "$cache"

log() { echo "fetch-juce: $*" >&2; }

# Reuse a tree unpacked earlier.
existing=$(find "$cache" -maxdepth 1 -type d -name 'juce-8.*' 2>/dev/null | sort | tail -n 1)
if [ -n "$existing" ] && [ -f "$existing/CMakeLists.txt" ] && [ -f "$existing/.quorin47-complete" ]; then
    echo "$existing"
    exit 0
fi

# Read the archive URI and keyring of the machine's own Debian entry (deb822 or one-line form).
uri=""
keyring=""
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    read -r uri keyring < <(awk '
        /^[[:space:]]*$/ { if (u != "" && s !~ /-security|-updates|-backports/ && !done) { print u, k; done = 1 } u = ""; s = ""; k = ""; next }
        /^URIs:/ { u = $2 }
        /^Suites:/ { s = $2 }
        /^Signed-By:/ { k = $2 }
        END { if (u != "" && s !~ /-security|-updates|-backports/ && !done) print u, k }
    ' "$f" | grep -E '/debian/?( |$)' | head -n 1) || true
    [ -n "$uri" ] && break
done
if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    line=$(grep -E '^deb[[:space:]]' /etc/apt/sources.list | grep -vE -- '-security|-updates|-backports' | grep -E '/debian/?[[:space:]]' | head -n 1 || true)
    keyring=$(sed -nE 's/.*signed-by=([^] ]+).*/\1/p' <<<"$line")
    uri=$(sed -E 's/^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?//' <<<"$line" | awk '{print $1}')
fi
[ -n "$uri" ] || { log "no Debian archive entry found in the machine's apt sources"; exit 1; }
[ -n "$keyring" ] || keyring=/usr/share/keyrings/debian-archive-keyring.gpg
[ -f "$keyring" ] || { log "keyring $keyring is missing"; exit 1; }

apt_dir="$cache/apt"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial"
cat >"$apt_dir/sources.list.d/juce.sources" <<SRC
Types: deb-src
URIs: $uri
Suites: $suite
Components: main
Signed-By: $keyring
SRC
apt_opts=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
          -o "Dir::State::Lists=$apt_dir/lists" -o "APT::Sandbox::User=root")

log "reading the $suite source index"
apt-get "${apt_opts[@]}" -qq update >&2

download="$cache/download"
rm -rf "$download"
mkdir -p "$download"
log "downloading the juce source package"
(cd "$download" && apt-get "${apt_opts[@]}" -qq source --download-only juce >&2)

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
