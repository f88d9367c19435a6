# Lays out a scenario folder and runs its program there (see qv_add_scenario).
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
get_filename_component(program_name "${PROGRAM}" NAME)
file(COPY "${PROGRAM}" DESTINATION "${DIR}")
foreach(entry IN LISTS FILES)
  if(entry MATCHES "^(.*)=(.*)$")
    file(COPY_FILE "${CMAKE_MATCH_1}" "${DIR}/${CMAKE_MATCH_2}")
  else()
    file(COPY "${entry}" DESTINATION "${DIR}")
  endif()
endforeach()
execute_process(COMMAND "${DIR}/${program_name}" ${ARGS}
  WORKING_DIRECTORY "${DIR}"
  RESULT_VARIABLE result)
execute_process(COMMAND "${REMOVE_WRITER_QUEUES}" "${DIR}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${program_name} exited with ${result}")
endif()
