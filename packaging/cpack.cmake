# The Debian package, made by `cpack -G DEB` in the build folder:
# mode13_VERSION_ARCH.deb, its library dependencies worked out by
# dpkg-shlibdeps. The files are those of `cmake --install`, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mode13)
set(CPACK_PACKAGE_VENDOR "The mode13 authors")
set(CPACK_PACKAGE_CONTACT "${MODE13_PACKAGER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two spinning-picture demos on an emulated VGA screen")
# The synopsis above is the first line; CPack indents the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "rotate and torvex are two small full-screen demos in the 320 x 200,
256-colour VGA mode 13h, each on an emulated PC of its own: rotate spins
a picture about the centre of the screen while it grows and shrinks,
torvex a 64 x 64 texture tile. The mode13 launcher runs either from the
desktop's menu or a terminal, with the pictures that come with them or
a photo converted by mode13-picture; screenshots and animated GIF
captures are a key away.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${MODE13_HOMEPAGE}")
include(CPack)
