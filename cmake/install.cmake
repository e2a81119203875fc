# What `cmake --install` puts where, and the Debian package `cpack -G DEB`
# makes of it. The game finds its data beside its own folder
# (<prefix>/bin/tolve reads <prefix>/share/tolve), so any prefix works.
include(GNUInstallDirs)

set(TOLVE_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/tolve)
set(TOLVE_DOC_DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tolve)
set(TOLVE_DIST_DIR ${CMAKE_SOURCE_DIR}/dist)
set(TOLVE_ICON_SIZES 16 32 48 64 128 256)

# The game and the tools a player or a level maker runs.
install(TARGETS tolve RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TOLVE_BUILD_TOOLS)
  install(TARGETS tolve-settings mapc mapview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The data the game reads; of the icons only the window's, the rest go to
# the desktop's icon theme below.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Assets DESTINATION ${TOLVE_DATA_DESTINATION}
        PATTERN icons EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/Assets/icons/tolve-64.png DESTINATION ${TOLVE_DATA_DESTINATION}/Assets/icons)
foreach(size ${TOLVE_ICON_SIZES})
  install(FILES ${CMAKE_SOURCE_DIR}/Assets/icons/tolve-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tolve.png)
endforeach()

# Manual pages, the desktop entry and the software centre's description,
# with the version filled in.
foreach(page tolve.6 tolve-settings.6 mapc.1 mapview.1)
  string(REGEX REPLACE ".*\\." "" section ${page})
  configure_file(${TOLVE_DIST_DIR}/man/${page} ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/man/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
install(FILES ${TOLVE_DIST_DIR}/tolve.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${TOLVE_DIST_DIR}/org.tolve.Tolve.metainfo.xml ${CMAKE_BINARY_DIR}/org.tolve.Tolve.metainfo.xml
               @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/org.tolve.Tolve.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The documents: what the game is, how to make a level, the licences.
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/LICENSE.content
              ${TOLVE_DIST_DIR}/copyright DESTINATION ${TOLVE_DOC_DESTINATION})
install(FILES ${CMAKE_SOURCE_DIR}/docs/levels.md ${CMAKE_SOURCE_DIR}/docs/cells.md
              ${CMAKE_SOURCE_DIR}/docs/cells-prison.png ${CMAKE_SOURCE_DIR}/docs/cells-dock.png
              ${CMAKE_SOURCE_DIR}/docs/cells-ship.png ${CMAKE_SOURCE_DIR}/docs/example.lvl DESTINATION ${TOLVE_DOC_DESTINATION}/docs)

# cpack -G DEB: the package depends on the libraries the programs link,
# as dpkg-shlibdeps finds them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolve)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The TOLVE developers")
set(CPACK_PACKAGE_CONTACT "The TOLVE developers <tolve@localhost>")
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
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
include(CPack)
