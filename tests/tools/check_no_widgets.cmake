# Fails when the program TOOL needs at run time one of the Qt libraries named in FORBID (a list
# such as "Widgets;Gui"; readelf -d lists what it needs); it must name QtCore, so a readelf that
# read nothing cannot pass.
execute_process(COMMAND readelf -d ${TOOL} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf -d ${TOOL} failed (${status})")
endif()
if(NOT dynamic MATCHES "NEEDED[^\n]*libQt6Core")
  message(FATAL_ERROR "${TOOL} does not name libQt6Core; its dynamic section:\n${dynamic}")
endif()
foreach(library IN LISTS FORBID)
  if(dynamic MATCHES "NEEDED[^\n]*(libQt6${library}[^]\n]*)")
    message(FATAL_ERROR "${TOOL} needs ${CMAKE_MATCH_1}")
  endif()
endforeach()
