# Where mcarea goes on a desktop system: the two programs, the menu entry with its icon at every
# size the executable embeds, the software centre's metadata and a manual page per program.
include(GNUInstallDirs)

set(MCAREA_APP_ID org.mcarea.mcarea)
set(MCAREA_ICON_SIZES 16 32 48 64 128 256)

install(TARGETS mcarea mcarea-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(_desktop ${PROJECT_SOURCE_DIR}/resources/desktop)
install(FILES ${_desktop}/${MCAREA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_desktop}/${MCAREA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon theme looks the picture up by the name the desktop entry gives: the application id.
# The files are the very ones the executable embeds as its icon set.
foreach(size IN LISTS MCAREA_ICON_SIZES)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/mcarea-${size}.png
          RENAME ${MCAREA_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/docs/man/mcarea.1 ${PROJECT_SOURCE_DIR}/docs/man/mcarea-cli.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
