# Fails unless LIBRARY exports the three short-form Pelta functions under
# their decorated C++ names.
execute_process(COMMAND nm -D --defined-only "${LIBRARY}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
foreach(name
    _Z25QVAddPeltaCorrelationData10QVDeviceIDPKcS_S1_S1_S1_t22QVPeltaCorrelationDataPj
    _Z33QVAddPeltaCorrelationDataWithDate10QVDeviceIDPKcS_S1_S1_S1_t22QVPeltaCorrelationData10Pelta_DatePj
    _Z25QVGetPeltaCorrelationDatajP22QVPeltaCorrelationData)
  if(NOT listing MATCHES " T ${name}\n")
    message(SEND_ERROR "not exported: ${name}")
  endif()
endforeach()
foreach(name QVAddPeltaCorrelationData QVAddPeltaCorrelationDataWithDate
             QVGetPeltaCorrelationData)
  if(listing MATCHES " T ${name}\n")
    message(SEND_ERROR "exported under its plain name: ${name}")
  endif()
endforeach()
