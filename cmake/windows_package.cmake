# The Windows release files (cpack; scripts/package windows builds them reproducibly):
#   mcarea-VERSION-win32.zip        the two executables, README.txt (the Windows readme, with
#                                   what the release brings) and LICENSE.txt (CR LF line ends)
#                                   in one folder, to unpack and run anywhere;
#   mcarea-VERSION-win32-setup.exe  the same files installed per machine or per user, with a
#                                   Start-menu entry, an uninstaller and, when asked for, the
#                                   batch front end on PATH (resources/windows/installer/).
# Every file lands in the top of the installation folder, so that folder is what goes on PATH.
set(MCAREA_PUBLISHER "the mcarea developers")
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE MCAREA_COPYRIGHT REGEX "^Copyright ")
string(REPLACE "." "," MCAREA_VERSION_COMMAS "${PROJECT_VERSION}.0")

# The batch front end's icon, manifest and version information.
set(MCAREA_VERSION_DOTS "${PROJECT_VERSION}.0")
set(MCAREA_CLI_MANIFEST ${PROJECT_BINARY_DIR}/installed/mcarea-cli.manifest)
configure_file(${PROJECT_SOURCE_DIR}/resources/windows/mcarea-cli.manifest ${MCAREA_CLI_MANIFEST}
               @ONLY)
set(_cli_rc ${PROJECT_BINARY_DIR}/installed/mcarea-cli.rc)
configure_file(${PROJECT_SOURCE_DIR}/resources/windows/mcarea-cli.rc.in ${_cli_rc} @ONLY)
set_source_files_properties(${_cli_rc} PROPERTIES
  OBJECT_DEPENDS "${MCAREA_ICON_FILE};${MCAREA_CLI_MANIFEST}")
target_sources(mcarea-cli PRIVATE ${_cli_rc})

# Text files as Windows editors expect them.
set(_texts ${PROJECT_BINARY_DIR}/installed)
configure_file(${PROJECT_SOURCE_DIR}/resources/windows/README.txt ${_texts}/README.txt
               @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${_texts}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)

install(TARGETS mcarea mcarea-cli RUNTIME DESTINATION .)
install(FILES ${_texts}/README.txt ${_texts}/LICENSE.txt DESTINATION .)
# The installer names each file itself, in this order: a folder's own order differs between
# machines, and the order is part of the installer's bytes.
set(_installed mcarea.exe mcarea-cli.exe README.txt LICENSE.txt)
set(CPACK_MCAREA_FILES ${_installed})  # checked against what is staged
set(CPACK_MCAREA_INSTALL_FILES "")
set(CPACK_MCAREA_DELETE_FILES "")
foreach(name IN LISTS _installed)
  string(APPEND CPACK_MCAREA_INSTALL_FILES "  File \"\${INST_DIR}/${name}\"\n")
  string(APPEND CPACK_MCAREA_DELETE_FILES "  Delete \"$INSTDIR\\${name}\"\n")
endforeach()

set(CPACK_VERBATIM_VARIABLES ON)  # the values below reach cpack exactly as written
set(CPACK_GENERATOR "ZIP;NSIS")
set(CPACK_PACKAGE_NAME mcarea)
set(CPACK_PACKAGE_VENDOR "${MCAREA_PUBLISHER}")
set(CPACK_PACKAGE_FILE_NAME "mcarea-${PROJECT_VERSION}-win32")
set(CPACK_PACKAGE_INSTALL_DIRECTORY mcarea)
set(CPACK_RESOURCE_FILE_LICENSE ${_texts}/LICENSE.txt)
set(CPACK_MCAREA_ICON ${MCAREA_ICON_FILE})
set(CPACK_MCAREA_COPYRIGHT "${MCAREA_COPYRIGHT}")
# The installer's script is ours (CPack fills in the file lists); the installer gets its name.
set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/resources/windows/installer)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/resources/windows/installer/per_generator.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/resources/windows/installer/staged_files.cmake)
# cpack's zip takes the order of a folder on disk, the builder's user and the files' times:
# scripts/package rewrites it with resources/windows/installer/reproducible_zip.py.
include(CPack)
