# Installation and packaging: the program and its manual page under the
# usual directories of the prefix, and a Debian package made by CPack
# (cpack -G DEB in the build directory).
include(GNUInstallDirs)

install(TARGETS quivern RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/quivern.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME quivern)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "quivern")
set(CPACK_PACKAGE_CONTACT "quivern@example.org")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cataloguer of Standard MIDI Files")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "quivern lists Standard MIDI Files, one line each: name, size, MIDI\n"
       "format, track count, playing time and sequence name. On request it\n"
       "adds their text events, their program changes with General MIDI\n"
       "instrument names, and the percussion notes they strike.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "quivern maintainers <quivern@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)

if(QUIVERN_TESTS)
  # Installs into a fresh prefix and runs the installed program.
  add_test(NAME install.prefix
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/install-test
                   -DMANUAL=${CMAKE_INSTALL_MANDIR}/man1/quivern.1
                   -DPROGRAM=${CMAKE_INSTALL_BINDIR}/quivern${CMAKE_EXECUTABLE_SUFFIX}
                   -P ${CMAKE_CURRENT_LIST_DIR}/install_test.cmake)
  set_tests_properties(install.prefix PROPERTIES LABELS install)

  find_program(QUIVERN_GROFF groff)
  if(QUIVERN_GROFF)
    # The manual page renders, and groff has nothing to warn about.
    add_test(NAME manual.renders
             COMMAND ${CMAKE_COMMAND} -DGROFF=${QUIVERN_GROFF}
                     -DPAGE=${CMAKE_CURRENT_SOURCE_DIR}/quivern.1
                     -P ${CMAKE_CURRENT_LIST_DIR}/manual_test.cmake)
    set_tests_properties(manual.renders PROPERTIES LABELS install)
  endif()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/windows.cmake)
