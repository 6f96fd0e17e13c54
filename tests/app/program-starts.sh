#!/usr/bin/env bash
# The desktop program started as a person starts it, with a file named on its
# command line: it shows its main window with the file in its list and ends
# cleanly. In the sanitizer build any report of AddressSanitizer, UBSan or
# LeakSanitizer ends it with an error, and the test fails.
#
# Usage: program-starts.sh <program> <catalogue>
set -euo pipefail
program=$1 catalogue=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A folder of its own: the program keeps its settings beside itself there, and
# finds its catalogue there (not in the build folder).
mkdir "$work/bin" "$work/home"
ln "$program" "$work/bin/" 2>/dev/null || cp "$program" "$work/bin/"
cp "$catalogue" "$work/bin/"

clip=$work/home/clip.mp4
ffmpeg -v error -nostdin -f lavfi -i testsrc2=size=160x120:rate=25 -f lavfi -i sine=frequency=440 \
    -t 1 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac "$clip"

status=0
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config CLARVIX_STARTUP_REPORT=quit \
    timeout 300 "$work/bin/$(basename "$program")" "$clip" >"$work/out" 2>"$work/err" || status=$?
if [ "$status" -ne 0 ]; then
    cat "$work/err" >&2
    echo "the program ended with status $status" >&2
    exit 1
fi
grep -q "main window shown after" "$work/err" || { cat "$work/err" >&2; echo "no main window was shown" >&2; exit 1; }
# The first showing stored the current profile's defaults beside the program.
[ -s "$work/bin/quenvoipodclarvix.ini" ] || { echo "no settings file beside the program" >&2; exit 1; }
