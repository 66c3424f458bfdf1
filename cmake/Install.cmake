# `cmake --install <build> --prefix P` lays the game out as it runs installed: P/bin/quorrel
# reads P/share/quorrel/content, the authored and the generated content merged into one folder.
# The sources of generated content (SVG pictures, sound recipes) stay behind, and so does the
# build tree's content-roots.txt: an installed program only ever reads its own prefix.
# The game finds its content as ../share/quorrel/content beside its program
# (eng::Resources::LocateRoots), so its folder is one level below the prefix: bin/ by default,
# games/ in the Debian package, where policy puts the programs of games. The save tool and the
# time server are tools, not games: they stay in bin/, on everyone's PATH.
set(QUORREL_GAME_BINDIR bin CACHE STRING "Folder under the prefix for the game's program (bin or games)")
if(NOT QUORREL_GAME_BINDIR MATCHES "^[^/]+$")
  message(FATAL_ERROR "QUORREL_GAME_BINDIR must be one folder under the prefix, got '${QUORREL_GAME_BINDIR}'")
endif()
install(TARGETS quorrel RUNTIME DESTINATION ${QUORREL_GAME_BINDIR})
install(TARGETS quorrel-save quorrel-timeserver RUNTIME DESTINATION bin)
# Authored content file by file, so the folders that hold only sources (a game's pictures/ and
# guide/) are not left behind empty.
file(GLOB_RECURSE QUORREL_AUTHORED_CONTENT CONFIGURE_DEPENDS LIST_DIRECTORIES false
  RELATIVE ${QUORREL_CONTENT_SOURCE_DIR} ${QUORREL_CONTENT_SOURCE_DIR}/*)
list(FILTER QUORREL_AUTHORED_CONTENT EXCLUDE REGEX "(\\.svg|\\.md)$|^audio/")
foreach(rel ${QUORREL_AUTHORED_CONTENT})
  get_filename_component(dir ${rel} DIRECTORY)
  install(FILES ${QUORREL_CONTENT_SOURCE_DIR}/${rel} DESTINATION share/quorrel/content/${dir})
endforeach()
install(DIRECTORY ${QUORREL_CONTENT_BUILD_DIR}/ DESTINATION share/quorrel/content)

# What a desktop expects of an application: its menu entry, its AppStream description, its icon
# in the usual sizes and as a vector, and a manual page for each program.
set(QUORREL_APP_ID org.quorrel.Quorrel)
set(QUORREL_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
# The menu entry names the program by its full path: a desktop's PATH need not hold the games
# folder (root's does not on Debian). The prefix is known only at install time (--prefix, CPack).
install(CODE "set(QUORREL_DESKTOP_IN [[${QUORREL_PACKAGING_DIR}/${QUORREL_APP_ID}.desktop.in]])
  set(QUORREL_DESKTOP_STAGING [[${CMAKE_BINARY_DIR}/desktop]])
  set(QUORREL_GAME_BINDIR [[${QUORREL_GAME_BINDIR}]])")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake)
install(FILES ${QUORREL_PACKAGING_DIR}/${QUORREL_APP_ID}.metainfo.xml DESTINATION share/metainfo)

# The icon is ours, drawn once as SVG and rasterised here like the game's pictures.
set(QUORREL_ICON_SVG ${QUORREL_PACKAGING_DIR}/icons/quorrel.svg)
set(QUORREL_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(QUORREL_ICON_PNGS)
foreach(size ${QUORREL_ICON_SIZES})
  set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/quorrel.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} -o ${png} ${QUORREL_ICON_SVG}
    DEPENDS ${QUORREL_ICON_SVG}
    COMMENT "Icon ${size}x${size}"
    VERBATIM)
  list(APPEND QUORREL_ICON_PNGS ${png})
  install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${QUORREL_ICON_SVG} DESTINATION share/icons/hicolor/scalable/apps)

# Manual pages are installed compressed, as distributions keep them; -n leaves the name and time
# out so the same page always gives the same bytes.
find_program(GZIP gzip REQUIRED)
set(QUORREL_MAN_PAGES quorrel.6 quorrel-save.1 quorrel-timeserver.1)
set(QUORREL_MAN_GZ)
foreach(page ${QUORREL_MAN_PAGES})
  string(REGEX MATCH "[0-9]$" section ${page})
  set(gz ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${GZIP} -9 -n -c ${QUORREL_PACKAGING_DIR}/man/${page} > ${gz}
    DEPENDS ${QUORREL_PACKAGING_DIR}/man/${page}
    COMMENT "Manual page ${page}"
    VERBATIM)
  list(APPEND QUORREL_MAN_GZ ${gz})
  install(FILES ${gz} DESTINATION share/man/man${section})
endforeach()
add_custom_target(quorrel_desktop_files ALL DEPENDS ${QUORREL_ICON_PNGS} ${QUORREL_MAN_GZ})

include(cmake/Package.cmake)

# The test command installs this build into a scratch prefix and checks the result.
if(QUORREL_TESTS)
  add_test(NAME install_layout
    COMMAND bash ${QUORREL_PACKAGING_DIR}/check-install.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  set_tests_properties(install_layout PROPERTIES TIMEOUT 300)
endif()
