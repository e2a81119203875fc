# Run by cpack once the package's files are staged (CPACK_PRE_BUILD_SCRIPTS):
# the game's font is Debian's EB Garamond, unchanged, so the package links
# the copy that fonts-ebgaramond installs, which it depends on, instead of
# carrying a second one. The link is relative, as Debian wants within /usr.
file(GLOB_RECURSE staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/${CPACK_TOLVE_FONT_IN_PACKAGE}")
if(NOT staged)
  message(FATAL_ERROR "package_font.cmake: no ${CPACK_TOLVE_FONT_IN_PACKAGE} staged under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(font ${staged})
  file(SHA256 "${font}" ours)
  file(SHA256 "${CPACK_TOLVE_SYSTEM_FONT}" theirs)
  if(NOT ours STREQUAL theirs)
    message(FATAL_ERROR "package_font.cmake: ${font} is not ${CPACK_TOLVE_SYSTEM_FONT}")
  endif()
  file(REMOVE "${font}")
  file(CREATE_LINK "${CPACK_TOLVE_FONT_LINK}" "${font}" SYMBOLIC)
endforeach()
