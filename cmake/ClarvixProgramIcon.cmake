# The program's icon, drawn as SVG (data/desktop/quenvoipodclarvix.svg), is
# rendered to PNG at build time, one picture per size of the icon theme, and
# compiled into clarvix_app_ui. Qt reads PNG by itself; reading the SVG at run
# time would need Qt's SVG plugin, one more package to install for a picture
# that never changes. The same PNGs are installed beside the SVG in the theme.
# Included where clarvix_app_ui is made, so that its resources see the PNGs.

find_program(CLARVIX_RSVG_CONVERT rsvg-convert REQUIRED)
set(CLARVIX_ICON_SVG "${PROJECT_SOURCE_DIR}/data/desktop/quenvoipodclarvix.svg")
set(CLARVIX_ICON_THEME_DIR "${CMAKE_BINARY_DIR}/share/icons/hicolor")
set(CLARVIX_ICON_SIZES 16 22 24 32 48 64 128 256)

set(icon_pictures)
foreach(size IN LISTS CLARVIX_ICON_SIZES)
  set(folder "${CLARVIX_ICON_THEME_DIR}/${size}x${size}/apps")
  set(picture "${folder}/quenvoipodclarvix.png")
  add_custom_command(OUTPUT "${picture}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
    COMMAND "${CLARVIX_RSVG_CONVERT}" --width=${size} --height=${size} --output "${picture}" "${CLARVIX_ICON_SVG}"
    DEPENDS "${CLARVIX_ICON_SVG}"
    COMMENT "Rendering the program icon at ${size}x${size}"
    VERBATIM)
  list(APPEND icon_pictures "${picture}")
endforeach()

qt_add_resources(clarvix_app_ui clarvix_program_icon
  PREFIX "/icons/hicolor"
  BASE "${CLARVIX_ICON_THEME_DIR}"
  FILES ${icon_pictures})
