#!/usr/bin/env bash
# Makes the release from what the builds produced, into MAIN_BUILD_DIR/release, named with the
# version the CMake project declares: the Windows installer (NSIS), the Debian package and an
# archive for any Linux, with their SHA-256 sums. Given a certificate (QUORIN47_SIGN_PKCS12 and
# QUORIN47_SIGN_PASSWORD_FILE, see sign.sh), the Windows module, the installer and the uninstaller
# it writes are signed; without one they are unsigned, and it says so.
# Usage: package.sh MAIN_BUILD_DIR WINDOWS_BUILD_DIR [RELEASE_DIR (MAIN_BUILD_DIR/release)]
set -euo pipefail
script=package
source "$(dirname "$0")/common.sh"
build="$(cd "${1:?usage: package.sh MAIN_BUILD_DIR WINDOWS_BUILD_DIR}" && pwd)"
windows_build="${2:?usage: package.sh MAIN_BUILD_DIR WINDOWS_BUILD_DIR}"

version=$(project_version "$build")
[ -n "$version" ] || { log "no project version in $build/CMakeCache.txt"; exit 1; }
vst3=$(artefact "$build" vst3_bundle)
lv2=$(artefact "$build" lv2_bundle)
windows_vst3=$(artefact "$windows_build" vst3_bundle)

signing=0
if [ -n "${QUORIN47_SIGN_PKCS12:-}" ] || [ -n "${QUORIN47_SIGN_PASSWORD_FILE:-}" ]; then
    [ -f "${QUORIN47_SIGN_PKCS12:-}" ] && [ -f "${QUORIN47_SIGN_PASSWORD_FILE:-}" ] ||
        { log "QUORIN47_SIGN_PKCS12 and QUORIN47_SIGN_PASSWORD_FILE must both name files"; exit 1; }
    signing=1
fi

missing=()
tools=(makensis lintian dpkg-deb dpkg-shlibdeps x86_64-w64-mingw32-strip)
[ "$signing" -eq 0 ] || tools+=(osslsigncode)
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
for bundle in "$vst3" "$lv2" "$windows_vst3"; do
    [ -d "$bundle" ] || missing+=("$bundle")
done
[ "${#missing[@]}" -eq 0 ] || { log "missing: ${missing[*]}"; exit 1; }

out="${3:-$build/release}"
stage="$out-stage"
rm -rf "$out" "$stage"
mkdir -p "$out" "$stage"
# Dates in the packages are the last commit's, so the same sources package the same.
epoch=$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)
export SOURCE_DATE_EPOCH="$epoch"

# Bundles as shipped: binaries without symbols, plain permissions.
ship_bundle() { # source bundle, destination folder, strip command
    cp -r "$1" "$2/"
    local copy
    copy="$2/$(basename "$1")"
    find "$copy" -type f \( -name '*.so' -o -path '*/x86_64-win/*' \) -exec "$3" --strip-unneeded \
        --remove-section=.comment --remove-section=.note {} +
    find "$copy" -type d -exec chmod 0755 {} +
    find "$copy" -type f -exec chmod 0644 {} +
}

# Windows installer.
log "Windows installer"
mkdir -p "$stage/windows"
ship_bundle "$windows_vst3" "$stage/windows" x86_64-w64-mingw32-strip
setup="$out/Quorin47-Channel-$version-windows-x64-setup.exe"
sign_uninstaller=()
if [ "$signing" -eq 1 ]; then
    bash "$root/scripts/sign.sh" "$stage/windows/Quorin47 Channel.vst3/Contents/x86_64-win/Quorin47 Channel.vst3"
    sign_uninstaller=(-DSIGN_COMMAND="bash \"$root/scripts/sign.sh\"")
else
    log "no certificate (QUORIN47_SIGN_PKCS12, QUORIN47_SIGN_PASSWORD_FILE): the Windows module, installer and uninstaller are unsigned"
fi
makensis -V2 -NOCD -DVERSION="$version" -DBUNDLE="$stage/windows/Quorin47 Channel.vst3" \
    -DLICENSE_FILE="$root/LICENSE" -DREADME_FILE="$root/packaging/README-user.txt" -DOUTFILE="$setup" \
    "${sign_uninstaller[@]}" "$root/packaging/windows/installer.nsi" >&2
[ "$signing" -eq 0 ] || bash "$root/scripts/sign.sh" "$setup"

# Debian package: both bundles where Linux hosts scan, the licences and changelogs.
log "Debian package"
package=quorin47-channel
deb_root="$stage/deb"
doc="$deb_root/usr/share/doc/$package"
mkdir -p "$deb_root/DEBIAN" "$deb_root/usr/lib/vst3" "$deb_root/usr/lib/lv2" "$doc"
ship_bundle "$vst3" "$deb_root/usr/lib/vst3" strip
ship_bundle "$lv2" "$deb_root/usr/lib/lv2" strip
install -m 0644 "$root/packaging/debian/copyright" "$doc/copyright"
mkdir -p "$deb_root/usr/share/lintian/overrides"
install -m 0644 "$root/packaging/debian/lintian-overrides" "$deb_root/usr/share/lintian/overrides/$package"
gzip -9n <"$root/CHANGELOG.md" >"$doc/changelog.gz"
{
    echo "$package ($version-1) unstable; urgency=medium"
    echo
    echo "  * Release $version (see changelog.gz)."
    echo
    echo " -- Brint <support@brint.example>  $(date -R -u -d "@$epoch")"
} | gzip -9n >"$doc/changelog.Debian.gz"
chmod 0644 "$doc"/*.gz
mkdir -p "$stage/shlibs/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: amd64\n' "$package" "$package" >"$stage/shlibs/debian/control"
mapfile -t binaries < <(find "$deb_root/usr/lib" -type f -name '*.so')
depends=$(cd "$stage/shlibs" && dpkg-shlibdeps -O "${binaries[@]/#/-e}" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { log "dpkg-shlibdeps found no dependencies"; exit 1; }
cat >"$deb_root/DEBIAN/control" <<CONTROL
Package: $package
Version: $version-1
Architecture: amd64
Maintainer: Brint <support@brint.example>
Installed-Size: $(du -sk "$deb_root/usr" | cut -f1)
Depends: $depends
Section: sound
Priority: optional
Homepage: https://brint.example
Description: analogue mixing-console channel as a VST3 and LV2 plug-in
 Quorin47 Channel runs a track's audio through an oversampled model of one
 input channel of an analogue mixing console: its "Amplifier B" current-driver
 stage, with drive, operating level and a seed-driven scatter of component
 tolerances ("Channel DNA") unique to each channel. All channels in one host
 process meet on a console and take free channel numbers there.
 .
 This package installs the VST3 into /usr/lib/vst3 and the LV2 into
 /usr/lib/lv2, where Linux hosts look for them.
CONTROL
(cd "$deb_root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$deb_root/DEBIAN/md5sums"
chmod 0644 "$deb_root/DEBIAN/control" "$deb_root/DEBIAN/md5sums"
deb="$out/${package}_${version}-1_amd64.deb"
dpkg-deb --root-owner-group -Zxz --build "$deb_root" "$deb" >&2

# Archive for other distributions: both bundles, the licence and the readme.
log "Linux archive"
name="Quorin47-Channel-$version-linux-x86_64"
mkdir -p "$stage/$name"
# The same shipped bundles as in the package, stripped once.
cp -r "$deb_root/usr/lib/vst3/Quorin47 Channel.vst3" "$deb_root/usr/lib/lv2/Quorin47 Channel.lv2" "$stage/$name/"
install -m 0644 "$root/LICENSE" "$stage/$name/LICENSE"
install -m 0644 "$root/packaging/README-user.txt" "$stage/$name/README.txt"
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" -C "$stage" -cJf "$out/$name.tar.xz" "$name"

rm -rf "$stage"
(cd "$out" && sha256sum -- *.exe *.deb *.tar.xz >SHA256SUMS)
log "release in $out:"
(cd "$out" && ls -l >&2 && cat SHA256SUMS)
