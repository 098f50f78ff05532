# Installation (cmake --install, make install) and the Debian package (cpack -G DEB): the four
# programs, the desktop entry and icon, the manual pages and the udev rule of the USB DMX boxes.
include(GNUInstallDirs)

install(TARGETS kyt2-setip kytctl kytsim consolesim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/kyt2-setip.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/kyt2-setip.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The package's rule lands in /usr/lib/udev/rules.d; udev does not read the one a /usr/local
# installation leaves (the README says where to copy it).
install(FILES packaging/60-kyt-usb-dmx.rules DESTINATION lib/udev/rules.d)

# The manual pages are written in roff in docs/man/ and compressed at build time, as Debian keeps
# them (-n: no time stamp, so the package is the same for the same sources).
set(KYT_MAN_PAGES "")
foreach(page kyt2-setip kytctl kytsim consolesim)
  set(source ${PROJECT_SOURCE_DIR}/docs/man/${page}.1)
  set(compressed ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND gzip -9 -n -c ${source} > ${compressed}
    DEPENDS ${source})
  list(APPEND KYT_MAN_PAGES ${compressed})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${KYT_MAN_PAGES})
install(FILES ${KYT_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kyt2-setip)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Find, watch and set up KYT Ethernet DMX nodes")
set(CPACK_PACKAGE_CONTACT "kyt2-setip developers <kyt2-setip@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package depends on the libraries the programs link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
