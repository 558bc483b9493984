# The Debian packages (cpack -G DEB; scripts/package builds them reproducibly), one per
# install component: mcarea-cli, the batch front end alone, which needs QtCore but no graphical
# library and so suits servers, and suggests mcarea for its plots; and mcarea, the window (with
# the plotter), which recommends mcarea-cli. Their
# library dependencies are read from the binaries by dpkg-shlibdeps. Each carries the licence as
# a machine-readable copyright file and the changelog in Debian's format.
#
# The project has no web or mail address of its own yet, so the packages name none: no Homepage,
# and a maintainer without an address (debian/lintian-overrides says why).
set(MCAREA_MAINTAINER "the mcarea developers")

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(_doc_generated ${PROJECT_BINARY_DIR}/installed)
add_custom_command(OUTPUT ${_doc_generated}/changelog
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/resources/debian/debian_changelog.py
          ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_NAME} ${PROJECT_VERSION}
          ${MCAREA_MAINTAINER} ${_doc_generated}/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/resources/debian/debian_changelog.py
  COMMENT "Writing the Debian changelog" VERBATIM)
mcarea_gzip(${_doc_generated}/changelog ${_doc_generated}/changelog.gz)
add_custom_target(mcarea_changelog ALL DEPENDS ${_doc_generated}/changelog.gz)

# Per package: share/doc/PACKAGE/{copyright,changelog.gz}, and the reasons for the lintian tags
# that do not apply to it: those of every package (debian/lintian-overrides), then its own
# (debian/PACKAGE.lintian-overrides, where there is one).
function(mcarea_package component package)
  string(TOUPPER ${component} c)
  set(CPACK_DEBIAN_${c}_PACKAGE_NAME ${package} PARENT_SCOPE)
  set(doc ${CMAKE_INSTALL_DATADIR}/doc/${package})
  install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${_doc_generated}/changelog.gz
          DESTINATION ${doc} COMPONENT ${component})
  file(READ ${PROJECT_SOURCE_DIR}/debian/lintian-overrides overrides)
  set(own ${PROJECT_SOURCE_DIR}/debian/${package}.lintian-overrides)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/debian/lintian-overrides)
  if(EXISTS ${own})
    file(READ ${own} own_overrides)
    string(APPEND overrides "\n${own_overrides}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${own})
  endif()
  file(WRITE ${_doc_generated}/lintian/${package} "${overrides}")
  install(FILES ${_doc_generated}/lintian/${package}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT ${component}
          EXCLUDE_FROM_ALL)
endfunction()
mcarea_package(cli mcarea-cli)
mcarea_package(window mcarea)
if(TARGET mcarea_python)
  mcarea_package(python python3-mcarea)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mcarea)
set(CPACK_PACKAGE_VENDOR "the mcarea developers")
set(CPACK_PACKAGE_CONTACT "${MCAREA_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli window)
if(TARGET mcarea_python)
  list(APPEND CPACK_COMPONENTS_ALL python)
endif()
set(CPACK_DEBIAN_PACKAGE_SOURCE mcarea)
set(CPACK_DEBIAN_CLI_DESCRIPTION
    "Monte Carlo estimate of a triangle's area, without a window
The batch front end of mcarea: it estimates the area of a triangle by the
Monte Carlo method exactly as the mcarea window does, for scripts: seeded,
repeatable runs on every core, the sample picture as PNG, PPM or PBM, the
result as text or JSON. It needs no graphical libraries; its plots are drawn
by mcarea-plot from the package mcarea.")
set(CPACK_DEBIAN_WINDOW_DESCRIPTION
    "Estimate the area of a triangle by the Monte Carlo method
A one-window tool: type a number of points, press the button, and it shows the
random sample points on a 200 x 200 field and the estimate of the area. The
batch front end, for scripts, is in the package mcarea-cli.")
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS "mcarea-cli (= ${PROJECT_VERSION})")
# mcarea-cli --plot runs the plotter of this very release.
set(CPACK_DEBIAN_CLI_PACKAGE_SUGGESTS "mcarea (= ${PROJECT_VERSION})")
# The face the window is laid out for, and the one mcarea-plot draws every text in.
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "fonts-liberation2, fonts-dejavu-core")
if(TARGET mcarea_python)
  # The compiled part is for the one Python version it was built against; NumPy carries its
  # results. Its compiled files are made at install and removed before removal, as Debian's own
  # Python packages do.
  math(EXPR _python_next "${MCAREA_PYTHON_MINOR} + 1")
  set(CPACK_DEBIAN_PYTHON_DESCRIPTION
      "Monte Carlo estimate of a triangle's area, for Python 3
The Python module mcarea: the estimation run of the mcarea window, exactly, for
notebooks and scripts. Seeded runs give S to its last digit and the sample
picture as NumPy arrays; repeated runs give the estimates for a histogram and
their summary, and spread over a Dask cluster.")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "python3 (>= ${MCAREA_PYTHON_MAJOR}.${MCAREA_PYTHON_MINOR}), python3 (<< ${MCAREA_PYTHON_MAJOR}.${_python_next}), python3-numpy")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-distributed, python3-matplotlib")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  # The maintainer scripts debian/ holds for dpkg-buildpackage, by the names cpack takes.
  foreach(script postinst prerm)
    configure_file(${PROJECT_SOURCE_DIR}/debian/python3-mcarea.${script}
                   ${PROJECT_BINARY_DIR}/python3-mcarea/${script} COPYONLY)
  endforeach()
  set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/python3-mcarea/postinst
      ${PROJECT_BINARY_DIR}/python3-mcarea/prerm)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()
# The same stated dependencies for the packages of debian/rules, whose debian/control names
# them as substitution variables.
file(WRITE ${PROJECT_BINARY_DIR}/debian.substvars
     "mcarea:cli-Suggests=${CPACK_DEBIAN_CLI_PACKAGE_SUGGESTS}
mcarea:window-Depends=${CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS}
mcarea:window-Recommends=${CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS}
mcarea:python-Depends=${CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS}
mcarea:python-Suggests=${CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS}
")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
