# Content pipeline: pictures are SVG under content/pictures, rasterised to PNG in the build tree
# with rsvg-convert (only changed files are redone). Definitions and layouts are read from the
# source tree as they are. Other generated content (sounds) adds its own rules in cmake/*.cmake.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

# Pictures are drawn at twice their authored size so they stay sharp on large windows.
set(QUORREL_PICTURE_ZOOM 2 CACHE STRING "Raster scale of the SVG pictures")

file(GLOB_RECURSE QUORREL_SVGS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/pictures/*.svg)
set(QUORREL_PNGS)
foreach(svg ${QUORREL_SVGS})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/content ${svg})
  string(REGEX REPLACE "\\.svg$" ".png" rel_png ${rel})
  set(png ${QUORREL_CONTENT_BUILD_DIR}/${rel_png})
  get_filename_component(png_dir ${png} DIRECTORY)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${png_dir}
    COMMAND ${RSVG_CONVERT} --zoom=${QUORREL_PICTURE_ZOOM} -o ${png} ${svg}
    DEPENDS ${svg}
    COMMENT "Picture ${rel_png}"
    VERBATIM)
  list(APPEND QUORREL_PNGS ${png})
endforeach()

add_custom_target(quorrel_pictures ALL DEPENDS ${QUORREL_PNGS})
add_custom_target(quorrel_content ALL)
add_dependencies(quorrel_content quorrel_pictures)

file(GLOB QUORREL_CONTENT_RULES ${CMAKE_SOURCE_DIR}/cmake/content-*.cmake)
foreach(rules ${QUORREL_CONTENT_RULES})
  include(${rules})
endforeach()
