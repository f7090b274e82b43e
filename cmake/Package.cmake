# The Debian package: cpack -G DEB in the build tree. Its dependencies are the packages of the
# shared libraries the program links (found by dpkg-shlibdeps, from dpkg-dev) and the fonts of
# its Chinese texts.
set(VELMORA_PACKAGE_MAINTAINER "Velmora maintainers <maintainers@velmora.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Drive the page of a browser game with one-line commands")
set(CPACK_PACKAGE_CONTACT ${VELMORA_PACKAGE_MAINTAINER})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei | fonts-noto-cjk")
include(CPack)
