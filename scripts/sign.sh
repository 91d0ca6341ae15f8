#!/usr/bin/env bash
# Signs a Windows program or module in place with Authenticode (Debian's osslsigncode), with the
# certificate and key in the PKCS#12 file QUORIN47_SIGN_PKCS12, whose password is read from the
# file QUORIN47_SIGN_PASSWORD_FILE (never from the command line or the environment, so that it
# shows in no process list or log). QUORIN47_SIGN_TIMESTAMP_URL, when set, names an RFC 3161
# time-stamping service, so that the signature outlives the certificate. Usage: sign.sh FILE
set -euo pipefail
script=sign
source "$(dirname "$0")/common.sh"
file="${1:?usage: sign.sh FILE}"
: "${QUORIN47_SIGN_PKCS12:?names the PKCS#12 file}" "${QUORIN47_SIGN_PASSWORD_FILE:?names the password file}"

timestamp=()
[ -z "${QUORIN47_SIGN_TIMESTAMP_URL:-}" ] || timestamp=(-ts "$QUORIN47_SIGN_TIMESTAMP_URL")
osslsigncode sign -pkcs12 "$QUORIN47_SIGN_PKCS12" -readpass "$QUORIN47_SIGN_PASSWORD_FILE" -h sha256 \
    -n "Quorin47 Channel" -i "https://brint.example" "${timestamp[@]}" -in "$file" -out "$file.signed" >/dev/null
mv "$file.signed" "$file"
log "signed $(basename "$file")"
