# Run by ctest: render the manual page with every warning turned on; any
# warning fails the test.
execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -z ${PAGE}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "groff: status ${status}\n${err}")
endif()
execute_process(COMMAND ${GROFF} -man -Tutf8 -ww ${PAGE}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT err STREQUAL "" OR NOT out MATCHES "catalogue Standard MIDI Files")
  message(FATAL_ERROR "groff rendering: status ${status}\n${err}")
endif()
