# Installation and packaging: the program, its manual page, the copyright
# file and the changelog under the usual directories of the prefix, and a
# Debian package made of the same tree by CPack (cpack -G DEB in the build
# directory; .ci/package.sh builds it and checks it with lintian).
include(GNUInstallDirs)

install(TARGETS quivern RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# A stripped program also loses the compiler's .comment and the .note
# section, as Debian's own tools strip it.
if(CMAKE_STRIP AND NOT WIN32 AND NOT APPLE)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                              --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:quivern>\"
                      RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR \"strip failed: \${status}\")
      endif()
    endif()")
endif()

# The manual page and the changelog are installed compressed (gzip -9n: no
# name and no time stamp in the header, so the same text gives the same
# bytes); man reads the compressed page. Windows gets them as they are.
set(QUIVERN_DOC_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/quivern.1
                        ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog)
if(WIN32)
  set(QUIVERN_MANUAL_NAME quivern.1)
  set(QUIVERN_CHANGELOG_NAME changelog)
  set(QUIVERN_DOC_FILES ${QUIVERN_DOC_SOURCES})
else()
  find_program(QUIVERN_GZIP gzip REQUIRED)
  set(QUIVERN_MANUAL_NAME quivern.1.gz)
  set(QUIVERN_CHANGELOG_NAME changelog.gz)
  set(QUIVERN_DOC_FILES)
  foreach(source IN LISTS QUIVERN_DOC_SOURCES)
    get_filename_component(name ${source} NAME)
    set(copy ${CMAKE_CURRENT_BINARY_DIR}/compressed/${name})
    add_custom_command(OUTPUT ${copy}.gz
                       COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
                       COMMAND ${QUIVERN_GZIP} -9nf ${copy}
                       DEPENDS ${source} VERBATIM)
    list(APPEND QUIVERN_DOC_FILES ${copy}.gz)
  endforeach()
  add_custom_target(compressed_docs ALL DEPENDS ${QUIVERN_DOC_FILES})
endif()
list(GET QUIVERN_DOC_FILES 0 QUIVERN_MANUAL_FILE)
list(GET QUIVERN_DOC_FILES 1 QUIVERN_CHANGELOG_FILE)
install(FILES ${QUIVERN_MANUAL_FILE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/copyright
              ${QUIVERN_CHANGELOG_FILE}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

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
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The version has no Debian revision: the packaging lives with the code, so
# the package is native, its file quivern_VERSION_ARCH.deb, and its
# changelog changelog.gz.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The package's directories are rwxr-xr-x whatever the umask of the one
# who builds it.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_dirs.cmake)
include(CPack)

if(QUIVERN_TESTS)
  # Installs into a fresh prefix and runs the installed program.
  add_test(NAME install.prefix
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/install-test
                   -DPROGRAM=${CMAKE_INSTALL_BINDIR}/quivern${CMAKE_EXECUTABLE_SUFFIX}
                   -DMANUAL=${CMAKE_INSTALL_MANDIR}/man1/${QUIVERN_MANUAL_NAME}
                   -DCOPYRIGHT=${CMAKE_INSTALL_DOCDIR}/copyright
                   -DCHANGELOG=${CMAKE_INSTALL_DOCDIR}/${QUIVERN_CHANGELOG_NAME}
                   -DGZIP=${QUIVERN_GZIP}
                   -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}
                   -P ${CMAKE_CURRENT_LIST_DIR}/install_test.cmake)
  set_tests_properties(install.prefix PROPERTIES LABELS install)

  # The newest changelog entry is the version being built.
  add_test(NAME install.changelog
           COMMAND ${CMAKE_COMMAND} -DVERSION=${PROJECT_VERSION}
                   -DCHANGELOG=${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog
                   -P ${CMAKE_CURRENT_LIST_DIR}/changelog_test.cmake)
  set_tests_properties(install.changelog PROPERTIES LABELS install)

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

