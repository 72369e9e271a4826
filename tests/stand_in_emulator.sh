#!/usr/bin/env bash
# Stands in for an emulator (Wine under cmake/wine-run.sh, or the EMULATOR
# of tests/run_to_the_end.cmake) in the tests of those runners: it runs
# nothing and ends as it is told, whatever a real one would do.
#     stand_in_emulator.sh [--stdout TEXT] [--stderr TEXT] [--report FILE] [--exit CODE] [PROGRAM ARGUMENTS...]
# TEXT goes through printf's %b (\r\n ends a line as a Windows program
# does); FILE is copied to where --gtest_output=xml:PATH among the program's
# arguments asks, as if the program had written its report. Asked to make a
# Wine prefix it fails: its tests give wine-run.sh one.
set -euo pipefail

out="" err="" report="" code=0 destination=""
while [ $# -gt 0 ]; do
    case "$1" in
        --stdout) out=$2 && shift 2 ;;
        --stderr) err=$2 && shift 2 ;;
        --report) report=$2 && shift 2 ;;
        --exit) code=$2 && shift 2 ;;
        --gtest_output=xml:*) destination=${1#--gtest_output=xml:} && shift ;;
        wineboot | --wait) echo "stand-in emulator: asked to make a Wine prefix ($*)" >&2 && exit 1 ;;
        *) shift ;;
    esac
done
printf '%b' "$out"
printf '%b' "$err" >&2
if [ -n "$report" ]; then
    [ -n "$destination" ] || { echo "stand-in emulator: --report without --gtest_output=xml:" >&2; exit 2; }
    cp "$report" "$destination"
fi
exit "$code"
