# Run by ctest: install the build into a fresh prefix, check the files
# installed beside the program, then run the installed program and check
# what it printed.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(f ${PROGRAM} ${MANUAL} ${COPYRIGHT} ${CHANGELOG})
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${PREFIX}/${f}")
  endif()
endforeach()

# An installed file must hold the text of its source.
function(check_same installed source)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${installed} ${source}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${installed} differs from ${source}")
  endif()
endfunction()

# A compressed file: gzip at its best compression (extra flags 2), with
# no name, no time stamp (flags and time 0) and Unix as its system, so
# that it is the same from one build to the next; it must decompress to
# its source.
function(check_compressed installed source)
  file(READ ${installed} head LIMIT 10 HEX)
  if(NOT head STREQUAL "1f8b0800000000000203")
    message(FATAL_ERROR "${installed}: not gzip -9n output (header ${head})")
  endif()
  set(plain ${PREFIX}/decompressed)
  execute_process(COMMAND ${GZIP} -dc ${installed} OUTPUT_FILE ${plain}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${installed}: gzip -d failed: ${status}")
  endif()
  check_same(${plain} ${source})
  file(REMOVE ${plain})
endfunction()

check_same(${PREFIX}/${COPYRIGHT} ${SOURCE_DIR}/packaging/copyright)
if(GZIP)
  check_compressed(${PREFIX}/${MANUAL} ${SOURCE_DIR}/quivern.1)
  check_compressed(${PREFIX}/${CHANGELOG} ${SOURCE_DIR}/packaging/changelog)
else()
  check_same(${PREFIX}/${MANUAL} ${SOURCE_DIR}/quivern.1)
  check_same(${PREFIX}/${CHANGELOG} ${SOURCE_DIR}/packaging/changelog)
endif()

# A file that is no MIDI file, listed by the installed program.
file(WRITE ${PREFIX}/NOTE.TXT "not a MIDI file")
execute_process(COMMAND ${PREFIX}/${PROGRAM} -h NOTE.TXT
                WORKING_DIRECTORY ${PREFIX}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(expected_out "NOTE     TXT                   15 -  0  0:00 ** unknown type\n")
set(expected_err "^Quivern v[0-9]+\\.[0-9]+ - Standard MIDI File cataloguer\n\n$")
if(NOT status EQUAL 0 OR NOT out STREQUAL expected_out OR NOT err MATCHES "${expected_err}")
  message(FATAL_ERROR "installed quivern: status ${status}\nout: [${out}]\nerr: [${err}]")
endif()

# Without a pattern it shows its usage and exits with 1.
execute_process(COMMAND ${PREFIX}/${PROGRAM} RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 1 OR NOT out STREQUAL "" OR NOT err MATCHES "\nUsage:  quivern ")
  message(FATAL_ERROR "installed quivern without arguments: status ${status}\n${err}")
endif()
file(REMOVE_RECURSE ${PREFIX})
