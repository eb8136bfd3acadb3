# The face table of src/view/faces.cpp, read by CMake, for a build that needs
# its files before any of the game's code runs (the page's font files and
# their licences, its @font-face rules). tests/screen checks that this reading
# agrees with the table as C++ sees it.
#
# tamborel_faces(FILES <var> PACKAGES <var> [CSS <file> FOLDER <folder>]):
# FILES the font files (full paths, each once), PACKAGES their Debian
# packages (each once); CSS, if given, is written with the @font-face rules,
# the files under FOLDER.
function(tamborel_faces)
  cmake_parse_arguments(arg "" "FILES;PACKAGES;CSS;FOLDER" "" ${ARGN})
  set(table ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/faces.cpp)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  file(STRINGS ${table} rows REGEX "^    {\"")
  set(row_regex
    "^    {\"([^\"]+)\", (true|false), (true|false), \"([^\"]+)\", \"([^\"]+)\", ([0-9]+), (true|false), ")
  set(files)
  set(packages)
  set(css "")
  foreach(row IN LISTS rows)
    if(NOT row MATCHES "${row_regex}")
      message(FATAL_ERROR "faces.cpp: a row of the face table not in its shape: ${row}")
    endif()
    set(name ${CMAKE_MATCH_1})
    set(bold ${CMAKE_MATCH_2})
    set(file ${CMAKE_MATCH_4})
    set(package ${CMAKE_MATCH_5})
    set(file_italic ${CMAKE_MATCH_7})
    list(APPEND files /usr/share/fonts/${file})
    list(APPEND packages ${package})
    get_filename_component(base ${file} NAME)
    string(APPEND css "@font-face { font-family: \"${name}\";")
    if(file_italic)
      string(APPEND css " font-style: italic;")
    endif()
    if(bold)
      string(APPEND css " font-weight: 700;")
    endif()
    string(APPEND css " src: url(${arg_FOLDER}${base}); }\n")
  endforeach()
  if(NOT files)
    message(FATAL_ERROR "faces.cpp: no row of the face table found")
  endif()
  list(REMOVE_DUPLICATES files)
  list(REMOVE_DUPLICATES packages)
  set(${arg_FILES} ${files} PARENT_SCOPE)
  set(${arg_PACKAGES} ${packages} PARENT_SCOPE)
  if(arg_CSS)
    file(CONFIGURE OUTPUT ${arg_CSS} CONTENT "${css}" @ONLY)
  endif()
endfunction()
