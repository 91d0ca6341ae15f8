#!/usr/bin/env bash
# A signed release, as scripts/package.sh makes it given a certificate: with a throwaway
# self-signed code-signing certificate, into MAIN_BUILD_DIR/release-signed. Every signature (the
# installer, and the module and uninstaller it installs) verifies against that certificate, the
# unsigned release's installer carries none, and the signed module, installed into a fresh Wine
# prefix, passes Steinberg's validator. Usage: test-signing.sh MAIN_BUILD_DIR WINDOWS_BUILD_DIR
set -euo pipefail
script=test-signing
source "$(dirname "$0")/common.sh"
build="$(cd "${1:?usage: test-signing.sh MAIN_BUILD_DIR WINDOWS_BUILD_DIR}" && pwd)"
windows_build="$(cd "${2:?usage: test-signing.sh MAIN_BUILD_DIR WINDOWS_BUILD_DIR}" && pwd)"
version=$(project_version "$build")
work="$build/signing-test"
signed="$build/release-signed"
rm -rf "$work"
mkdir -p "$work"

log "a throwaway code-signing certificate"
head -c 32 /dev/urandom | base64 >"$work/password"
openssl req -x509 -newkey rsa:3072 -nodes -keyout "$work/key.pem" -out "$work/certificate.pem" -days 2 \
    -subj "/CN=Quorin47 Channel throwaway test signing" -addext "extendedKeyUsage=codeSigning" 2>/dev/null
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/certificate.pem" -out "$work/certificate.p12" \
    -passout "file:$work/password"
rm -f "$work/key.pem"

QUORIN47_SIGN_PKCS12="$work/certificate.p12" QUORIN47_SIGN_PASSWORD_FILE="$work/password" \
    bash "$root/scripts/package.sh" "$build" "$windows_build" "$signed" >/dev/null

verifies() { osslsigncode verify -CAfile "$work/certificate.pem" -in "$1" >"$work/verify.log" 2>&1; }
unsigned() { ! osslsigncode verify -CAfile "$work/certificate.pem" -in "$1" >/dev/null 2>&1; }

setup="Quorin47-Channel-$version-windows-x64-setup.exe"
check "the signed installer's signature verifies" verifies "$signed/$setup"
check "the unsigned release's installer carries none" unsigned "$build/release/$setup"

export WINEPREFIX="$work/wine-prefix" WINEDEBUG=-all
wine_prefix_ready
wine "$signed/$setup" /S && wineserver -w
installed="$WINEPREFIX/drive_c/Program Files/Common Files/VST3/Quorin47 Channel.vst3"
check "the installed module's signature verifies" \
    verifies "$installed/Contents/x86_64-win/Quorin47 Channel.vst3"
check "the installed uninstaller's signature verifies" \
    verifies "$WINEPREFIX/drive_c/Program Files/Brint/Quorin47 Channel/uninstall.exe"
check "Steinberg's validator passes the signed module" \
    bash "$root/scripts/validate.sh" windows "$installed" "$build/validator/windows-signed.log"

[ "$failures" -eq 0 ] || { log "$failures check(s) failed"; exit 1; }
log "every check passed"
