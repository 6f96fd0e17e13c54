#!/usr/bin/env bash
# Builds the Debian package from the existing build with cpack (as `make
# package` does) and checks it with dpkg-deb: its fields, a dependency on the
# package of every library the executables link (dpkg-shlibdeps found them),
# its files, and the packaged converter running from the unpacked tree.
# Usage: check-package.sh <build folder>
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/installed-program.sh"

if ! (cd "$build" && "${CPACK:-cpack}" -G DEB -B "$work/package") >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    exit 1
fi
deb=$(echo "$work"/package/quenvoipodclarvix_*_amd64.deb)
[ -f "$deb" ] || { echo "FAIL: no package in $work/package" >&2; exit 1; }
echo "$(basename "$deb"):"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = quenvoipodclarvix ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = 1.6.0.0 ] || fail "Version is '$(field Version)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = video ] || fail "Section is '$(field Section)'"
depends=$(field Depends | tr ',' '\n' | sed -E 's/^ *//; s/ .*//')
grep -q xdg-utils <<<"$(field Recommends)" || fail "xdg-utils, which opens the manual, is not recommended"

dpkg-deb --extract "$deb" "$work/root"
root=$work/root/usr
check_layout "$root"

# Each library the executables link comes from a package the package depends on.
for program in "$root/bin/quenvoipodclarvix" "$root/bin/clarvix-convert"; do
    # Where the loader finds each one (ldd; ldconfig is not on a user's PATH).
    resolved=$(ldd "$program")
    for library in $(readelf -d "$program" | sed -nE 's/.*\(NEEDED\).*\[(.*)\]/\1/p'); do
        # "lib.so => /path (address)", or "/path (address)" for the loader itself.
        path=$(awk -v lib="$library" '$1 == lib && $2 == "=>" { print $3; exit }
                                      $1 ~ "/" && $1 ~ ("/" lib "$") { print $1; exit }' <<<"$resolved")
        [ -n "$path" ] || { fail "$library of $(basename "$program") is not on this system"; continue; }
        # /lib is /usr/lib on Debian 12; dpkg knows a library by one of the two names.
        owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null || dpkg -S "$path" 2>/dev/null || true)
        owner=$(sed -n '1s/:.*//p' <<<"$owner")
        grep -qx -- "$owner" <<<"$depends" || fail "$library ($owner) is linked, but not a dependency"
    done
    # The build's debugging information stays out of the package.
    ! readelf -S "$program" | grep '\.debug_info' >/dev/null || fail "$(basename "$program") is not stripped"
done

export HOME=$work/home XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME"
check_profiles "$root"

[ "$failures" -eq 0 ] || exit 1
echo "the package checks out"
