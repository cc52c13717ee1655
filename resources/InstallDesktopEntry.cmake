# Run by `cmake --install`: writes the desktop entry with the absolute paths of the install prefix
# chosen now, and installs it. Set by the caller: VETRINK_DESKTOP_ID, VETRINK_DESKTOP_TEMPLATE,
# VETRINK_DESKTOP_WORK_DIR and the folders VETRINK_BINDIR, VETRINK_PROGRAMDIR and
# VETRINK_APPLICATIONSDIR relative to the prefix.

get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
if(prefix MATCHES "[\t\n\r]")
    message(FATAL_ERROR "A desktop entry cannot name an install prefix holding a tab or a line end: ${prefix}")
endif()
set(launcher "${prefix}/${VETRINK_BINDIR}/vetrink")
set(folder "${prefix}/${VETRINK_PROGRAMDIR}")

# Exec is a command line: a path with a character the desktop would read as syntax is quoted, with
# the four characters special inside quotes escaped by a backslash; a percent sign is doubled.
# After that, as in every string value, each backslash is written twice.
set(exec "${launcher}")
if(exec MATCHES "[^A-Za-z0-9/._+,@=-]")
    string(REPLACE "\\" "\\\\" exec "${exec}")
    string(REPLACE "\"" "\\\"" exec "${exec}")
    string(REPLACE "`" "\\`" exec "${exec}")
    string(REPLACE "$" "\\$" exec "${exec}")
    set(exec "\"${exec}\"")
endif()
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "\\" "\\\\" folder "${folder}")

set(VETRINK_EXEC "${exec}")
set(VETRINK_PATH "${folder}")
set(entry "${VETRINK_DESKTOP_WORK_DIR}/${VETRINK_DESKTOP_ID}.desktop")
configure_file("${VETRINK_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
file(INSTALL DESTINATION "${prefix}/${VETRINK_APPLICATIONSDIR}" TYPE FILE FILES "${entry}")
