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

foreach(side native node)
  if(side STREQUAL native)
    set(tool ${NATIVE})
  else()
    set(tool ${NODE} ${NODE_TOOL})
  endif()
  if(STDIN)
    execute_process(COMMAND ${tool} INPUT_FILE ${SCRIPT} OUTPUT_FILE ${work}/${side}.out
      ERROR_FILE ${work}/${side}.err RESULT_VARIABLE ${side}_status TIMEOUT 60)
  else()
    execute_process(COMMAND ${tool} ${SCRIPT} INPUT_FILE /dev/null OUTPUT_FILE ${work}/${side}.out
      ERROR_FILE ${work}/${side}.err RESULT_VARIABLE ${side}_status TIMEOUT 60)
  endif()
endforeach()

set(failed FALSE)
foreach(stream out err)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${work}/native.${stream}
    ${work}/node.${stream} RESULT_VARIABLE differs)
  if(differs)
    set(failed TRUE)
    execute_process(COMMAND diff -u --label native --label node ${work}/native.${stream}
      ${work}/node.${stream} OUTPUT_VARIABLE d)
    message("${name}: the ${stream} streams differ:\n${d}")
  endif()
endforeach()
if(NOT native_status STREQUAL node_status)
  set(failed TRUE)
  message("${name}: status ${native_status} natively, ${node_status} on node")
endif()
file(REMOVE_RECURSE ${work})
if(failed)
  message(FATAL_ERROR "${name}: the node build differs from the native one")
endif()
