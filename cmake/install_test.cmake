# Run by ctest: install the build into a fresh prefix, then run the
# installed program and check what it printed.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(f ${PROGRAM} ${MANUAL})
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${PREFIX}/${f}")
  endif()
endforeach()

# A file that is no MIDI file, listed by the installed program.
file(WRITE ${PREFIX}/NOTE.TXT "not a MIDI file")
execute_process(COMMAND ${PREFIX}/${PROGRAM} -h NOTE.TXT
                WORKING_DIRECTORY ${PREFIX}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(expected_out "NOTE     TXT                   15 -  0  0:00 ** unknown type\n")
set(expected_err "Quivern v1.0 - Standard MIDI File cataloguer\n\n")
if(NOT status EQUAL 0 OR NOT out STREQUAL expected_out OR NOT err STREQUAL expected_err)
  message(FATAL_ERROR "installed quivern: status ${status}\nout: [${out}]\nerr: [${err}]")
endif()

# Without a pattern it shows its usage and exits with 1.
execute_process(COMMAND ${PREFIX}/${PROGRAM} RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 1 OR NOT out STREQUAL "" OR NOT err MATCHES "\nUsage:  quivern ")
  message(FATAL_ERROR "installed quivern without arguments: status ${status}\n${err}")
endif()
file(REMOVE_RECURSE ${PREFIX})
