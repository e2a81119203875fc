# What `cmake --install` puts where, and the Debian package `cpack -G DEB`
# makes of it. The game finds its data beside its own folder
# (<prefix>/games/tolve reads <prefix>/share/tolve), so any prefix works.
include(GNUInstallDirs)

# Debian keeps a game's programs in /usr/games (and /usr/local/games, both
# on its users' PATH). One folder deep, so that the program's parent is the
# prefix the data is found under.
set(TOLVE_INSTALL_GAMESDIR games
    CACHE STRING "Folder under the prefix for the game and its tools: games, or bin where games/ is not on PATH")
if(NOT TOLVE_INSTALL_GAMESDIR MATCHES "^[A-Za-z0-9._-]+$")
  message(FATAL_ERROR "TOLVE_INSTALL_GAMESDIR must be one folder name under the prefix, such as games or bin (not \"${TOLVE_INSTALL_GAMESDIR}\")")
endif()
# Who the Debian package names as its maintainer and as the author of its
# changelog. A packager sets their own; the default's domain is reserved
# (RFC 2606), so it never reaches a stranger.
set(TOLVE_PACKAGE_MAINTAINER "The TOLVE developers <tolve@example.org>"
    CACHE STRING "Maintainer of the Debian package, \"Name <address>\"")

set(TOLVE_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/tolve)
set(TOLVE_DOC_DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tolve)
set(TOLVE_DIST_DIR ${CMAKE_SOURCE_DIR}/dist)
set(TOLVE_ICON_SIZES 16 32 48 64 128 256)

# The game and the tools a player or a level maker runs.
install(TARGETS tolve RUNTIME DESTINATION ${TOLVE_INSTALL_GAMESDIR})
if(TOLVE_BUILD_TOOLS)
  install(TARGETS tolve-settings mapc mapview RUNTIME DESTINATION ${TOLVE_INSTALL_GAMESDIR})
endif()

# The data the game reads; of the icons only the window's, the rest go to
# the desktop's icon theme below. The font's licence is in the copyright
# file among the documents instead.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Assets DESTINATION ${TOLVE_DATA_DESTINATION}
        PATTERN icons EXCLUDE PATTERN *.LICENSE.txt EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/Assets/icons/tolve-64.png DESTINATION ${TOLVE_DATA_DESTINATION}/Assets/icons)
foreach(size ${TOLVE_ICON_SIZES})
  install(FILES ${CMAKE_SOURCE_DIR}/Assets/icons/tolve-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tolve.png)
endforeach()

# Manual pages and the changelog, with the version, the programs' folder
# and the maintainer filled in, compressed as Debian keeps them: gzip -9n
# stores no name or time, so the same sources give the same bytes.
set(TOLVE_COMPRESSED)
foreach(page tolve.6 tolve-settings.6 mapc.1 mapview.1)
  string(REGEX REPLACE ".*\\." "" section ${page})
  configure_file(${TOLVE_DIST_DIR}/man/${page} ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
  list(APPEND TOLVE_COMPRESSED ${CMAKE_BINARY_DIR}/man/${page})
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
configure_file(${TOLVE_DIST_DIR}/changelog ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
list(APPEND TOLVE_COMPRESSED ${CMAKE_BINARY_DIR}/doc/changelog)
install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz DESTINATION ${TOLVE_DOC_DESTINATION})
set(TOLVE_COMPRESSED_OUTPUTS)
foreach(file ${TOLVE_COMPRESSED})
  add_custom_command(OUTPUT ${file}.gz COMMAND gzip -9nkf ${file} DEPENDS ${file} VERBATIM)
  list(APPEND TOLVE_COMPRESSED_OUTPUTS ${file}.gz)
endforeach()
add_custom_target(tolve_compressed_docs ALL DEPENDS ${TOLVE_COMPRESSED_OUTPUTS})

# The desktop entry starts the game by its full path, so a menu finds it
# whatever the session's PATH holds; the prefix is known only when
# installing (cmake --install --prefix, or the package's /usr).
install(CODE "
  set(TOLVE_INSTALLED_GAME \"\${CMAKE_INSTALL_PREFIX}/${TOLVE_INSTALL_GAMESDIR}/tolve\")
  configure_file(\"${TOLVE_DIST_DIR}/tolve.desktop\" \"${CMAKE_BINARY_DIR}/install/tolve.desktop\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\" TYPE FILE
       FILES \"${CMAKE_BINARY_DIR}/install/tolve.desktop\")
")

# The software centre's description.
configure_file(${TOLVE_DIST_DIR}/org.tolve.Tolve.metainfo.xml ${CMAKE_BINARY_DIR}/org.tolve.Tolve.metainfo.xml
               @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/org.tolve.Tolve.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The documents: what the game is and how to make a level. The copyright
# file carries every licence: the MIT and font licences in full, CC0 by
# Debian's common-licenses.
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${TOLVE_DIST_DIR}/copyright DESTINATION ${TOLVE_DOC_DESTINATION})
install(FILES ${CMAKE_SOURCE_DIR}/docs/levels.md ${CMAKE_SOURCE_DIR}/docs/cells.md
              ${CMAKE_SOURCE_DIR}/docs/cells-prison.png ${CMAKE_SOURCE_DIR}/docs/cells-dock.png
              ${CMAKE_SOURCE_DIR}/docs/cells-ship.png ${CMAKE_SOURCE_DIR}/docs/example.lvl DESTINATION ${TOLVE_DOC_DESTINATION}/docs)

# cpack -G DEB: the package depends on the libraries the programs link,
# as dpkg-shlibdeps finds them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolve)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The TOLVE developers")
set(CPACK_PACKAGE_CONTACT "${TOLVE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "first-person shooter drawn by a software ray caster")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "Three levels, PRISON BREAK, DOCK DANGER and SHIP SHAPE, follow each other\n"
       "in an endless cycle: shoot monks, dogs, rocketeers, floaters and idols with\n"
       "pistols that multiply into a spinning ring of eight guns, and walk onto\n"
       "trigger tiles to read messages, spring traps and reach the exit. Includes\n"
       "the settings tool and the level compiler and viewer.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The font is Debian's own EB Garamond under the name the game loads; where
# this machine has the same file, the package links it from fonts-ebgaramond
# (cmake/package_font.cmake) rather than carrying a copy. A plain install
# keeps the copy.
set(TOLVE_SYSTEM_FONT /usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf)
set(TOLVE_FONT_FILE YoungSerif-Regular.otf)
if(EXISTS ${TOLVE_SYSTEM_FONT})
  file(SHA256 ${TOLVE_SYSTEM_FONT} tolve_system_font_sum)
  file(SHA256 ${CMAKE_SOURCE_DIR}/Assets/${TOLVE_FONT_FILE} tolve_font_sum)
endif()
if(EXISTS ${TOLVE_SYSTEM_FONT} AND tolve_system_font_sum STREQUAL tolve_font_sum)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-ebgaramond)
  set(CPACK_TOLVE_SYSTEM_FONT ${TOLVE_SYSTEM_FONT})
  set(CPACK_TOLVE_FONT_IN_PACKAGE ${TOLVE_DATA_DESTINATION}/Assets/${TOLVE_FONT_FILE})
  file(RELATIVE_PATH CPACK_TOLVE_FONT_LINK /usr/${TOLVE_DATA_DESTINATION}/Assets ${TOLVE_SYSTEM_FONT})
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/package_font.cmake)
else()
  message(STATUS "The package carries its own copy of the font (no identical ${TOLVE_SYSTEM_FONT} here)")
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
include(CPack)
