#!/usr/bin/env bash
# Installs the build into a temporary prefix with `cmake --install` and meets
# the program there as a user would: the layout, the desktop entry, the icon,
# the manual and its pages; the installed converter converting a clip with the
# installed catalogue, also after the prefix has moved; the installed window
# program starting; the settings kept in the user's configuration folder.
# Usage: check-install.sh <build folder>
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/installed-program.sh"

prefix=$work/prefix
"${CMAKE:-cmake}" --install "$build" --prefix "$prefix" >/dev/null
check_layout "$prefix"

export HOME=$work/home XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME"
check_profiles "$prefix"

# A clip of a second, converted for the iPod (H.264, 320x240, AAC).
ffmpeg -v error -f lavfi -i testsrc2=size=176x144:rate=25 -f lavfi -i sine=frequency=440 -t 1 \
    -pix_fmt yuv420p -c:v mpeg4 -c:a aac "$work/clip.mp4"
if output=$("$prefix/bin/clarvix-convert" --profile 1 --output-dir "$work/out" --quiet "$work/clip.mp4"); then
    [ "$output" = "$work/out/clip_(new).mp4" ] || fail "the converter reported '$output'"
    streams=$(ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 "$work/out/clip_(new).mp4")
    [ "$streams" = $'h264,320,240\naac' ] || fail "the converted clip holds: $streams"
else
    fail "the installed converter failed to convert"
fi

# The settings went to the configuration folder, not into <prefix>/bin.
[ -f "$XDG_CONFIG_HOME/quenvoipodclarvix/quenvoipodclarvix.ini" ] ||
    fail "no settings file in \$XDG_CONFIG_HOME/quenvoipodclarvix"
[ ! -e "$prefix/bin/quenvoipodclarvix.ini" ] || fail "settings were written into $prefix/bin"

# The catalogue read is the installed one: without it the converter says
# where it looked. (The profile names are built in; what a profile produces
# comes from the catalogue.)
mv "$prefix/share/quenvoipodclarvix/quenvoipodformat.ini" "$work/catalogue.ini"
if message=$("$prefix/bin/clarvix-convert" --print-options --profile 1 "$work/clip.mp4" 2>&1); then
    fail "the converter prepared a conversion without its catalogue"
else
    grep -qF "$prefix/share/quenvoipodclarvix/quenvoipodformat.ini" <<<"$message" ||
        fail "without its catalogue the converter said: $message"
fi
mv "$work/catalogue.ini" "$prefix/share/quenvoipodclarvix/quenvoipodformat.ini"

# Any prefix: the whole tree moved elsewhere still finds its files.
mv "$prefix" "$work/moved"
check_profiles "$work/moved"
"$work/moved/bin/clarvix-convert" --print-options --profile 1 "$work/clip.mp4" >/dev/null ||
    fail "the moved converter did not find its catalogue"

# The window program starts from the installed tree and shows its window.
if ! report=$(QT_QPA_PLATFORM=offscreen CLARVIX_STARTUP_REPORT=quit timeout 60 \
    "$work/moved/bin/quenvoipodclarvix" 2>&1) || ! grep -q 'main window shown' <<<"$report"; then
    fail "the installed program did not show its window: $report"
fi
[ ! -e "$work/moved/bin/quenvoipodclarvix.ini" ] || fail "the program wrote its settings into bin"

[ "$failures" -eq 0 ] || exit 1
echo "the installed program checks out"
