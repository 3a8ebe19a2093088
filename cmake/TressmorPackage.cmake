# The Debian package: `cpack -G DEB` in a build folder (or `cmake --build build
# --target package`) makes tressmor_<version>_amd64.deb from the install rules
# (TressmorInstall.cmake) with the prefix /usr: every edition in /usr/lib/<format>,
# the tools in /usr/bin, their manual pages, and README, copyright and
# changelog in /usr/share/doc/tressmor. The per-user component is not in it.
set(TRESSMOR_PACKAGE_MAINTAINER "Brackwater <tressmor@brackwater.example>" CACHE STRING
  "The Maintainer field of the Debian package")
# A fixed date keeps the package the same from build to build.
set(TRESSMOR_PACKAGE_DATE "Sat, 02 Jan 2027 00:00:00 +0000")

set(package_doc ${PROJECT_BINARY_DIR}/package-doc)
configure_file(${PROJECT_SOURCE_DIR}/docs/package/changelog.in ${package_doc}/changelog @ONLY)
add_custom_command(OUTPUT ${package_doc}/changelog.gz
  COMMAND ${TRESSMOR_GZIP} -9nkf ${package_doc}/changelog
  DEPENDS ${package_doc}/changelog
  VERBATIM)
add_custom_target(tressmor_package_doc ALL DEPENDS ${package_doc}/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/package/copyright
  ${package_doc}/changelog.gz DESTINATION ${TRESSMOR_INSTALL_DOCDIR} COMPONENT doc)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tressmor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Brackwater)
set(CPACK_PACKAGE_CONTACT ${TRESSMOR_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "three-band distortion effect (VST 2.4 and LV2)")
# CPack puts the summary first and indents these lines itself; an empty line
# becomes the paragraph mark.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tressmor splits its input into three bands with two Linkwitz-Riley
crossovers and runs each through one of eight distortion engines, in
parallel or in a chain, with a resonant low-pass, a compressor and its own
editor.

The package holds the VST 2.4 plug-in, the LV2 bundle, tressmor-render
(sound files through the plug-in from the command line) and
tressmor-snapshot (a picture of the editor without a screen).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# The tools find the plug-in in /usr/lib/vst, and the snapshot starts Xvfb.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xvfb")
set(CPACK_STRIP_FILES ON)
# Directories 0755 whatever the umask of the one who packs.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
set(CPACK_COMPONENTS_ALL plugins tools doc)
set(CPACK_SOURCE_IGNORE_FILES "/build[^/]*/" "/\\\\.git/")
include(CPack)
