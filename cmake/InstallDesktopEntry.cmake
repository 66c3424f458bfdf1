# Run by `cmake --install` (see Install.cmake): writes the menu entry with the installed program's
# full path, which is known only now (--prefix, or CPack's staging under DESTDIR).
set(program "${CMAKE_INSTALL_PREFIX}/${QUORREL_GAME_BINDIR}/quorrel")
# Exec is a command line: a path with spaces or quoting characters goes in double quotes, with
# those characters escaped as the desktop entry format asks. TryExec is a plain path.
set(exec "${program}")
if(exec MATCHES "[ \t\"'`$\\\\]")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
# The format escapes a backslash in every string value once more.
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "\\" "\\\\" tryexec "${program}")
file(READ "${QUORREL_DESKTOP_IN}" entry)
string(REPLACE "@EXEC@" "${exec}" entry "${entry}")
string(REPLACE "@TRYEXEC@" "${tryexec}" entry "${entry}")
get_filename_component(name "${QUORREL_DESKTOP_IN}" NAME_WLE)
file(WRITE "${QUORREL_DESKTOP_STAGING}/${name}" "${entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE
  FILES "${QUORREL_DESKTOP_STAGING}/${name}")
