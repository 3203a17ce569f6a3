# cmake --install: the program and its data, a launcher that runs it in the user's folder for its
# files, a desktop entry, icons and the manual page, below any prefix:
#   bin/velorin                          the launcher (packaging/velorin.in)
#   libexec/velorin/                     the program and its window module
#   share/velorin/                       every file of data/ (the seed of the user's folder)
#   share/applications/velorin.desktop   Exec names the launcher by its absolute path
#   share/icons/hicolor/SIZExSIZE/apps/velorin.png
#   share/man/man1/velorin.1
include(GNUInstallDirs)

set(VELORIN_LIBEXEC_DIR ${CMAKE_INSTALL_LIBEXECDIR}/velorin)
set(VELORIN_DATA_DIR ${CMAKE_INSTALL_DATADIR}/velorin)
# The launcher finds the rest from where it is, so the installed tree can be moved.
file(RELATIVE_PATH VELORIN_LIBEXEC_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${VELORIN_LIBEXEC_DIR})
file(RELATIVE_PATH VELORIN_DATA_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${VELORIN_DATA_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/velorin.in ${CMAKE_BINARY_DIR}/launcher/velorin @ONLY)

install(TARGETS velorin RUNTIME DESTINATION ${VELORIN_LIBEXEC_DIR})
# Beside the program, where the program looks for it.
install(TARGETS velorin_window LIBRARY DESTINATION ${VELORIN_LIBEXEC_DIR})
install(PROGRAMS ${CMAKE_BINARY_DIR}/launcher/velorin DESTINATION ${CMAKE_INSTALL_BINDIR})
# Whatever data/ holds when the build runs.
file(GLOB VELORIN_DATA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
install(FILES ${VELORIN_DATA_FILES} DESTINATION ${VELORIN_DATA_DIR})
foreach(size 48 128 256)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME velorin.png)
endforeach()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/velorin.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The desktop entry is written when installing, when the prefix is known.
install(CODE "
  set(VELORIN_DESKTOP_TEMPLATE \"${CMAKE_CURRENT_LIST_DIR}/velorin.desktop.in\")
  set(VELORIN_DESKTOP_WORK \"${CMAKE_BINARY_DIR}/launcher\")
  set(VELORIN_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(VELORIN_APPLICATIONS_DIR \"${CMAKE_INSTALL_DATADIR}/applications\")
")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/InstallDesktopEntry.cmake)
