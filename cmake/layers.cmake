# The layering of src/, enforced by the build: each folder is one static
# library, and its sources see only the folders below it. A library's
# include root is a folder of links to exactly those folders, so an include
# that runs back up names a header that is not there and fails to compile.

# quivern_include_root(NAME FOLDER...): makes build/include/NAME with a link
# to each src/FOLDER and sets QUIVERN_ROOT_<NAME> to it.
function(quivern_include_root name)
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${root})
  foreach(folder IN LISTS ARGN)
    if(NOT EXISTS ${root}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  set(QUIVERN_ROOT_${name} ${root} PARENT_SCOPE)
endfunction()

# quivern_layer(TARGET ROOT SOURCES...): a static library whose sources
# see only the given include root.
function(quivern_layer target root)
  list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/)
  add_library(${target} STATIC ${ARGN})
  target_include_directories(${target} PRIVATE ${root})
  if(QUIVERN_FUZZ_COVERAGE)
    target_compile_options(${target} PRIVATE ${QUIVERN_FUZZ_COVERAGE})
  endif()
endfunction()
