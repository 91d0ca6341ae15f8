#!/usr/bin/env bash
# Checks the release in MAIN_BUILD_DIR/release the way users meet it: the Windows installer in a
# fresh private Wine prefix (install, upgrade, uninstall, a folder it cannot write), the Debian
# package unpacked into a temporary root, the archive unpacked into a temporary home.
# Usage: test-release.sh MAIN_BUILD_DIR WINDOWS_BUILD_DIR
set -euo pipefail
script=test-release
source "$(dirname "$0")/common.sh"
build="$(cd "${1:?usage: test-release.sh MAIN_BUILD_DIR WINDOWS_BUILD_DIR}" && pwd)"
windows_build="$(cd "${2:?usage: test-release.sh MAIN_BUILD_DIR WINDOWS_BUILD_DIR}" && pwd)"
release="$build/release"
work="$build/release-test"
version=$(project_version "$build")

contains() { grep -qF -- "$2" <<<"$1"; }
lacks() { ! grep -qF -- "$2" <<<"$1"; }

rm -rf "$work"
mkdir -p "$work"
# In a subshell a failed check would not be counted: the folder change goes inside the command.
check "SHA256SUMS matches the artefacts" bash -c 'cd "$1" && sha256sum --quiet -c SHA256SUMS' _ "$release"

# ---- Windows installer --------------------------------------------------------------------------
setup="$release/Quorin47-Channel-$version-windows-x64-setup.exe"
export WINEPREFIX="$work/wine-prefix" WINEDEBUG=-all
drive_c="$WINEPREFIX/drive_c"
common_vst3="$drive_c/Program Files/Common Files/VST3"
bundle="$common_vst3/Quorin47 Channel.vst3"
install_dir="$drive_c/Program Files/Brint/Quorin47 Channel"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorin47 Channel'
wine_prefix_ready

check "the installer is a 64-bit program" contains "$(x86_64-w64-mingw32-objdump -f "$setup")" "pei-x86-64"
check "the installer asks for administrator rights" grep -qa 'requireAdministrator' "$setup"
strings_in_setup=$(strings -el "$setup")
for value in "Brint" "Quorin47 Channel" "$version.0"; do
    check "the installer's version resource names $value" contains "$strings_in_setup" "$value"
done

# A plug-in of someone else's, already in the folder.
other="$common_vst3/Other Plug-in.vst3/Contents/x86_64-win"
mkdir -p "$other"
echo "not ours" >"$other/Other Plug-in.vst3"

install() { wine "$setup" /S; local status=$?; wineserver -w; return $status; }
check "silent install" install
check "the bundle is where Windows hosts look" test -f "$bundle/Contents/x86_64-win/Quorin47 Channel.vst3"
check "with its moduleinfo.json" test -f "$bundle/Contents/Resources/moduleinfo.json"
for file in LICENSE.txt README.txt uninstall.exe; do
    check "$file beside the uninstaller" test -f "$install_dir/$file"
done
entry=$(wine reg query "$uninstall_key" /reg:64 2>/dev/null | tr -d '\r')
for row in "DisplayName    REG_SZ    Quorin47 Channel" "DisplayVersion    REG_SZ    $version" \
    "Publisher    REG_SZ    Brint" 'InstallLocation    REG_SZ    C:\Program Files\Brint\Quorin47 Channel' \
    'UninstallString    REG_SZ    "C:\Program Files\Brint\Quorin47 Channel\uninstall.exe"' \
    'QuietUninstallString    REG_SZ    "C:\Program Files\Brint\Quorin47 Channel\uninstall.exe" /S' \
    "NoModify    REG_DWORD    0x1" "NoRepair    REG_DWORD    0x1" "EstimatedSize    REG_DWORD    0x"; do
    check "uninstall entry: $row" contains "$entry" "$row"
done

# The installed module sounds like the one in the build tree.
host="$windows_build/tools/vst3host/quorin47-vst3host.exe"
perl -e 'print pack("d<*", map { 0.6 * sin($_ * 0.021) + 0.05 * sin($_ * 0.9) } 0 .. 2 * 12000 - 1)' >"$work/input.raw"
render() { # bundle (Linux path), output
    wine "$host" render "$(wine_path "$1")" --input "$(wine_path "$work/input.raw")" --output "$(wine_path "$2")" \
        --rate 48000 --block 256 --channels 2 >/dev/null
}
render "$bundle" "$work/installed.raw" || true
render "$(artefact "$windows_build" vst3_bundle)" "$work/built.raw" || true
check "the installed module renders" test -s "$work/installed.raw"
check "the same samples as the build tree's module" cmp -s "$work/installed.raw" "$work/built.raw"
check "Steinberg's validator passes the installed bundle" \
    bash "$root/scripts/validate.sh" windows "$bundle" "$build/validator/windows-installed.log"

check "a second install on top" install
entries=$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /reg:64 2>/dev/null | grep -c 'Quorin47' || true)
check "leaves one uninstall entry (found $entries)" test "$entries" -eq 1

uninstall() { wine "C:\\Program Files\\Brint\\Quorin47 Channel\\uninstall.exe" /S; local status=$?; wineserver -w; return $status; }
check "silent uninstall" uninstall
check "no bundle left" test ! -e "$bundle"
check "no folder of ours left" test ! -e "$drive_c/Program Files/Brint"
no_entry() { contains "$(wine reg query "$uninstall_key" /reg:64 2>&1)" "Unable to find the specified registry key"; }
check "no uninstall entry left" no_entry
check "the other plug-in stays" test -f "$other/Other Plug-in.vst3"

# A plug-in folder that cannot be written (a file stands where the folder should be).
rm -rf "$common_vst3"
echo "in the way" >"$common_vst3"
status=0
install || status=$?
check "an unwritable plug-in folder fails the install (exit $status)" test "$status" -ne 0
check "and changes nothing" test ! -e "$drive_c/Program Files/Brint"
check "nor registers anything" no_entry
rm -f "$common_vst3"

# ---- Debian package -----------------------------------------------------------------------------
deb="$release/quorin47-channel_${version}-1_amd64.deb"
info=$(dpkg-deb -I "$deb")
contents=$(dpkg-deb -c "$deb")
for field in "Package: quorin47-channel" "Version: $version-1" "Architecture: amd64" "Depends: libc6" \
    "Maintainer: Brint"; do
    check "package field $field" contains "$info" "$field"
done
for path in "./usr/lib/vst3/Quorin47 Channel.vst3/Contents/x86_64-linux/Quorin47 Channel.so" \
    "./usr/lib/vst3/Quorin47 Channel.vst3/Contents/Resources/moduleinfo.json" \
    "./usr/lib/lv2/Quorin47 Channel.lv2/manifest.ttl" "./usr/share/doc/quorin47-channel/copyright" \
    "./usr/share/doc/quorin47-channel/changelog.Debian.gz"; do
    check "package holds $path" contains "$contents" "$path"
done
deb_root="$work/deb-root"
dpkg-deb -x "$deb" "$deb_root"
check "lilv finds the LV2 in the unpacked package" \
    contains "$(LV2_PATH="$deb_root/usr/lib/lv2" lv2ls)" "https://brint.example/plugins/quorin47-channel"
check "Steinberg's validator passes the packaged VST3" \
    bash "$root/scripts/validate.sh" linux "$deb_root/usr/lib/vst3/Quorin47 Channel.vst3" "$build/validator/deb.log"
lintian_report=$(lintian --fail-on error,warning --display-info "$deb" 2>&1) && lintian_status=0 || lintian_status=$?
echo "$lintian_report" | sed 's/^/    lintian: /'
check "lintian reports no errors or warnings" test "$lintian_status" -eq 0

# ---- Archive for any Linux ----------------------------------------------------------------------
home="$work/home"
mkdir -p "$home/.vst3" "$home/.lv2" "$work/unpacked"
tar -xJf "$release/Quorin47-Channel-$version-linux-x86_64.tar.xz" -C "$work/unpacked"
unpacked="$work/unpacked/Quorin47-Channel-$version-linux-x86_64"
check "the archive holds the licence and the readme" test -f "$unpacked/LICENSE" -a -f "$unpacked/README.txt"
mv "$unpacked/Quorin47 Channel.vst3" "$home/.vst3/"
mv "$unpacked/Quorin47 Channel.lv2" "$home/.lv2/"
for bundle_path in "$home/.vst3/Quorin47 Channel.vst3" "$home/.lv2/Quorin47 Channel.lv2"; do
    output="$work/$(basename "$bundle_path").wav"
    HOME="$home" "$build/tools/render/quorin47-render" --plugin "$bundle_path" --output "$output" >/dev/null 2>&1 || true
    check "the offline host renders through $(basename "$bundle_path") from the archive" test -s "$output"
done

if [ "$failures" -ne 0 ]; then
    echo "test-release: $failures check(s) failed"
    exit 1
fi
echo "test-release: every check passed"
