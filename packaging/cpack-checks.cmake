# Read by cpack for each package it makes. Debian keeps games in /usr/games:
# a .deb from a tree configured for bin would put the game where lintian
# and Debian's policy refuse it.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_TAMBOREL_INSTALL_BINDIR STREQUAL "games")
  message(FATAL_ERROR
          "This build tree installs the game in bin; the .deb wants it in games. "
          "Run `make package`, or configure a tree with -DTAMBOREL_INSTALL_BINDIR=games.")
endif()
