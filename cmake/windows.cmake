# End-to-end tests of a Windows build, run under wine on Linux.
#
# Configure a native build with -DQUIVERN_WINE_EXE=/path/to/quivern.exe (a
# build made with cmake/mingw-w64-x86_64.cmake) to get quivern_wine_tests:
# the end-to-end suites, built for Linux, run against quivern.exe through a
# wrapper script, together with the cases of the Windows rules. Run it with
# `ctest -L wine`; .ci/windows.sh does all of this, with one wineserver for
# the whole run.
set(QUIVERN_WINE_EXE "" CACHE FILEPATH "quivern.exe to test under wine")

if(QUIVERN_WINE_EXE AND NOT WIN32)
  find_program(QUIVERN_WINE NAMES wine wine64 REQUIRED)
  set(QUIVERN_WINE_WRAPPER ${CMAKE_CURRENT_BINARY_DIR}/quivern-wine)
  file(WRITE ${QUIVERN_WINE_WRAPPER}
       "#!/bin/sh\n"
       ": \"\${WINEDEBUG:=-all}\"\nexport WINEDEBUG\n"
       "exec \"${QUIVERN_WINE}\" \"${QUIVERN_WINE_EXE}\" \"$@\"\n")
  set(QUIVERN_WINE_ATTRIB ${CMAKE_CURRENT_BINARY_DIR}/attrib-wine)
  file(WRITE ${QUIVERN_WINE_ATTRIB}
       "#!/bin/sh\n"
       ": \"\${WINEDEBUG:=-all}\"\nexport WINEDEBUG\n"
       "exec \"${QUIVERN_WINE}\" attrib \"$@\"\n")
  file(CHMOD ${QUIVERN_WINE_WRAPPER} ${QUIVERN_WINE_ATTRIB}
       PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                   WORLD_READ WORLD_EXECUTE)

  add_executable(quivern_wine_tests ${QUIVERN_E2E_TESTS} windows/windows_rules.cpp)
  target_include_directories(quivern_wine_tests PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(quivern_wine_tests PRIVATE
                        quivern_catalogue quivern_test_support GTest::gtest_main)
  target_compile_definitions(quivern_wine_tests PRIVATE
                             QUIVERN_BINARY_PATH="${QUIVERN_WINE_WRAPPER}"
                             QUIVERN_ATTRIB_PATH="${QUIVERN_WINE_ATTRIB}")

  # The suites that describe the program's output, whatever the system, and
  # the Windows cases. Left out: OutputRules, whose cases need a pty,
  # /dev/full, a closed descriptor 1 and SIGPIPE (the Windows rule for a
  # closed pipe is a Windows case), and suites that hold the program while
  # it runs, change files under it or drive it through a terminal.
  set(QUIVERN_WINE_SUITES CommandLine Listing DirectorySearch Collections DrumReport
      ProgramChange RecordTexts CsvTable TextEvents Total NoteFingerprint FileMd5 Duplicates
      WindowsSearch WindowsOutput)
  # Cases of those suites that test what only a POSIX system has, or its
  # own rules, with the reason each cannot apply to Windows:
  set(QUIVERN_POSIX_ONLY
      # case-sensitive matching, leading-dot hiding, byte order of matches
      # and the UTF-8 rule of '?': the system's search has its own rules,
      # tested by the Windows cases instead
      DirectorySearch.Patterns
      # FIFOs and symbolic links, made with mkfifo and symlink
      DirectorySearch.SubdirectoriesAndWhatIsNeverOpened
      # pseudo-terminals: a Windows console is no pty
      TextEvents.ControlBytesOnATerminal
      # an argument that is no UTF-8: the Windows command line is UTF-16
      CommandLine.AnUnknownByteThatIsNoUtf8
      # walks whose files come in byte order and whose subdirectories are
      # joined with '/', folders hidden by a leading dot, case that counts:
      # the Windows cases test that system's walk and case rules instead
      Collections.RecursiveWalkInDepthFirstOrder
      Collections.RecursiveDirectoryArguments
      Collections.IgnoreCase
      # symbolic links, FIFOs, folders locked by their permissions, names
      # holding '?' or '*' (no Windows name can), /dev/full, a pty
      Collections.RecursiveWalkLeavesOutLinksAndWhatIsNoFile
      Collections.RecursiveWalkOverAnUnreadableFolder
      Collections.Files0FromTakesNamesLiterally
      Collections.AWriteErrorWinsOverOtherErrors
      Collections.HeadingsOnATerminal
      # file names that are no UTF-8: Windows names are UTF-16
      Collections.DisplayColumnsOfBytesThatAreNoUtf8
      RecordTexts.PathsThatAreNoUtf8
      CsvTable.PathsThatAreNoUtf8
      RecordTexts.EncodingsAndPaths
      # a path longer than PATH_MAX, made and opened with openat
      Collections.PathsLongerThanPathMax
      # the program's own wildcard matcher: on Windows the system matches
      Collections.PatternsOfManyStars
      # a pty, and names holding control bytes (no Windows name can)
      Duplicates.PathsOnATerminalFollowTheTerminalRule)
  list(TRANSFORM QUIVERN_WINE_SUITES APPEND ".*")
  list(JOIN QUIVERN_WINE_SUITES ":" QUIVERN_WINE_FILTER)
  list(JOIN QUIVERN_POSIX_ONLY ":" QUIVERN_POSIX_ONLY_FILTER)
  add_test(NAME wine.e2e
           COMMAND quivern_wine_tests
                   --gtest_filter=${QUIVERN_WINE_FILTER}-${QUIVERN_POSIX_ONLY_FILTER})
  set_tests_properties(wine.e2e PROPERTIES LABELS wine TIMEOUT 600)
endif()
