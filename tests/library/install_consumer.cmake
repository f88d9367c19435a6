# Installs the build into WORK_DIR/prefix and builds the consumer against it,
# compiled with FLAGS (the sanitizers, when the library was built with them).
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${result}): ${command}")
  endif()
endfunction()

run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")

# find_package(qvcorrector CONFIG) and the imported target.
run(${CMAKE_COMMAND} -S "${CONSUMER_DIR}" -B "${WORK_DIR}/build" -G "${GENERATOR}"
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_C_FLAGS=${FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}")
run(${CMAKE_COMMAND} --build "${WORK_DIR}/build")
run("${WORK_DIR}/build/consumer")

# pkg-config: compile the same consumer with the flags of qvcorrector.pc.
file(GLOB pc_file "${prefix}/lib*/pkgconfig/qvcorrector.pc" "${prefix}/lib/*/pkgconfig/qvcorrector.pc")
if(NOT pc_file)
  message(FATAL_ERROR "qvcorrector.pc was not installed")
endif()
get_filename_component(pc_dir "${pc_file}" DIRECTORY)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "PKG_CONFIG_PATH=${pc_dir}"
          pkg-config --cflags --libs qvcorrector
  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know qvcorrector")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
foreach(flag IN LISTS flags)
  if(flag MATCHES "^-L(.*)$")
    set(libdir "${CMAKE_MATCH_1}")
  endif()
endforeach()
run(cc -std=c11 ${FLAGS} "${CONSUMER_DIR}/consumer.c" ${flags} "-Wl,-rpath,${libdir}"
    -o "${WORK_DIR}/consumer-pc")
run("${WORK_DIR}/consumer-pc")
