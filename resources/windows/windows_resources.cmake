# The Windows executable's resources, compiled by the resource compiler: RCDATA "TFORM1" (the same
# 544 bytes as the Linux build embeds), the icon group "MAINICON" and the application manifest.
# The Win32 widget set reads them (src/gui/win32/embedded_resources_win32.cpp).
set(MCAREA_MANIFEST_FILE ${CMAKE_CURRENT_LIST_DIR}/mcarea.manifest)
set(rc_file ${CMAKE_CURRENT_BINARY_DIR}/mcarea.rc)
configure_file(${CMAKE_CURRENT_LIST_DIR}/mcarea.rc.in ${rc_file} @ONLY)
set_source_files_properties(${rc_file} PROPERTIES
  OBJECT_DEPENDS "${MCAREA_FORM1_BIN};${MCAREA_ICON_FILE};${MCAREA_MANIFEST_FILE}")
add_library(mcarea_resources OBJECT ${rc_file})
add_dependencies(mcarea_resources mcarea_form1_bin)
