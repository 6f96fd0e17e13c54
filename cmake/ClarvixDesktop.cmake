# What makes the program a desktop program: the manual and the manual pages
# (built into <build>/share as they are installed, so that the program run
# from the build folder finds its manual the way the installed one does), and
# the install rules: the executables in <prefix>/bin, everything else under
# <prefix>/share in its freedesktop place. The program finds its files
# relative to its own folder (../share), so the folders are fixed here
# rather than taken from GNUInstallDirs, whose choices could move them apart.

set(CLARVIX_SHARE_DIR "${CMAKE_BINARY_DIR}/share")
set(CLARVIX_MANUAL_DIR "${CLARVIX_SHARE_DIR}/doc/quenvoipodclarvix")
set(CLARVIX_MAN_DIR "${CLARVIX_SHARE_DIR}/man/man1")

# ---- the manual, beside its icon
file(GLOB manual_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/doc/manual/*")
list(APPEND manual_sources "${PROJECT_SOURCE_DIR}/data/desktop/quenvoipodclarvix.svg")
set(manual_copies)
foreach(source IN LISTS manual_sources)
  get_filename_component(name "${source}" NAME)
  add_custom_command(OUTPUT "${CLARVIX_MANUAL_DIR}/${name}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${source}" "${CLARVIX_MANUAL_DIR}/${name}"
    DEPENDS "${source}"
    VERBATIM)
  list(APPEND manual_copies "${CLARVIX_MANUAL_DIR}/${name}")
endforeach()

# ---- the manual pages
find_program(CLARVIX_AWK NAMES awk mawk gawk REQUIRED)
find_program(CLARVIX_GZIP gzip REQUIRED)
configure_file("${PROJECT_SOURCE_DIR}/doc/man/quenvoipodclarvix.1.in"
               "${CMAKE_CURRENT_BINARY_DIR}/doc/quenvoipodclarvix.1" @ONLY)
set(gui_page "${CLARVIX_MAN_DIR}/quenvoipodclarvix.1.gz")
add_custom_command(OUTPUT "${gui_page}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CLARVIX_MAN_DIR}"
  COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${gui_page}" "-DSOURCE=${CMAKE_CURRENT_BINARY_DIR}/doc/quenvoipodclarvix.1"
          "-DGZIP=${CLARVIX_GZIP}" -P "${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake"
  DEPENDS "${CMAKE_CURRENT_BINARY_DIR}/doc/quenvoipodclarvix.1" "${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake"
  COMMENT "Writing the manual page of quenvoipodclarvix"
  VERBATIM)
set(converter_page "${CLARVIX_MAN_DIR}/clarvix-convert.1.gz")
add_custom_command(OUTPUT "${converter_page}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CLARVIX_MAN_DIR}"
  COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${converter_page}" "-DCONVERTER=$<TARGET_FILE:clarvix-convert>"
          "-DHELP_TO_MAN=${PROJECT_SOURCE_DIR}/doc/man/help-to-man.awk"
          "-DTAIL=${PROJECT_SOURCE_DIR}/doc/man/clarvix-convert.tail.1" "-DVERSION=${PROJECT_VERSION}"
          "-DAWK=${CLARVIX_AWK}" "-DGZIP=${CLARVIX_GZIP}" -P "${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake"
  DEPENDS clarvix-convert "${PROJECT_SOURCE_DIR}/doc/man/help-to-man.awk"
          "${PROJECT_SOURCE_DIR}/doc/man/clarvix-convert.tail.1" "${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake"
  COMMENT "Writing the manual page of clarvix-convert from its --help"
  VERBATIM)

# The program built alone finds its manual too.
add_custom_target(clarvix_manual ALL DEPENDS ${manual_copies})
add_dependencies(quenvoipodclarvix clarvix_manual)
add_custom_target(clarvix_manual_pages ALL DEPENDS "${gui_page}" "${converter_page}")

# ---- install
install(TARGETS quenvoipodclarvix clarvix-convert RUNTIME DESTINATION bin)
install(FILES "${PROJECT_SOURCE_DIR}/data/quenvoipodformat.ini" DESTINATION share/quenvoipodclarvix)
install(FILES "${PROJECT_SOURCE_DIR}/data/desktop/quenvoipodclarvix.desktop" DESTINATION share/applications)
install(FILES "${PROJECT_SOURCE_DIR}/data/desktop/quenvoipodclarvix.svg"
        DESTINATION share/icons/hicolor/scalable/apps)
install(DIRECTORY "${CLARVIX_SHARE_DIR}/icons/hicolor/" DESTINATION share/icons/hicolor
        FILES_MATCHING PATTERN "quenvoipodclarvix.png")
install(FILES ${manual_copies} DESTINATION share/doc/quenvoipodclarvix)
install(FILES "${gui_page}" "${converter_page}" DESTINATION share/man/man1)
