# Content pipeline: pictures are SVG under content/pictures, rasterised to PNG in the build tree
# with rsvg-convert (only changed files are redone). Definitions and layouts are read from the
# source tree as they are. Other generated content (sounds) adds its own rules in cmake/*.cmake.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

# Pictures are rasterised at twice their authored size (pictures/), the largest output density
# they are made for, and at their authored size (pictures-1x/), what a window of the canvas's own
# size or smaller needs: the game decodes the smaller file that is dense enough for its screen,
# once, and brings it down to that screen's density.
set(QUORREL_PICTURE_ZOOM 2 CACHE STRING "Raster scale of the SVG pictures")
set_property(SOURCE ${CMAKE_SOURCE_DIR}/engine/resources/Pictures.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS QUORREL_PICTURE_ZOOM=${QUORREL_PICTURE_ZOOM})

# One SVG rasterised to the build tree's content under a content-relative PNG name, at both sizes.
set(QUORREL_PNGS)
function(quorrel_picture svg rel_png)
  set(png ${QUORREL_CONTENT_BUILD_DIR}/${rel_png})
  string(REGEX REPLACE "^pictures/" "pictures-1x/" rel_small ${rel_png})
  set(small ${QUORREL_CONTENT_BUILD_DIR}/${rel_small})
  get_filename_component(png_dir ${png} DIRECTORY)
  get_filename_component(small_dir ${small} DIRECTORY)
  add_custom_command(OUTPUT ${png} ${small}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${png_dir} ${small_dir}
    COMMAND ${RSVG_CONVERT} --zoom=${QUORREL_PICTURE_ZOOM} -o ${png} ${svg}
    COMMAND ${RSVG_CONVERT} --zoom=1 -o ${small} ${svg}
    DEPENDS ${svg}
    COMMENT "Picture ${rel_png}"
    VERBATIM)
  set(QUORREL_PNGS ${QUORREL_PNGS} ${png} ${small} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE QUORREL_SVGS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/pictures/*.svg)
foreach(svg ${QUORREL_SVGS})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/content ${svg})
  string(REGEX REPLACE "\\.svg$" ".png" rel_png ${rel})
  quorrel_picture(${svg} ${rel_png})
endforeach()

# A game's folder (content/games/g<N>_<name>/) holds its pictures under the names the game and the
# menu use: pictures/x.svg is games/g<N>/x, guide/x.svg is guide/x, icon.svg is games/icon_g<N>.
file(GLOB_RECURSE QUORREL_GAME_SVGS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/games/*.svg)
foreach(svg ${QUORREL_GAME_SVGS})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/content/games ${svg})
  if(NOT rel MATCHES "^(g[0-9]+)_[^/]+/(.+)\\.svg$")
    message(FATAL_ERROR "content/games/${rel}: a game's pictures sit in a folder named g<N>_<name>")
  endif()
  set(game ${CMAKE_MATCH_1})
  set(inner ${CMAKE_MATCH_2})
  if(inner STREQUAL "icon")
    set(rel_png pictures/games/icon_${game}.png)
  elseif(inner MATCHES "^pictures/(.+)$")
    set(rel_png pictures/games/${game}/${CMAKE_MATCH_1}.png)
  elseif(inner MATCHES "^guide/([^/]+)$")
    set(rel_png pictures/guide/${CMAKE_MATCH_1}.png)
  else()
    message(FATAL_ERROR "content/games/${rel}: a game's pictures are icon.svg, pictures/*.svg or guide/*.svg")
  endif()
  quorrel_picture(${svg} ${rel_png})
endforeach()

add_custom_target(quorrel_pictures ALL DEPENDS ${QUORREL_PNGS})
add_custom_target(quorrel_content ALL)
add_dependencies(quorrel_content quorrel_pictures)

file(GLOB QUORREL_CONTENT_RULES ${CMAKE_SOURCE_DIR}/cmake/content-*.cmake)
foreach(rules ${QUORREL_CONTENT_RULES})
  include(${rules})
endforeach()
