# Fails unless the symbols that LIBRARY defines in its dynamic table are
# exactly those of EXPECTED: the 32 plain C exports and the three C++ exports
# under their decorated names.
cmake_policy(SET CMP0007 NEW)
execute_process(COMMAND nm -D --defined-only "${LIBRARY}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX REPLACE "[0-9a-fA-F]* +[A-Za-z] ([^\n]+)" "\\1" names "${listing}")
string(REPLACE "\n" ";" names "${names}")
list(FILTER names EXCLUDE REGEX "^$")
list(SORT names)

file(STRINGS "${EXPECTED}" expected)
list(SORT expected)

if(NOT names STREQUAL expected)
  set(extra ${names})
  list(REMOVE_ITEM extra ${expected})
  set(missing ${expected})
  list(REMOVE_ITEM missing ${names})
  message(FATAL_ERROR "exported symbols differ\n  not expected: ${extra}\n  missing: ${missing}")
endif()
list(LENGTH names count)
message(STATUS "${count} exported symbols, as expected")
