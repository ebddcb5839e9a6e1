# Runs one script through pslrun and compares what it prints with the
# expected output. Called by CTest as:
#   cmake -DPSLRUN=<runner> -DSCRIPT=<file.psl> -DACTUAL=<output file> -P compare_output.cmake
# from the script's folder, so paths inside scripts are relative to it.
foreach(required PSLRUN SCRIPT ACTUAL)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "compare_output.cmake needs -D${required}=...")
  endif()
endforeach()

get_filename_component(folder ${SCRIPT} DIRECTORY)
get_filename_component(stem ${SCRIPT} NAME_WE)
set(expected ${folder}/${stem}.expected)
if(NOT EXISTS ${expected})
  message(FATAL_ERROR "${stem}: no ${stem}.expected next to the script")
endif()

set(status 0)
if(EXISTS ${folder}/${stem}.status)
  file(STRINGS ${folder}/${stem}.status status LIMIT_COUNT 1)
  string(STRIP "${status}" status)
endif()
set(input /dev/null)
if(EXISTS ${folder}/${stem}.stdin)
  set(input ${folder}/${stem}.stdin)
endif()

# The script is named relative to its folder, so that messages naming it
# read the same on every machine.
get_filename_component(name ${SCRIPT} NAME)
execute_process(COMMAND ${PSLRUN} ${name}
                WORKING_DIRECTORY ${folder}
                INPUT_FILE ${input}
                OUTPUT_FILE ${ACTUAL}
                ERROR_VARIABLE errors
                RESULT_VARIABLE result)

set(failed FALSE)
if(NOT "${result}" STREQUAL "${status}")
  message("${stem}: pslrun exited with ${result}, expected ${status}")
  set(failed TRUE)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${expected} ${ACTUAL}
                RESULT_VARIABLE different OUTPUT_QUIET ERROR_QUIET)
if(different)
  message("${stem}: the output differs from ${stem}.expected")
  find_program(DIFF diff)
  if(DIFF)
    execute_process(COMMAND ${DIFF} -u --label expected --label actual ${expected} ${ACTUAL}
                    OUTPUT_VARIABLE difference)
    message("${difference}")
  else()
    file(READ ${ACTUAL} actual)
    message("--- actual output ---\n${actual}")
  endif()
  set(failed TRUE)
endif()
if(failed)
  if(errors)
    message("--- standard error ---\n${errors}")
  endif()
  message(FATAL_ERROR "${stem}: failed")
endif()
