# `cpack -G DEB` in the build folder: a Debian package of what the install
# rules put in place, under /usr. The libraries the program links are found
# by dpkg-shlibdeps; the rest of what it needs at run time is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${FELDWERK_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KEMO")
set(CPACK_PACKAGE_CONTACT "${FELDWERK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The windows need a platform plugin, which libqt6gui6 only recommends.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Qt's own texts (the buttons of message boxes) in German.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
# The PostgreSQL driver for server databases; any unixODBC driver serves.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "odbc-postgresql")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "reconcile one table held in two databases
KEMO-Feldwerk compares a table of a target database with the table of the
same name in an import database, record by record, matched by key fields
the user switches on. It shows both records side by side, marks differing
fields red, updates the target after a question or automatically, appends
records missing in the target and writes a difference report. Saved rules
run unattended with the command feldwerk /batch.
.
Databases: SQLite files, Access files (.mdb, .accdb) and server databases
through unixODBC.")

include(CPack)
