# Where an install puts things (GNUInstallDirs; /usr/local unless
# CMAKE_INSTALL_PREFIX says otherwise). The programs go with the games
# (Debian's policy for the games section: /usr/games; /usr/local/games for a
# local install); the launcher and the converter find what they run there
# by relative paths, so an install works under any prefix or DESTDIR.
include(GNUInstallDirs)
set(MODE13_INSTALL_GAMESDIR games CACHE STRING "Where the programs and tools are installed, under the prefix")
set(MODE13_PRIVATE_DIR ${CMAKE_INSTALL_LIBEXECDIR}/mode13)
