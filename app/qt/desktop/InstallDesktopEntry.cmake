# Run by cmake --install: writes the menu entry with the installed program's full path and
# installs it. The path is the prefix installed to, known only now (--prefix may differ
# from the one configured). Set before: VELKOR_DESKTOP_SOURCE (the entry, with
# @VELKOR_PROGRAM@ where the program goes), VELKOR_DESKTOP_OUTPUT (where to write it),
# VELKOR_BINDIR and VELKOR_APPLICATIONS_DIR (relative to the prefix).

set(program "${CMAKE_INSTALL_PREFIX}/${VELKOR_BINDIR}/velkor")
# Exec's rules: a percent sign is doubled; an argument holding a reserved character is
# quoted, with \, ", ` and $ escaped inside the quotes; and the whole value, a string,
# has each backslash escaped once more.
string(REPLACE "%" "%%" program "${program}")
if(program MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
  string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" program "${program}")
  set(program "\"${program}\"")
endif()
string(REPLACE "\\" "\\\\" program "${program}")

file(READ "${VELKOR_DESKTOP_SOURCE}" entry)
string(REPLACE "@VELKOR_PROGRAM@" "${program}" entry "${entry}")
file(WRITE "${VELKOR_DESKTOP_OUTPUT}" "${entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${VELKOR_APPLICATIONS_DIR}" TYPE FILE FILES "${VELKOR_DESKTOP_OUTPUT}")
