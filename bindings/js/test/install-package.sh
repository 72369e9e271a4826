#!/bin/sh
# install-package.sh STAGED CONSUMER: packs the package staged by the build
# with npm pack and installs the tarball into CONSUMER, a clean directory,
# as a user would (no registry: the package has no dependencies).
set -eu
staged=$1 consumer=$2
rm -rf "$consumer"
mkdir -p "$consumer"
tarball=$(cd "$staged" && npm pack --silent --pack-destination "$consumer" | tail -n 1)
cd "$consumer"
printf '{ "name": "paletrix-consumer", "private": true, "type": "module" }\n' >package.json
npm install --silent --no-audit --no-fund --offline "./$tarball"
echo "installed $tarball into $consumer"
