# Sourced by the fetch scripts: other suites of the machine's own Debian archive through a private
# apt configuration in the cache. Nothing is installed into the system; apt (or apt-helper with the
# hash from the archive's signed index) checks every file it downloads.
# The caller sources common.sh first (for `cache` and `log`).

# The archive URI and keyring of the machine's own Debian entry (deb822 or one-line form).
archive_origin() {
    local f line
    archive_uri=""
    archive_keyring=""
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        read -r archive_uri archive_keyring < <(awk '
            /^[[:space:]]*$/ { if (u != "" && s !~ /-security|-updates|-backports/ && !done) { print u, k; done = 1 } u = ""; s = ""; k = ""; next }
            /^URIs:/ { u = $2 }
            /^Suites:/ { s = $2 }
            /^Signed-By:/ { k = $2 }
            END { if (u != "" && s !~ /-security|-updates|-backports/ && !done) print u, k }
        ' "$f" | grep -E '/debian/?( |$)' | head -n 1) || true
        [ -n "$archive_uri" ] && break
    done
    if [ -z "$archive_uri" ] && [ -f /etc/apt/sources.list ]; then
        line=$(grep -E '^deb[[:space:]]' /etc/apt/sources.list | grep -vE -- '-security|-updates|-backports' | grep -E '/debian/?[[:space:]]' | head -n 1 || true)
        archive_keyring=$(sed -nE 's/.*signed-by=([^] ]+).*/\1/p' <<<"$line")
        archive_uri=$(sed -E 's/^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?//' <<<"$line" | awk '{print $1}')
    fi
    [ -n "$archive_uri" ] || { log "no Debian archive entry found in the machine's apt sources"; return 1; }
    archive_uri="${archive_uri%/}"
    [ -n "$archive_keyring" ] || archive_keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    [ -f "$archive_keyring" ] || { log "keyring $archive_keyring is missing"; return 1; }
}

# archive_use TYPES SUITE: a private configuration for one suite (TYPES: deb or deb-src), its index
# read afresh. Sets apt_opts for apt-get and apt-cache.
archive_use() {
    local types="$1" suite="$2"
    archive_origin
    local dir="$cache/apt/$types-$suite"
    mkdir -p "$dir/sources.list.d" "$dir/lists/partial" "$dir/archives/partial"
    cat >"$dir/sources.list.d/archive.sources" <<SRC
Types: $types
URIs: $archive_uri
Suites: $suite
Components: main
Signed-By: $archive_keyring
SRC
    apt_opts=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$dir/sources.list.d"
              -o "Dir::State::Lists=$dir/lists" -o "Dir::Cache::Archives=$dir/archives"
              -o "Dir::State::Status=/dev/null" -o "APT::Sandbox::User=root")
    log "reading the $suite index ($types)"
    apt-get "${apt_opts[@]}" -qq update >&2 || { log "could not read the $suite index"; return 1; }
}

# archive_source PACKAGE FOLDER: the source package's files into FOLDER (apt checks them).
archive_source() {
    mkdir -p "$2"
    log "downloading the source package $1"
    (cd "$2" && apt-get "${apt_opts[@]}" -qq source --download-only "$1" >&2) ||
        { log "could not download the source package $1"; return 1; }
}

# archive_binary PACKAGE FOLDER: one binary package's .deb into FOLDER (apt checks it).
archive_binary() {
    mkdir -p "$2"
    log "downloading the package $1"
    (cd "$2" && apt-get "${apt_opts[@]}" -qq download "$1" >&2) ||
        { log "could not download the package $1"; return 1; }
}

# archive_source_file PACKAGE NAME_PATTERN FOLDER: files of a source package whose names match the
# pattern, each checked against the SHA-256 in the suite's signed source index. For packages whose
# .dsc the archive does not serve, so `apt-get source` cannot be used.
archive_source_file() {
    local package="$1" pattern="$2" folder="$3" record directory hash size name found=0
    record=$(apt-cache "${apt_opts[@]}" showsrc "$package" 2>/dev/null | awk 'NF == 0 { exit } { print }')
    [ -n "$record" ] || { log "$package is not in the source index"; return 1; }
    directory=$(sed -nE 's/^Directory: *//p' <<<"$record")
    mkdir -p "$folder"
    while read -r hash size name; do
        [[ "$name" =~ $pattern ]] || continue
        found=1
        [ -f "$folder/$name" ] && [ "$(sha256sum "$folder/$name" | cut -d' ' -f1)" = "$hash" ] && continue
        log "downloading $name"
        /usr/lib/apt/apt-helper "${apt_opts[@]}" download-file "$archive_uri/$directory/$name" "$folder/$name" \
            "SHA256:$hash" >&2 || { log "could not download $name, or its SHA-256 is not the index's"; return 1; }
    done < <(awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on { print $1, $2, $3 }' <<<"$record")
    [ "$found" = 1 ] || { log "no file of $package matches $pattern"; return 1; }
}
