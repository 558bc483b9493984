# Where mcarea goes on a desktop system: the two programs, the menu entry with its icon at every
# size the executable embeds, the software centre's metadata and a manual page per program.
include(GNUInstallDirs)

set(MCAREA_APP_ID io.github.mcarea.mcarea)
set(MCAREA_ICON_SIZES 16 32 48 64 128 256)

install(TARGETS mcarea-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET mcarea)
  install(TARGETS mcarea RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(_desktop ${PROJECT_SOURCE_DIR}/resources/desktop)
install(FILES ${_desktop}/${MCAREA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_desktop}/${MCAREA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon theme looks the picture up by the name the desktop entry gives: the application id.
foreach(size IN LISTS MCAREA_ICON_SIZES)
  set(_icon ${PROJECT_SOURCE_DIR}/resources/icons/mcarea-${size}.png)
  if(EXISTS ${_icon})
    install(FILES ${_icon} RENAME ${MCAREA_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endif()
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/docs/man/mcarea.1 ${PROJECT_SOURCE_DIR}/docs/man/mcarea-cli.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
