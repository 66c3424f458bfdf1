# Guides with a shape mark on every game button they draw, shown instead of the plain ones when
# the player asks for button marks: guide/x.svg also gives pictures/guide/x_marks.png.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(QUORREL_GUIDE_MARKS_TOOL ${CMAKE_SOURCE_DIR}/tools/pictures/guide_marks.py)
file(GLOB QUORREL_GUIDE_SVGS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/games/*/guide/*.svg)
set(QUORREL_GUIDE_MARK_PNGS)
foreach(svg ${QUORREL_GUIDE_SVGS})
  get_filename_component(name ${svg} NAME_WE)
  set(marked ${CMAKE_BINARY_DIR}/guide-marks/${name}.svg)
  set(png ${QUORREL_CONTENT_BUILD_DIR}/pictures/guide/${name}_marks.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/guide-marks ${QUORREL_CONTENT_BUILD_DIR}/pictures/guide
    COMMAND ${Python3_EXECUTABLE} ${QUORREL_GUIDE_MARKS_TOOL} ${svg} ${marked}
    COMMAND ${RSVG_CONVERT} --zoom=${QUORREL_PICTURE_ZOOM} -o ${png} ${marked}
    DEPENDS ${svg} ${QUORREL_GUIDE_MARKS_TOOL}
    COMMENT "Picture guide/${name}_marks"
    VERBATIM)
  list(APPEND QUORREL_GUIDE_MARK_PNGS ${png})
endforeach()
add_custom_target(quorrel_guide_marks ALL DEPENDS ${QUORREL_GUIDE_MARK_PNGS})
add_dependencies(quorrel_content quorrel_guide_marks)
