# The release build for Linux takes the hardening flags Debian builds its packages with, from
# dpkg-buildflags: fortified C library calls, the stack protector, format string checks, read-only
# relocations bound at start-up. It keeps its own optimisation level and builds no debug
# information, since the packages ship stripped programs. Nothing here changes how floating point
# is computed; the estimator's own options (-ffp-contract=off -fno-fast-math) come after these.
option(MCAREA_HARDENING "Build the Linux release with the flags of dpkg-buildflags" ON)
if(NOT MCAREA_HARDENING OR WIN32 OR CMAKE_CROSSCOMPILING OR NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  return()
endif()
find_program(MCAREA_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT MCAREA_DPKG_BUILDFLAGS)
  message(WARNING "dpkg-buildflags (Debian package dpkg-dev) is missing: the release build is not hardened")
  return()
endif()

# hardening=+all adds bind-now to Debian's defaults. Run from the source tree, the file prefix
# map that dpkg-buildflags adds names the sources relative to it, wherever the tree lies.
function(mcarea_dpkg_buildflags kind out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${MCAREA_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(g|O.*)$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

mcarea_dpkg_buildflags(CPPFLAGS cppflags)
mcarea_dpkg_buildflags(CXXFLAGS cxxflags)
mcarea_dpkg_buildflags(LDFLAGS ldflags)
add_compile_options(${cppflags} ${cxxflags})
add_link_options(${ldflags})
list(JOIN cppflags " " shown)
list(JOIN cxxflags " " shown_cxx)
list(JOIN ldflags " " shown_ld)
message(STATUS "Release build hardened: ${shown} ${shown_cxx} ${shown_ld}")
