# debian/changelog, which dpkg-buildpackage reads before it builds anything, is CHANGELOG.md in
# Debian's form: the very file the packages of scripts/package carry.
# usage: cmake -DSOURCE=DIR -DWRITTEN=FILE -DMAINTAINER=NAME -DVERSION=V -P debian_changelog.cmake
file(READ ${SOURCE}/debian/changelog kept)
file(READ ${WRITTEN} written)
if(NOT kept STREQUAL written)
  message(FATAL_ERROR "debian/changelog is not CHANGELOG.md's; write it anew with\n"
    "  resources/debian/debian_changelog.py CHANGELOG.md mcarea ${VERSION} '${MAINTAINER}' "
    "debian/changelog")
endif()
