# The Debian package: `cpack --preset package` (scripts/package.sh) turns the install rules into
# quorrel_<version>_<arch>.deb. The runtime libraries come from dpkg-shlibdeps, by the package
# names of what the programs link; the fonts are read by path, so they are named here.
install(FILES ${QUORREL_PACKAGING_DIR}/copyright DESTINATION share/doc/quorrel)
# Lintian would have a games package keep every program in /usr/games; the tools are not games.
install(FILES ${QUORREL_PACKAGING_DIR}/lintian-overrides DESTINATION share/lintian/overrides RENAME quorrel)
set(QUORREL_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${QUORREL_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND ${GZIP} -9 -n -c ${QUORREL_PACKAGING_DIR}/changelog > ${QUORREL_CHANGELOG_GZ}
  DEPENDS ${QUORREL_PACKAGING_DIR}/changelog
  COMMENT "Changelog"
  VERBATIM)
add_custom_target(quorrel_changelog ALL DEPENDS ${QUORREL_CHANGELOG_GZ})
install(FILES ${QUORREL_CHANGELOG_GZ} DESTINATION share/doc/quorrel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorrel)
set(CPACK_PACKAGE_VENDOR "The Quorrel developers")
set(CPACK_PACKAGE_CONTACT "The Quorrel developers <developers@quorrel.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "twenty-seven quick games for one to three big buttons")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-comfortaa")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The long description; CPack puts the summary above it and indents it as the control file wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quorrel is a collection of short mini-games, each played with one, two or
three big buttons, inside a menu with levels, coins, upgrades, daily
missions, a lucky draw, a slot machine and a tower of fifty floors.

It plays with touch, a mouse, the keyboard or a gamepad. The package also
holds quorrel-save, which reads, checks and writes the game's save files,
and quorrel-timeserver, the time service the game can be pointed at.")
include(CPack)
