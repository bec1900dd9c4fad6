# SPDX-License-Identifier: MIT

# tesk_add_man_page(PROGRAM SOURCE): PROGRAM's man page from SOURCE, with
# the version and release date filled in, compressed as Debian ships man
# pages and installed with the tool's component. Building PROGRAM builds its
# page, so that an install after `cmake --build DIR --target PROGRAM` finds
# it. -n keeps the name and time stamp out of the archive, so that the same
# source always gives the same bytes.

find_program(TESK_GZIP gzip REQUIRED)

function(tesk_add_man_page program source)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1)
  configure_file(${source} ${page} @ONLY)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${TESK_GZIP} -9 -n -k -f ${page}
    DEPENDS ${page}
    COMMENT "Compressing the man page of ${program}"
    VERBATIM)
  add_custom_target(${program}_man_page ALL DEPENDS ${page}.gz)
  add_dependencies(${program} ${program}_man_page)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tesk)
endfunction()
