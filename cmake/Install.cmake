# `cmake --install <build> --prefix P` lays the game out as it runs installed: P/bin/quorrel
# reads P/share/quorrel/content, the authored and the generated content merged into one folder.
# The sources of generated content (SVG pictures, sound recipes) stay behind.
install(TARGETS quorrel RUNTIME DESTINATION bin)
install(DIRECTORY ${QUORREL_CONTENT_SOURCE_DIR}/ DESTINATION share/quorrel/content
  PATTERN "*.svg" EXCLUDE
  PATTERN "*.md" EXCLUDE
  REGEX "/content/audio$" EXCLUDE)
install(DIRECTORY ${QUORREL_CONTENT_BUILD_DIR}/ DESTINATION share/quorrel/content)
