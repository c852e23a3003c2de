# The Debian package of the desktop game: the executable, its resources, the desktop entry and the icons
# (everything the install rules put under the prefix). Its dependencies are the shared libraries the executable
# links (found by dpkg-shlibdeps) and the fonts its TrueType labels fall back to.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "plumtarn")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Velmora")
set(CPACK_PACKAGE_CONTACT "Velmora games <games@velmora.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual link puzzle game with birds")
set(CPACK_PACKAGE_DESCRIPTION "Round birds of up to nine colours fall into a funnel and pile up. Drag
across touching birds of one colour to burst a chain of three or more. Fifty levels:
free birds, burst pinned star birds, beat the clock, or beat a wandering boss.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_OUTPUT_FILE_PREFIX "${CMAKE_BINARY_DIR}/package")
include(CPack)
