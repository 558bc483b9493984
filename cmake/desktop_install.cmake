# Where mcarea goes on a desktop system. Every file belongs to one of two install components,
# which become the two Debian packages (cmake/debian_package.cmake):
#   cli     the batch front end, its manual page, its JSON schema and bash completion (package
#           mcarea-cli, QtCore only);
#   window  the window program, its menu entry, its icon at every size the executable embeds
#           and as a scalable picture, the software centre's metadata and its manual page, and mcarea-plot, the study
#           plots of mcarea-cli --plot, with its manual page and bash completion (package mcarea).
# A further installed file is one more install() line naming its component.
include(GNUInstallDirs)
# Directories the install creates do not depend on the caller's umask (the packages neither).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(MCAREA_APP_ID org.mcarea.mcarea)
set(MCAREA_ICON_SIZES 16 32 48 64 128 256)
set(_desktop ${PROJECT_SOURCE_DIR}/resources/desktop)
set(_generated ${PROJECT_BINARY_DIR}/installed)
file(MAKE_DIRECTORY ${_generated})

# Debian ships manual pages and changelogs compressed, without a name or time in the header.
function(mcarea_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "gzip -9n <\"$0\" >\"$1\"" ${source} ${output}
    DEPENDS ${source} COMMENT "Compressing ${output}" VERBATIM)
endfunction()
mcarea_gzip(${PROJECT_SOURCE_DIR}/docs/man/mcarea.1 ${_generated}/mcarea.1.gz)
mcarea_gzip(${PROJECT_SOURCE_DIR}/docs/man/mcarea-cli.1 ${_generated}/mcarea-cli.1.gz)
mcarea_gzip(${PROJECT_SOURCE_DIR}/docs/man/mcarea-plot.1 ${_generated}/mcarea-plot.1.gz)
add_custom_target(mcarea_manuals ALL DEPENDS ${_generated}/mcarea.1.gz ${_generated}/mcarea-cli.1.gz
                                             ${_generated}/mcarea-plot.1.gz)

# Stripping also drops the compiler's .comment and the empty .note section, as Debian's own
# packaging does.
function(mcarea_install_program target component)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${target}\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()" COMPONENT ${component})
endfunction()

# The batch front end.
mcarea_install_program(mcarea-cli cli)
install(FILES ${_generated}/mcarea-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cli)
# For scripts and shells: the layout of its JSON report, and its completion for bash.
install(FILES ${PROJECT_SOURCE_DIR}/docs/mcarea-cli.schema.json
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mcarea-cli COMPONENT cli)
install(FILES ${PROJECT_SOURCE_DIR}/resources/shell/mcarea-cli.bash RENAME mcarea-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT cli)

# The window.
mcarea_install_program(mcarea window)
install(FILES ${_generated}/mcarea.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT window)
mcarea_install_program(mcarea-plot window)
install(FILES ${_generated}/mcarea-plot.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT window)
install(FILES ${PROJECT_SOURCE_DIR}/resources/shell/mcarea-plot.bash RENAME mcarea-plot
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT window)
install(FILES ${_desktop}/${MCAREA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT window)
install(FILES ${_desktop}/${MCAREA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT window)
# The icon theme looks the picture up by the name the desktop entry gives: the application id.
# The files are the very ones the executable embeds as its icon set.
foreach(size IN LISTS MCAREA_ICON_SIZES)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/mcarea-${size}.png
          RENAME ${MCAREA_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT window)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/mcarea.svg RENAME ${MCAREA_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT window)
