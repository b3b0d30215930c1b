# Runs at install time, so that the commands in the entries name the programs where
# this install puts them (`cmake --install --prefix P`, or /usr in the package).
# Given: KORVA_ENTRIES (items "file-id|name|generic name|comment|command|MIME type
# the program opens, or nothing"),
# KORVA_ENTRY_TEMPLATE, KORVA_ENTRY_STAGE (a build folder), KORVA_BINDIR, KORVA_DATADIR.
# "command" is a lab program's name, or "panel" for the virtual board's panel.
if(IS_ABSOLUTE "${KORVA_BINDIR}")
  set(bin "${KORVA_BINDIR}")
else()
  set(bin "${CMAKE_INSTALL_PREFIX}/${KORVA_BINDIR}")
endif()
if(bin MATCHES "[\"`$\\\\]")
  message(FATAL_ERROR "cannot write desktop entries for programs in '${bin}': "
                      "choose an install prefix without \", `, $ or \\")
endif()
# An argument of the Exec key: quoted when it holds a blank.
function(exec_arg out path)
  if(path MATCHES "[ \t]")
    set(${out} "\"${path}\"" PARENT_SCOPE)
  else()
    set(${out} "${path}" PARENT_SCOPE)
  endif()
endfunction()

exec_arg(korvasim "${bin}/korvasim")
exec_arg(korvalab "${bin}/korvalab")
# One folder per destination: a package build and an install may run at once.
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(stage "${KORVA_ENTRY_STAGE}/${destination}")
file(MAKE_DIRECTORY "${stage}")
set(files)
foreach(entry IN LISTS KORVA_ENTRIES)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 id)
  list(GET fields 1 ENTRY_NAME)
  list(GET fields 2 ENTRY_GENERIC)
  list(GET fields 3 ENTRY_COMMENT)
  list(GET fields 4 command)
  list(LENGTH fields count)
  set(opens "")
  if(count GREATER 5)
    list(GET fields 5 opens)
  endif()
  # A program that opens files is given the one clicked (%f: none from the menu).
  set(file_arg "")
  set(mime_line "")
  if(opens)
    set(file_arg " %f")
    set(mime_line "MimeType=${opens};\n")
  endif()
  # A lab program opens through the launcher, on the board the lab's setting
  # chooses; its action opens it on the virtual board with the panel, whatever
  # that setting is. The window's class is the program's name.
  if(command STREQUAL "panel")
    set(ENTRY_EXEC "${korvasim} panel")
    set(ENTRY_WMCLASS "korvasim-panel")
    set(ENTRY_ACTIONS "")
  else()
    set(ENTRY_EXEC "${korvalab} --menu ${command}${file_arg}")
    set(ENTRY_WMCLASS "${command}")
    set(ENTRY_ACTIONS "${mime_line}Actions=panel;\n\n[Desktop Action panel]\nName=Open with the board's panel\nExec=${korvalab} --menu --virtual ${command}${file_arg}\n")
  endif()
  configure_file("${KORVA_ENTRY_TEMPLATE}" "${stage}/${id}.desktop" @ONLY)
  list(APPEND files "${stage}/${id}.desktop")
endforeach()
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${KORVA_DATADIR}/applications" TYPE FILE FILES ${files})
