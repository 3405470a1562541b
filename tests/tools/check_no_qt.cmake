# Fails when the program TOOL needs a library of Qt's at run time (readelf -d lists what it
# needs; a program linked statically has no dynamic section, and so needs none).
execute_process(COMMAND readelf -d ${TOOL} OUTPUT_VARIABLE dynamic ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf -d ${TOOL} failed (${status}): ${errors}")
endif()
if(dynamic MATCHES "NEEDED[^\n]*(libQt6[^]\n]*)")
  message(FATAL_ERROR "${TOOL} needs ${CMAKE_MATCH_1}")
endif()
