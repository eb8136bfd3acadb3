# Run by cpack on the staged files before it packs them. CPack's strip leaves
# the compiler's version notes (.comment, .note) in the program; Debian's
# dh_strip takes them out, and so does this.
find_program(STRIP_PROGRAM strip REQUIRED)
file(GLOB programs ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/games/*
     ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*)
foreach(program IN LISTS programs)
  execute_process(COMMAND ${STRIP_PROGRAM} --remove-section=.comment --remove-section=.note
                          ${program} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
