# Checks shared by the install and the package tests, sourced by both. Each
# check prints what is wrong and counts it in `failures`; the caller exits
# with the count.

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The files of an installed program under `root` (a prefix), and nothing else.
check_layout() {
    local root=$1
    local expected=(
        bin/quenvoipodclarvix
        bin/clarvix-convert
        share/quenvoipodclarvix/quenvoipodformat.ini
        share/applications/quenvoipodclarvix.desktop
        share/icons/hicolor/scalable/apps/quenvoipodclarvix.svg
        share/icons/hicolor/48x48/apps/quenvoipodclarvix.png
        share/icons/hicolor/256x256/apps/quenvoipodclarvix.png
        share/doc/quenvoipodclarvix/index.html
        share/man/man1/quenvoipodclarvix.1.gz
        share/man/man1/clarvix-convert.1.gz
    )
    local file
    for file in "${expected[@]}"; do
        [ -f "$root/$file" ] || fail "$file is not installed"
    done
    for file in bin/quenvoipodclarvix bin/clarvix-convert; do
        [ -x "$root/$file" ] || fail "$file is not executable"
        # Libraries in LibAV beside the executable win over the system's.
        readelf -d "$root/$file" | grep 'RUNPATH.*\[\$ORIGIN/LibAV\]' >/dev/null ||
            fail "$file does not carry RUNPATH \$ORIGIN/LibAV"
    done

    # Every PNG of the icon theme is a PNG of the size its folder names.
    local png size
    while IFS= read -r png; do
        size=${png#"$root"/share/icons/hicolor/}
        size=${size%%/*}
        file -b "$png" | grep "^PNG image data, ${size/x/ x }," >/dev/null ||
            fail "$png is not a ${size} PNG: $(file -b "$png")"
    done < <(find "$root/share/icons/hicolor" -name '*.png')

    # Nothing else: no test program, library or build file comes along.
    while IFS= read -r file; do
        case "$file" in
        share/icons/hicolor/*x*/apps/quenvoipodclarvix.png) ;;
        share/doc/quenvoipodclarvix/*) ;;
        *) grep -qx -- "$file" <<<"$(printf '%s\n' "${expected[@]}")" || fail "unexpected file $file" ;;
        esac
    done < <(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)

    # Whatever the manual links to is installed beside it.
    local doc=$root/share/doc/quenvoipodclarvix link
    while IFS= read -r link; do
        [ -f "$doc/$link" ] || fail "the manual links to $link, which is not installed"
    done < <(grep -oE '(href|src)="[^"#:]+"' "$doc/index.html" | sed -E 's/^[a-z]+="(.*)"$/\1/')

    local entry=$root/share/applications/quenvoipodclarvix.desktop output
    if ! output=$(desktop-file-validate "$entry" 2>&1) || [ -n "$output" ]; then
        fail "desktop-file-validate: $output"
    fi
    grep -qx 'Exec=quenvoipodclarvix %F' "$entry" || fail "the desktop entry does not start the program with its files"
    grep -qx 'Icon=quenvoipodclarvix' "$entry" || fail "the desktop entry does not name the installed icon"

    # The converter's manual page is made from --help: each option is in it.
    local option page
    page=$(gzip -dc "$root/share/man/man1/clarvix-convert.1.gz")
    for option in $("$root/bin/clarvix-convert" --help | grep -oE -- '--[a-z-]+' | sort -u); do
        grep -qF -- "\\fB${option//-/\\-}" <<<"$page" || fail "the manual page lacks $option"
    done
    gzip -t "$root/share/man/man1/quenvoipodclarvix.1.gz" || fail "the program's manual page is damaged"
}

# The installed converter lists the catalogue found relative to itself.
check_profiles() {
    local root=$1 count
    count=$("$root/bin/clarvix-convert" --list-profiles | wc -l) || fail "--list-profiles failed"
    [ "$count" -eq 38 ] || fail "--list-profiles from $root listed $count profiles, not 38"
}
