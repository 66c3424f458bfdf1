# Programs find their content at run time, never by a path compiled in. In the build tree the
# roots are named by content-roots.txt beside each program that reads content: the generated root
# first (pictures, sounds), then the authored one in the source tree. See eng::Resources::LocateRoots.
function(quorrel_content_roots_beside target)
  if(TARGET ${target})
    file(GENERATE OUTPUT $<TARGET_FILE_DIR:${target}>/content-roots.txt
      CONTENT "${QUORREL_CONTENT_BUILD_DIR}\n${QUORREL_CONTENT_SOURCE_DIR}\n")
  endif()
endfunction()

foreach(program quorrel quorrel_tests quorrel_bench)
  quorrel_content_roots_beside(${program})
endforeach()
