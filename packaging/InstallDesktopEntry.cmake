# Run by cmake --install: writes the desktop entry with Exec naming the installed launcher by its
# absolute path (so a menu finds it under any prefix, also one outside PATH), quoted as the
# desktop entry format requires, and installs it.
if(NOT IS_ABSOLUTE "${VELORIN_BINDIR}")
  set(exec "${CMAKE_INSTALL_PREFIX}/${VELORIN_BINDIR}/velorin")
else()
  set(exec "${VELORIN_BINDIR}/velorin")
endif()
# Inside double quotes " ` $ \ take a backslash; then, as in every string value, each backslash
# is doubled; a % is a field code unless doubled.
if(exec MATCHES "[^A-Za-z0-9/._+-]")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
set(VELORIN_EXEC "${exec}")
configure_file("${VELORIN_DESKTOP_TEMPLATE}" "${VELORIN_DESKTOP_WORK}/velorin.desktop" @ONLY)
set(applications "${VELORIN_APPLICATIONS_DIR}")
if(NOT IS_ABSOLUTE "${applications}")
  set(applications "${CMAKE_INSTALL_PREFIX}/${applications}")
endif()
file(INSTALL DESTINATION "${applications}" TYPE FILE FILES "${VELORIN_DESKTOP_WORK}/velorin.desktop")
