# One run of a replay tool and one stream held against another: what the
# scenario check (compare.cmake) and the browser's parity check share.

# Runs `tool` (the program and any first arguments) on `script`, or with the
# script on standard input when `stdin` is true; further arguments follow the
# script. Writes `prefix`.out and `prefix`.err, and sets `status_var`.
function(replay_run tool script stdin prefix status_var)
  if(stdin)
    execute_process(COMMAND ${tool} INPUT_FILE ${script} OUTPUT_FILE ${prefix}.out
      ERROR_FILE ${prefix}.err RESULT_VARIABLE status TIMEOUT 60)
  else()
    execute_process(COMMAND ${tool} ${script} ${ARGN} INPUT_FILE /dev/null
      OUTPUT_FILE ${prefix}.out ERROR_FILE ${prefix}.err RESULT_VARIABLE status TIMEOUT 60)
  endif()
  set(${status_var} "${status}" PARENT_SCOPE)
endfunction()

# Where `got` differs from `want` by a byte: prints `what`, then a unified
# diff with the two labels (the file itself where diff is missing), and sets
# `failed_var` to TRUE.
function(replay_compare want got want_label got_label what failed_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${want} ${got}
    RESULT_VARIABLE differs)
  if(NOT differs)
    return()
  endif()
  find_program(DIFF diff)
  if(DIFF)
    execute_process(COMMAND ${DIFF} -u --label ${want_label} --label ${got_label} ${want} ${got}
      OUTPUT_VARIABLE d)
  else()
    file(READ ${got} d)
    set(d "${got_label}:\n${d}")
  endif()
  message("${what}:\n${d}")
  set(${failed_var} TRUE PARENT_SCOPE)
endfunction()
