#!/usr/bin/env bash
# Runs a Windows test program under Wine with the native build's digest of
# every output as the one to match.
#     with-reference-digest.sh DIGEST_FILE PROGRAM [ARGUMENTS...]
set -euo pipefail
reference=$1
shift
if [ ! -s "$reference" ]; then
    echo "no reference digest in $reference: run the native build's tests first (./test.sh does)" >&2
    exit 1
fi
PALETRIX_DIGEST_EXPECTED=$(cat "$reference")
export PALETRIX_DIGEST_EXPECTED
exec "$(dirname "${BASH_SOURCE[0]}")/wine-run.sh" "$@"
