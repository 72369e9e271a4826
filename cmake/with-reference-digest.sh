#!/usr/bin/env bash
# Runs a cross-built test program (under Wine or qemu, the runner given first
# in COMMAND) with the native build's digest of every output as the one to
# match.
#     with-reference-digest.sh DIGEST_FILE COMMAND [ARGUMENTS...]
set -euo pipefail
reference=$1
shift
if [ ! -s "$reference" ]; then
    echo "no reference digest in $reference: run the native build's tests first (./test.sh does)" >&2
    exit 1
fi
PALETRIX_DIGEST_EXPECTED=$(cat "$reference")
export PALETRIX_DIGEST_EXPECTED
exec "$@"
