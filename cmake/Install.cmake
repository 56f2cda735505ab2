# What `cmake --install <build> [--prefix P]` puts in place: the program in
# P/bin, the files it reads in P/share/feldwerk (found from the executable,
# see src/app/ProgramFolder.h), the menu entry, the icon, the manual page and
# the package documentation. Destinations stay relative, so that the Debian
# package (prefix /usr) and any --prefix get the same layout.
include(GNUInstallDirs)

set(FELDWERK_PACKAGE feldwerk)
set(FELDWERK_PACKAGE_MAINTAINER "KEMO-Feldwerk developers <feldwerk@kemo.example>"
    CACHE STRING "Maintainer of the Debian package (its control file and changelog)")
set(feldwerk_docdir ${CMAKE_INSTALL_DATADIR}/doc/${FELDWERK_PACKAGE})

install(TARGETS feldwerk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/JetFehler.txt
        DESTINATION ${CMAKE_INSTALL_DATADIR}/feldwerk)
install(FILES ${CMAKE_SOURCE_DIR}/resources/Hilfe/KEMO-Feldwerk.html
        DESTINATION ${CMAKE_INSTALL_DATADIR}/feldwerk/Hilfe)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/feldwerk.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/feldwerk.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Compressed as Debian wants them: the highest level, no name or time stamp
# in the gzip header, so the same source gives the same bytes.
function(feldwerk_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "gzip -9nc \"$0\" > \"$1\"" ${source} ${output}
    DEPENDS ${source} VERBATIM)
endfunction()

configure_file(${CMAKE_SOURCE_DIR}/resources/debian/changelog.in
               ${CMAKE_BINARY_DIR}/package/changelog @ONLY)
feldwerk_gzip(${CMAKE_SOURCE_DIR}/resources/man/feldwerk.1 ${CMAKE_BINARY_DIR}/package/feldwerk.1.gz)
feldwerk_gzip(${CMAKE_BINARY_DIR}/package/changelog ${CMAKE_BINARY_DIR}/package/changelog.gz)
add_custom_target(feldwerk_package_files ALL DEPENDS
  ${CMAKE_BINARY_DIR}/package/feldwerk.1.gz ${CMAKE_BINARY_DIR}/package/changelog.gz)

install(FILES ${CMAKE_BINARY_DIR}/package/feldwerk.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/resources/debian/copyright
              ${CMAKE_BINARY_DIR}/package/changelog.gz
        DESTINATION ${feldwerk_docdir})
