# Installation and the Debian package: the program in bin/, its shipped files in share/vareno
# (found there by the program relative to its own location), the desktop entry and the icon in
# the freedesktop places. `cpack -G DEB` packages the same install rules.
include(GNUInstallDirs)

install(TARGETS vareno RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The folders' README.md describe the source tree only.
install(DIRECTORY share/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vareno PATTERN README.md EXCLUDE)
install(FILES dist/vareno.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES share/graphics/vareno.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_PACKAGE_NAME vareno)
set(CPACK_PACKAGE_VENDOR "vareno")
set(CPACK_PACKAGE_CONTACT "vareno <vareno@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Mitgliederverwaltung für Schützenvereine")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the program links, as dpkg-shlibdeps finds them, and Qt's display plugins; PDF
# output, the report fonts, Qt's German texts and the driver for the predecessor's data.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "ghostscript, fonts-liberation2, fonts-dejavu-core, qt6-translations-l10n, odbc-mdbtools")
include(CPack)
