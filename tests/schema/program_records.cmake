# Run by ctest: the program's own records of a varied set of files (the
# fuzzer's starting corpus: whole files of every kind, cut at many places,
# and bytes that are no MIDI file; and the sample files), checked by the
# validator. Every file gets a record, whatever it holds.
execute_process(COMMAND ${QUIVERN} --json --recursive ${SEEDS}/* ${EXAMPLES}/*
                OUTPUT_FILE ${RECORDS} ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "quivern --json: status ${status}\n${err}")
endif()
# Records are counted by their line feeds: file(STRINGS) would split a
# record at characters that are not ASCII, and a list at its ';'.
file(READ ${RECORDS} text)
string(REGEX MATCHALL "\n" lines "${text}")
file(GLOB_RECURSE files LIST_DIRECTORIES false ${SEEDS}/* ${EXAMPLES}/*)
list(LENGTH lines record_count)
list(LENGTH files file_count)
if(NOT record_count EQUAL file_count OR file_count LESS 10)
  message(FATAL_ERROR "${record_count} records for ${file_count} files")
endif()
execute_process(COMMAND ${PYTHON} ${VALIDATE} --schema ${SCHEMA} ${RECORDS}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the program's records do not validate")
endif()
