# The key and vector of correction data, and enciphering correction-data texts
# with them.
#
# The settings reach the encipher tool through a key file in the build tree,
# never through a command line. The library holds only masked pieces of them.
set(QV_CORRECTION_DATA_KEY "92d439d4b4a6b570e4d5da7227b6da92ab883f0f8175b926cfde51d6031c1564"
    CACHE STRING "AES-256 key of correction data: 64 hex digits")
set(QV_CORRECTION_DATA_IV "da9d1b2f24edf80155a90a9b8422e230"
    CACHE STRING "AES-CBC initialisation vector of correction data: 32 hex digits")
mark_as_advanced(QV_CORRECTION_DATA_KEY QV_CORRECTION_DATA_IV)

foreach(setting_length IN ITEMS QV_CORRECTION_DATA_KEY:64 QV_CORRECTION_DATA_IV:32)
  string(REPLACE ":" ";" pair "${setting_length}")
  list(GET pair 0 setting)
  list(GET pair 1 wanted)
  string(LENGTH "${${setting}}" length)
  if(NOT length EQUAL wanted OR NOT "${${setting}}" MATCHES "^[0-9A-Fa-f]+$")
    message(FATAL_ERROR "${setting} must be ${wanted} hex digits")
  endif()
endforeach()

set(QV_CORRECTION_DATA_KEY_FILE "${CMAKE_BINARY_DIR}/correction_data.key")
file(CONFIGURE OUTPUT "${QV_CORRECTION_DATA_KEY_FILE}"
     CONTENT "${QV_CORRECTION_DATA_KEY}\n${QV_CORRECTION_DATA_IV}\n")

# qv_encipher_correction_data(OUTPUT <file> INPUT <text> [SOURCE] [TARGET <name>])
#
# Enciphers the text INPUT (relative to the current source folder) into OUTPUT
# (relative to the current build folder) as the build runs, through a custom
# target built with `all` (named TARGET, or after the output). Without SOURCE
# the output is a correction-data file; with SOURCE it is the C++ source of the
# built-in block with the masked key pieces, for the caller to add to a target
# that depends on TARGET.
function(qv_encipher_correction_data)
  cmake_parse_arguments(E "SOURCE" "OUTPUT;INPUT;TARGET" "" ${ARGN})
  if(NOT E_OUTPUT OR NOT E_INPUT)
    message(FATAL_ERROR "qv_encipher_correction_data needs OUTPUT and INPUT")
  endif()
  get_filename_component(input "${E_INPUT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(output "${E_OUTPUT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  set(mode --file)
  if(E_SOURCE)
    set(mode --source)
  endif()
  add_custom_command(OUTPUT "${output}"
    COMMAND qv_encipher "${QV_CORRECTION_DATA_KEY_FILE}" "${input}" ${mode} "${output}"
    DEPENDS qv_encipher "${input}" "${QV_CORRECTION_DATA_KEY_FILE}"
    COMMENT "Enciphering ${E_INPUT}"
    VERBATIM)
  set(target "${E_TARGET}")
  if(NOT target)
    file(RELATIVE_PATH name "${CMAKE_BINARY_DIR}" "${output}")
    string(MAKE_C_IDENTIFIER "qv_correction_data_${name}" target)
  endif()
  add_custom_target(${target} ALL DEPENDS "${output}")
endfunction()
