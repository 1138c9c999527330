# Run by CPack between staging the install and packing it: every directory
# of the package becomes rwxr-xr-x. The install creates directories with
# the builder's umask (a umask of 077 would give rwx------ to /usr in the
# package), and the package keeps the modes of the staged tree.
set(stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
if(NOT stage OR NOT IS_DIRECTORY "${stage}" OR stage STREQUAL "/")
  message(FATAL_ERROR "no staging directory: [${stage}]")
endif()
file(GLOB_RECURSE dirs LIST_DIRECTORIES true "${stage}/*")
foreach(d IN LISTS dirs)
  if(IS_DIRECTORY "${d}" AND NOT IS_SYMLINK "${d}")
    file(CHMOD "${d}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                                  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
