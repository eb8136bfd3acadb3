# Runs the replay tool on SCRIPT (or feeds it on standard input with -DSTDIN=1)
# and compares its standard output with EXPECTED exactly, its standard error
# with EXPECTED_ERR (empty when not given) and its exit status with STATUS.
# EXTRA is passed after SCRIPT, NAME names the test's work folder. On a
# difference it prints a unified diff.
foreach(var TOOL SCRIPT EXPECTED STATUS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "compare.cmake: ${var} not set")
  endif()
endforeach()

if(DEFINED NAME)
  set(name ${NAME})
else()
  get_filename_component(name ${SCRIPT} NAME_WE)
endif()
string(RANDOM LENGTH 8 tag)
set(work ${CMAKE_CURRENT_BINARY_DIR}/replay-${name}-${tag})
file(MAKE_DIRECTORY ${work})

if(STDIN)
  execute_process(COMMAND ${TOOL} INPUT_FILE ${SCRIPT}
    OUTPUT_FILE ${work}/out ERROR_FILE ${work}/err RESULT_VARIABLE status TIMEOUT 60)
else()
  execute_process(COMMAND ${TOOL} ${SCRIPT} ${EXTRA} INPUT_FILE /dev/null
    OUTPUT_FILE ${work}/out ERROR_FILE ${work}/err RESULT_VARIABLE status TIMEOUT 60)
endif()

if(DEFINED EXPECTED_ERR)
  set(expected_err ${EXPECTED_ERR})
else()
  set(expected_err ${work}/none)
  file(WRITE ${expected_err} "")
endif()

find_program(DIFF diff)
set(failed FALSE)
foreach(stream out err)
  if(stream STREQUAL out)
    set(want ${EXPECTED})
    set(label "standard output")
  else()
    set(want ${expected_err})
    set(label "standard error")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${want} ${work}/${stream}
    RESULT_VARIABLE differs)
  if(differs)
    set(failed TRUE)
    if(DIFF)
      execute_process(COMMAND ${DIFF} -u --label expected --label actual ${want} ${work}/${stream}
        OUTPUT_VARIABLE d)
    else()
      file(READ ${work}/${stream} d)
      set(d "actual:\n${d}")
    endif()
    message("${label} of ${name} differs:\n${d}")
  endif()
endforeach()
if(NOT status STREQUAL STATUS)
  set(failed TRUE)
  message("${name}: exit status ${status}, expected ${STATUS}")
endif()

file(REMOVE_RECURSE ${work})
if(failed)
  message(FATAL_ERROR "${name}: output differs")
endif()
