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
set(VELMORA_HOMEPAGE "https://velmora.invalid/" CACHE STRING "Homepage field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VELMORA_HOMEPAGE})

# The package's documents where Debian looks for them: the copyright file as it is, the changelog
# compressed (gzip -9n, so that the same text gives the same bytes).
set(velmora_doc ${PROJECT_SOURCE_DIR}/res/doc)
set(velmora_changelog_gz ${PROJECT_BINARY_DIR}/changelog.gz)
install(CODE "execute_process(COMMAND gzip -9nc \"${velmora_doc}/changelog\"
  OUTPUT_FILE \"${velmora_changelog_gz}\" COMMAND_ERROR_IS_FATAL ANY)")
install(FILES ${velmora_doc}/copyright ${velmora_changelog_gz} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Making the package builds the program and nothing else: installing no longer builds every
# target (the tests among them) first; cpack builds what it installs itself.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_INSTALL_COMMANDS "${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR} --target velmora")
include(CPack)
