#!/usr/bin/env bash
# Runs one of the README's compiled hosts as a reader copies it, from a
# directory laid out as the checkout (the binding's folder, the native
# library where a build puts it): the first LANGUAGE block holding KEY saved
# as SAVED, then the first sh block naming SAVED run with sh -e. Fails
# unless the README says where the program goes, the program prints what
# its comments say, and nothing the commands wrote lies outside build/.
#     check-readme-commands.sh README csharp|pascal KEY SAVED LIBRARY_DIR WORK
set -euo pipefail

readme=$1 language=$2 key=$3 saved=$4 library_dir=$5 work=$6
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
case "$language" in
    csharp) binding=dotnet comment='s|.*; *// \(.*\)$|\1|p' ;;
    pascal) binding=pascal comment='s|^ *WriteLn.*{ \(.*\) }$|\1|p' ;;
    *) echo "usage: check-readme-commands.sh README csharp|pascal KEY SAVED LIBRARY_DIR WORK" >&2; exit 2 ;;
esac

# shellcheck source=readme-checks.sh
. "$here/readme-checks.sh"

grep -qF "\`$saved\`" "$readme" || { echo "the README does not say that the program is $saved" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work/bindings" "$work/build/native/bin" "$work/$(dirname "$saved")"
cp -R "$here/$binding" "$work/bindings/"
ln -s "$(cd "$library_dir" && pwd)"/libpaletrix.so* "$work/build/native/bin/"
block "$language" "$key" >"$work/$saved" || { echo "the README has no $language block with $key" >&2; exit 1; }
block sh "$saved" >"$work/commands.sh" || { echo "the README has no commands for $saved" >&2; exit 1; }
sources=$(outside_build "$work")

expected=$(sed -n "$comment" "$work/$saved")
[ -n "$expected" ] || { echo "$saved says nowhere what it prints" >&2; exit 1; }
printed=$(cd "$work" && env -u LD_LIBRARY_PATH sh -e commands.sh 2>&1) ||
    { printf '%s\n' "$printed" >&2; echo "the README's commands for $saved fail" >&2; exit 1; }
if [ "$(tail -n "$(wc -l <<<"$expected")" <<<"$printed")" != "$expected" ]; then
    printf '%s\n' "$printed" >&2
    echo "$saved does not print what its comments say:" >&2
    printf '%s\n' "$expected" >&2
    exit 1
fi
left=$(comm -13 <(echo "$sources") <(outside_build "$work"))
if [ -n "$left" ]; then
    echo "the README's commands for $saved leave files outside build/:" >&2
    printf '%s\n' "$left" >&2
    exit 1
fi
echo "the README's $saved, built and run as it shows, prints what its comments say and leaves nothing outside build/"
