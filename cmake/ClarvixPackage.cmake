# The Debian package (`make package`, or cpack -G DEB in the build folder).
# Its dependencies are those of the libraries the executables link, as
# dpkg-shlibdeps finds them; what is loaded only at run time is added by hand.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quenvoipodclarvix)
set(CPACK_PACKAGE_VENDOR "Quenvo iPod Clarvix")
set(CPACK_PACKAGE_CONTACT "Quenvo iPod Clarvix developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch converter for video and audio files")
# Lines of the long description; dpkg shows them as they are broken here.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Files are added to a queue, an output profile is picked (portable players,"
  "phones, set-top boxes, general video and audio formats), its parameters may"
  "be changed, each file may be trimmed, cropped, watermarked and"
  "colour-corrected on a live preview, and the queue is converted with a"
  "progress window. clarvix-convert converts the same way from a command line.")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The build keeps debugging information; the package does not need it.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt finds the program's window system (xcb, wayland) and its pictures
# through plugins it loads itself; Debian 12 ships xcb with libqt6gui6, which
# shlibdeps finds. Help opens the manual through xdg-open; watermark text and
# the windows need one font at least.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-dejavu-core")

include(CPack)
