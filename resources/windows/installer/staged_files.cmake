# Run by cpack between staging and packing. The installer names its files itself
# (CPACK_MCAREA_FILES): a staged file it would leave out, or a named one missing, stops the
# packing here.
file(GLOB_RECURSE staged LIST_DIRECTORIES false RELATIVE "${CPACK_TEMPORARY_DIRECTORY}"
     "${CPACK_TEMPORARY_DIRECTORY}/*")
list(SORT staged)
set(named ${CPACK_MCAREA_FILES})
list(SORT named)
if(NOT staged STREQUAL named)
  message(FATAL_ERROR "staged files (${staged}) differ from the installer's list (${named}): "
                      "mend the list in cmake/windows_package.cmake")
endif()
