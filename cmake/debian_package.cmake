# The Debian package (cpack -G DEB): the installed tree under /usr, with the library
# dependencies that dpkg-shlibdeps reads from the binaries themselves.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mcarea)
set(CPACK_PACKAGE_VENDOR "the mcarea developers")
set(CPACK_PACKAGE_CONTACT "mcarea developers <mcarea@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Estimate the area of a triangle by the Monte Carlo method")
set(CPACK_PACKAGE_DESCRIPTION
    "A one-window tool that estimates the area of a triangle by the Monte Carlo method
and shows the random sample points it used, with mcarea-cli, the same run without
a window for scripts: seeded runs, pictures, JSON output.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://mcarea.org/")
include(CPack)
