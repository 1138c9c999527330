# Two rules of the shape of src/ that the layers' libraries cannot see:
# no include cycle between the files of one folder, and no function more
# complex than 15 by pmccabe (skipped where pmccabe is not installed).
find_package(Python3 COMPONENTS Interpreter QUIET)
find_program(QUIVERN_PMCCABE pmccabe)
if(Python3_Interpreter_FOUND)
  add_test(NAME source_include_cycles
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/check_source_shape.py
                   includes ${PROJECT_SOURCE_DIR}/src)
  if(QUIVERN_PMCCABE)
    add_test(NAME source_complexity
             COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/check_source_shape.py
                     complexity ${PROJECT_SOURCE_DIR}/src ${QUIVERN_PMCCABE} 15)
  else()
    add_test(NAME source_complexity
             COMMAND ${CMAKE_COMMAND} -E echo "pmccabe not found: source_complexity skipped")
    set_tests_properties(source_complexity PROPERTIES SKIP_REGULAR_EXPRESSION "skipped")
  endif()
else()
  add_test(NAME source_include_cycles
           COMMAND ${CMAKE_COMMAND} -E echo "python3 not found: source_include_cycles skipped")
  set_tests_properties(source_include_cycles PROPERTIES SKIP_REGULAR_EXPRESSION "skipped")
endif()
