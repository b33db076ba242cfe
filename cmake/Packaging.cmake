# Installation (cmake --install) and the Debian packages (cpack): spinwell,
# the client with its desktop entry, icons and AppStream metadata, and
# spinwell-server, the reference server as a systemd service. scripts/package
# builds both; the version is the project's.
include(GNUInstallDirs)

set(SPINWELL_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(SPINWELL_APP_ID com.spinwell.app)
set(SPINWELL_MAINTAINER "SpinWell <suporte@spinwell.com.br>")
# SOURCE_DATE_EPOCH, when set, makes the date, and so the packages, reproducible.
string(TIMESTAMP SPINWELL_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP SPINWELL_RELEASE_TIME "%a, %d %b %Y %H:%M:%S +0000" UTC)

# Debian keeps manual pages and changelogs compressed, without a time stamp.
function(spinwell_install_gzipped source destination component)
  get_filename_component(name ${source} NAME)
  set(gz ${CMAKE_CURRENT_BINARY_DIR}/packaging/gz/${component}/${name}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging/gz/${component}
    COMMAND gzip -9n < ${source} > ${gz}
    DEPENDS ${source})
  string(MAKE_C_IDENTIFIER "${component}_${name}" target)
  add_custom_target(spinwell_gz_${target} ALL DEPENDS ${gz})
  install(FILES ${gz} DESTINATION ${destination} COMPONENT ${component})
endfunction()

# --- client ---------------------------------------------------------------
install(TARGETS spinwell RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT client)
install(TARGETS spinwell_formats LIBRARY DESTINATION ${SPINWELL_FORMATS_DIR} COMPONENT client)
spinwell_install_gzipped(${SPINWELL_PACKAGING}/spinwell.1 ${CMAKE_INSTALL_MANDIR}/man1 client)
install(FILES ${SPINWELL_PACKAGING}/${SPINWELL_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT client)
configure_file(${SPINWELL_PACKAGING}/${SPINWELL_APP_ID}.metainfo.xml
  ${CMAKE_CURRENT_BINARY_DIR}/packaging/${SPINWELL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/${SPINWELL_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT client)

# The icon: the SVG as it is, and PNGs drawn from it at the sizes menus and
# software centres look for.
set(icon_root ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${PROJECT_SOURCE_DIR}/resources/app-icon.svg
  DESTINATION ${icon_root}/scalable/apps RENAME ${SPINWELL_APP_ID}.svg COMPONENT client)
find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
  set(icon_pngs)
  foreach(size 16 24 32 48 64 128 256 512)
    set(png ${CMAKE_CURRENT_BINARY_DIR}/packaging/icons/${size}x${size}/apps/${SPINWELL_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging/icons/${size}x${size}/apps
      COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${PROJECT_SOURCE_DIR}/resources/app-icon.svg
      DEPENDS ${PROJECT_SOURCE_DIR}/resources/app-icon.svg VERBATIM)
    list(APPEND icon_pngs ${png})
  endforeach()
  add_custom_target(spinwell_desktop_icons ALL DEPENDS ${icon_pngs})
  install(DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/packaging/icons/ DESTINATION ${icon_root} COMPONENT client)
else()
  message(WARNING "rsvg-convert not found (Debian: librsvg2-bin): only the scalable icon is installed")
endif()

# --- server ---------------------------------------------------------------
if(SPINWELL_BUILD_SERVER)
  install(TARGETS spinwell-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
  spinwell_install_gzipped(${SPINWELL_PACKAGING}/spinwell-server.1 ${CMAKE_INSTALL_MANDIR}/man1 server)
  # Absolute: the system's places whatever the prefix.
  install(FILES ${SPINWELL_PACKAGING}/spinwell-server/server.conf DESTINATION /etc/spinwell COMPONENT server)
  install(FILES ${SPINWELL_PACKAGING}/spinwell-server/spinwell-server.service
    DESTINATION /lib/systemd/system COMPONENT server)
  install(FILES ${PROJECT_SOURCE_DIR}/server/README.md
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/spinwell-server COMPONENT server)
endif()

# --- both: Debian's copyright file and changelog ----------------------------
foreach(component client server)
  set(SPINWELL_PACKAGE spinwell)
  if(component STREQUAL "server")
    set(SPINWELL_PACKAGE spinwell-server)
  endif()
  set(doc ${CMAKE_CURRENT_BINARY_DIR}/packaging/doc/${SPINWELL_PACKAGE})
  configure_file(${SPINWELL_PACKAGING}/changelog.in ${doc}/changelog @ONLY)
  spinwell_install_gzipped(${doc}/changelog ${CMAKE_INSTALL_DATADIR}/doc/${SPINWELL_PACKAGE} ${component})
  install(FILES ${SPINWELL_PACKAGING}/copyright
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${SPINWELL_PACKAGE} COMPONENT ${component})
endforeach()

# --- packages -------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME spinwell)
set(CPACK_PACKAGE_VENDOR SpinWell)
set(CPACK_PACKAGE_CONTACT ${SPINWELL_MAINTAINER})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL client)
if(SPINWELL_BUILD_SERVER)
  list(APPEND CPACK_COMPONENTS_ALL server)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SPINWELL_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://spinwell.com.br)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME spinwell)
set(CPACK_DEBIAN_CLIENT_PACKAGE_SECTION misc)
# Data and plugins no library links to: Qt's own dialogs in Portuguese, the
# window system's platform plugin and the SQLite driver of the outbox's file.
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS "qt6-translations-l10n, qt6-qpa-plugins, libqt6sql6-sqlite")
set(CPACK_COMPONENT_CLIENT_DESCRIPTION "laundry and dry-cleaning business client
SpinWell runs the counter, workshop and office of a laundry: customers,
orders with a barcode label per piece, charging by card, PIX, cash or
stored credit, production stages, checking before hand-out, products,
price tables, users and permissions. The interface is in Brazilian
Portuguese. Every record lives on the company's SpinWell server.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME spinwell-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
# The database drivers are plugins: SQLite always, PostgreSQL for a chain.
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser, libqt6sql6-sqlite")
set(CPACK_DEBIAN_SERVER_PACKAGE_RECOMMENDS "libqt6sql6-psql")
set(CPACK_COMPONENT_SERVER_DESCRIPTION "SpinWell server, run as a system service
The server that SpinWell clients sign in to and keep their records on, over
SQLite or PostgreSQL. Installed as the systemd service spinwell-server,
running as the system user spinwell with its options in
/etc/spinwell/server.conf and its data under /var/lib/spinwell.")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
  ${SPINWELL_PACKAGING}/spinwell-server/postinst
  ${SPINWELL_PACKAGING}/spinwell-server/prerm
  ${SPINWELL_PACKAGING}/spinwell-server/postrm
  ${SPINWELL_PACKAGING}/spinwell-server/conffiles)

include(CPack)
