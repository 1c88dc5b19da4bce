# Installation and the Debian package, in one place.
#
#   cmake --install build --prefix /opt/vantor   # or DESTDIR=… cmake --install build
#   (cd build && cpack -G DEB)                   # vantor-suite_<version>_<arch>.deb
#
# Layout under the prefix (docs/installation.md):
#   bin/                       the programs, tarselctl and the simulators
#   lib/vantor/libTarsel.so    the control library (loaded by ProgID, never linked)
#   share/vantor/              shipped files: numbered texts, default configuration,
#                              magnetic model coefficients, each program's help file
#   share/applications/, share/icons/hicolor/scalable/apps/   menu entries and icons
#   share/doc/vantor-suite/    README (serial port permissions) and the docs
# An installed program finds its shipped files and the control library from
# its own place (platform::shippedDataDir(), platform::shippedLibraryDir()),
# so any prefix works. Targets are named here, not in their directories;
# a program that is not part of the tree yet is skipped.

include(GNUInstallDirs)

set(SUITE_PACKAGE_NAME vantor-suite)
set(SUITE_DATADIR ${CMAKE_INSTALL_DATADIR}/vantor)
set(SUITE_LIBRARYDIR ${CMAKE_INSTALL_LIBDIR}/vantor)
set(SUITE_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/${SUITE_PACKAGE_NAME})
set(SUITE_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

# The programs see the layout relative to their bin directory.
file(RELATIVE_PATH suite_bin_to_data /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${SUITE_DATADIR})
file(RELATIVE_PATH suite_bin_to_library /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${SUITE_LIBRARYDIR})
target_compile_definitions(platform PRIVATE
  VANTOR_BIN_TO_DATA="${suite_bin_to_data}"
  VANTOR_BIN_TO_LIBRARY="${suite_bin_to_library}")

# Programs with a menu entry: target, then the base name of its .desktop
# file and icon in packaging/.
set(SUITE_DESKTOP_PROGRAMS
  Vantor32 vantor32
  WendryDemo wendrydemo
  MirrakDemo mirrakdemo
  Orbisk orbisk)
set(SUITE_TOOLS tarselctl tarsel-sim nav-module-sim wendry-sim mirrak-sim)

set(suite_installed_programs)
list(LENGTH SUITE_DESKTOP_PROGRAMS suite_n)
math(EXPR suite_last "${suite_n} - 1")
foreach(i RANGE 0 ${suite_last} 2)
  math(EXPR j "${i} + 1")
  list(GET SUITE_DESKTOP_PROGRAMS ${i} program)
  list(GET SUITE_DESKTOP_PROGRAMS ${j} entry)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${SUITE_PACKAGING_DIR}/desktop/${entry}.desktop
      DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${SUITE_PACKAGING_DIR}/icons/${entry}.svg
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    list(APPEND suite_installed_programs ${program})
  endif()
endforeach()
foreach(program IN LISTS SUITE_TOOLS)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    list(APPEND suite_installed_programs ${program})
  endif()
endforeach()
install(TARGETS Tarsel LIBRARY DESTINATION ${SUITE_LIBRARYDIR})

# Shipped files are taken from where the build puts them beside the
# programs (which is what the build tree runs with), whatever their source
# directory.
set(SUITE_SHIPPED_FILES WMM2025.COF)
if(TARGET Vantor32)
  list(APPEND SUITE_SHIPPED_FILES Vantor32.RES Vantor32.INI)
endif()
list(TRANSFORM SUITE_SHIPPED_FILES PREPEND ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/ OUTPUT_VARIABLE suite_shipped_paths)
install(FILES ${suite_shipped_paths} DESTINATION ${SUITE_DATADIR})
# The help files (Vantor32.qch, …) beside them, where the programs look.
install(FILES ${SUITE_HELP_FILES} DESTINATION ${SUITE_DATADIR})

install(FILES ${SUITE_PACKAGING_DIR}/README.installed.md DESTINATION ${SUITE_DOCDIR} RENAME README.md)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${SUITE_DOCDIR}/docs FILES_MATCHING PATTERN "*.md")

# ---- the Debian package ----------------------------------------------------
# Installing it registers the Tarsel control for every user of the machine
# (a registry file in /etc/xdg/vantor, written by tarselctl itself);
# removing it removes that registration again.
set(SUITE_MACHINE_CONFIG_DIR /etc/xdg/vantor)
set(SUITE_INSTALLED_TARSELCTL /usr/${CMAKE_INSTALL_BINDIR}/tarselctl)
set(SUITE_INSTALLED_LIBRARY /usr/${SUITE_LIBRARYDIR}/libTarsel.so)
set(suite_maintainer_scripts)
foreach(script postinst postrm)
  configure_file(${SUITE_PACKAGING_DIR}/debian/${script}.in ${CMAKE_BINARY_DIR}/packaging/${script} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  list(APPEND suite_maintainer_scripts ${CMAKE_BINARY_DIR}/packaging/${script})
endforeach()

set(CPACK_PACKAGE_NAME ${SUITE_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "Vantor suite")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop utilities for magnetic heading sensors on serial ports")
set(CPACK_PACKAGE_DESCRIPTION
  "Vantor32 (the Vantor Interface) with the Tarsel compass control, the demos
WendryDemo and MirrakDemo, the navigation module host Orbisk, the tarselctl
command-line tool, and a simulator of every device on a virtual serial line.")
set(CPACK_PACKAGE_CONTACT "Vantor suite maintainers <maintainers@vantor.invalid>")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt Help reads the help files through Qt's SQLite driver, a plug-in that
# no linked library names.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${suite_maintainer_scripts})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_GENERATOR DEB)
include(CPack)

# ---- tests of the installed tree and the package ---------------------------
# Both install this build (cmake --install, cpack), so they need everything
# built; they take turns because both write the build's install manifest.
add_test(NAME installed_tree_test
  COMMAND bash ${SUITE_PACKAGING_DIR}/tests/installed_tree_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_COMMAND})
set_tests_properties(installed_tree_test PROPERTIES TIMEOUT 120 ENVIRONMENT QT_QPA_PLATFORM=offscreen
  RESOURCE_LOCK suite_install)
add_test(NAME package_test
  COMMAND bash ${SUITE_PACKAGING_DIR}/tests/package_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_CPACK_COMMAND}
    "${suite_installed_programs}")
set_tests_properties(package_test PROPERTIES TIMEOUT 240 RESOURCE_LOCK suite_install)
