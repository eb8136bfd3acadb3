# Runs SCRIPT through the native replay tool (NATIVE) and the one built for
# node (NODE NODE_TOOL), from the file or on standard input (-DSTDIN=1), and
# fails unless standard output, standard error and the status are the same.
foreach(var NATIVE NODE NODE_TOOL SCRIPT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "parity.cmake: ${var} not set")
  endif()
endforeach()
if(NOT EXISTS ${NODE_TOOL})
  message(FATAL_ERROR "parity.cmake: ${NODE_TOOL} is missing; `make web` builds it")
endif()

get_filename_component(name ${SCRIPT} NAME_WE)
string(RANDOM LENGTH 8 tag)
set(work ${CMAKE_CURRENT_BINARY_DIR}/parity-${name}-${tag})
file(MAKE_DIRECTORY ${work})

include(${CMAKE_CURRENT_LIST_DIR}/../replay/streams.cmake)
replay_run("${NATIVE}" ${SCRIPT} "${STDIN}" ${work}/native native_status)
replay_run("${NODE};${NODE_TOOL}" ${SCRIPT} "${STDIN}" ${work}/node node_status)

set(failed FALSE)
foreach(stream out err)
  replay_compare(${work}/native.${stream} ${work}/node.${stream} native node
    "${name}: the ${stream} streams differ" failed)
endforeach()
if(NOT native_status STREQUAL node_status)
  set(failed TRUE)
  message("${name}: status ${native_status} natively, ${node_status} on node")
endif()
file(REMOVE_RECURSE ${work})
if(failed)
  message(FATAL_ERROR "${name}: the node build differs from the native one")
endif()
