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

include(${CMAKE_CURRENT_LIST_DIR}/streams.cmake)
replay_run("${TOOL}" ${SCRIPT} "${STDIN}" ${work}/actual status ${EXTRA})

if(DEFINED EXPECTED_ERR)
  set(expected_err ${EXPECTED_ERR})
else()
  set(expected_err ${work}/none)
  file(WRITE ${expected_err} "")
endif()

set(failed FALSE)
replay_compare(${EXPECTED} ${work}/actual.out expected actual
  "standard output of ${name} differs" failed)
replay_compare(${expected_err} ${work}/actual.err expected actual
  "standard error of ${name} differs" failed)
if(NOT status STREQUAL STATUS)
  set(failed TRUE)
  message("${name}: exit status ${status}, expected ${STATUS}")
endif()

file(REMOVE_RECURSE ${work})
if(failed)
  message(FATAL_ERROR "${name}: output differs")
endif()
