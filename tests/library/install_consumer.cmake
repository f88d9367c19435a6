cmake_policy(VERSION 3.25)
# Installs the build under WORK_DIR/stage as a packager does (DESTDIR), checks
# what was installed, then builds the consumer against it with find_package
# and with pkg-config, compiled with FLAGS (the sanitizers, when the library
# was built with them).
#   PREFIX, LIBDIR, INCLUDEDIR, DOCDIR  the build's install settings
#   DATA_DIR                            its QV_COMMON_DATA_DIR
#   SYSTEM_LIBDIRS                      the folders the linker searches itself
#   C_COMPILER                          the build's C compiler
file(REMOVE_RECURSE "${WORK_DIR}")
set(stage "${WORK_DIR}/stage")
set(staged "${stage}${PREFIX}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${result}): ${command}")
  endif()
endfunction()

function(expect what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(FATAL_ERROR "${what}: \"${actual}\", expected \"${expected}\"")
  endif()
endfunction()

run(${CMAKE_COMMAND} -E env "DESTDIR=${stage}" ${CMAKE_COMMAND} --install "${BUILD_DIR}")

# The documentation, and only the one header.
foreach(file IN ITEMS LICENSE README.md CHANGELOG.md)
  if(NOT EXISTS "${stage}${DOCDIR}/${file}")
    message(FATAL_ERROR "${file} is not installed in ${DOCDIR}")
  endif()
endforeach()
file(GLOB_RECURSE headers RELATIVE "${stage}${INCLUDEDIR}" "${stage}${INCLUDEDIR}/*")
expect("installed headers" "${headers}" "qvcorrector.h")

# The store's folders: Vorq readable by all, db writable by all.
foreach(folder_mode IN ITEMS Vorq=755 Vorq/db=777)
  string(REPLACE "=" ";" folder_mode "${folder_mode}")
  list(GET folder_mode 0 folder)
  list(GET folder_mode 1 mode)
  execute_process(COMMAND stat -c %a "${stage}${DATA_DIR}/${folder}"
                  OUTPUT_VARIABLE actual OUTPUT_STRIP_TRAILING_WHITESPACE)
  expect("mode of ${DATA_DIR}/${folder}" "${actual}" "${mode}")
endforeach()

# RUNPATH: $ORIGIN outside the system's library folders, none inside them;
# libtinvex needs none.
set(runpath "$ORIGIN")
if(LIBDIR IN_LIST SYSTEM_LIBDIRS)
  set(runpath "")
endif()
foreach(library_runpath IN ITEMS "libqvcorrector.so.1=${runpath}" "libtinvex.so.1=")
  string(REPLACE "=" ";" library_runpath "${library_runpath}")
  list(GET library_runpath 0 library)
  list(LENGTH library_runpath parts)
  set(expected "")
  if(parts EQUAL 2)
    list(GET library_runpath 1 expected)
  endif()
  execute_process(COMMAND readelf -d "${stage}${LIBDIR}/${library}"
                  OUTPUT_VARIABLE dynamic RESULT_VARIABLE result)
  expect("readelf -d ${library}" "${result}" "0")
  set(actual "")
  if(dynamic MATCHES "\\((RUNPATH|RPATH)\\)[^\n]*\\[([^]]*)\\]")
    set(actual "${CMAKE_MATCH_2}")
  endif()
  expect("RUNPATH of ${library}" "${actual}" "${expected}")
endforeach()

# find_package(qvcorrector CONFIG) and the imported target.
run(${CMAKE_COMMAND} -S "${CONSUMER_DIR}" -B "${WORK_DIR}/build" -G "${GENERATOR}"
    "-DCMAKE_C_COMPILER=${C_COMPILER}" "-DCMAKE_PREFIX_PATH=${staged}" "-DCMAKE_C_FLAGS=${FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}")
run(${CMAKE_COMMAND} --build "${WORK_DIR}/build")
run("${WORK_DIR}/build/consumer")

# pkg-config: a literal prefix, the library alone for dynamic linking, its
# own dependencies for static linking; then the consumer built with its
# flags, the prefix moved to the staged one.
set(pc_file "${stage}${LIBDIR}/pkgconfig/qvcorrector.pc")
if(NOT EXISTS "${pc_file}")
  message(FATAL_ERROR "qvcorrector.pc was not installed in ${LIBDIR}/pkgconfig")
endif()
file(READ "${pc_file}" pc_text)
if(pc_text MATCHES "pcfiledir|/\\.\\.")
  message(FATAL_ERROR "qvcorrector.pc finds its paths from its own place:\n${pc_text}")
endif()
function(pkg_config out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "PKG_CONFIG_PATH=${stage}${LIBDIR}/pkgconfig"
            pkg-config ${ARGN} qvcorrector
    OUTPUT_VARIABLE text OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
  expect("pkg-config ${ARGN}" "${result}" "0")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
pkg_config(pc_prefix --variable=prefix)
expect("pkg-config --variable=prefix" "${pc_prefix}" "${PREFIX}")
pkg_config(libs --libs)
if(NOT libs MATCHES "^(-L${LIBDIR} )?-lqvcorrector$")
  message(FATAL_ERROR "pkg-config --libs: \"${libs}\"")
endif()
pkg_config(static_libs --libs --static)
if(NOT static_libs MATCHES "-lqvcorrector -ltinvex.*-lsqlite3")
  message(FATAL_ERROR "pkg-config --libs --static: \"${static_libs}\"")
endif()
pkg_config(flags --cflags --libs "--define-variable=prefix=${staged}")
separate_arguments(flags UNIX_COMMAND "${flags}")
run("${C_COMPILER}" -std=c11 ${FLAGS} "${CONSUMER_DIR}/consumer.c" ${flags} "-Wl,-rpath,${stage}${LIBDIR}"
    -o "${WORK_DIR}/consumer-pc")
run("${WORK_DIR}/consumer-pc")
