# Installing Delvescope as a Linux desktop program, and the Debian package CPack makes of it.
#
#   bin/                          delvescope, delvescope-cli, delvescope-sample and the
#                                 database reader delvescope-mdb-import (the viewer runs it
#                                 from its own folder)
#   share/delvescope/help/        the help pages and their pictures
#   share/applications/          the .desktop file
#   share/icons/hicolor/          the icon at the theme's sizes and as SVG
#   share/metainfo/               the AppStream metainfo file
#   share/man/man1/               a man page for each program
#   share/doc/delvescope/         copyright
#
# The build lays out share/delvescope/help beside bin/ as the installation does, so the
# program finds its help from the build folder too.
include(GNUInstallDirs)

set(DELVESCOPE_APP_ID io.github.delvescope.Delvescope)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(staged ${PROJECT_BINARY_DIR}/share)

# The help, copied beside bin/ at every build.
add_custom_target(delvescope_help ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/docs/help ${staged}/delvescope/help
  COMMENT "Laying out the help pages")
add_dependencies(delvescope delvescope_help)

# The icon at the sizes of the hicolor theme, drawn from its SVG.
set(DELVESCOPE_ICON_SIZES 16 22 24 32 48 64 128 256)
add_executable(delvescope-icon-render ${packaging}/icon-render/main.cpp)
target_link_libraries(delvescope-icon-render PRIVATE Qt6::Gui Qt6::Svg)
set(icon_svg ${PROJECT_SOURCE_DIR}/src/uikit/icons/app.svg)
set(icon_outputs)
foreach(size IN LISTS DELVESCOPE_ICON_SIZES)
  list(APPEND icon_outputs ${staged}/icons/hicolor/${size}x${size}/apps/${DELVESCOPE_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${icon_outputs}
  COMMAND delvescope-icon-render ${icon_svg} ${staged}/icons/hicolor ${DELVESCOPE_APP_ID} ${DELVESCOPE_ICON_SIZES}
  DEPENDS delvescope-icon-render ${icon_svg}
  COMMENT "Drawing the icon at the theme's sizes")

# The version goes into the metainfo and the man pages; the man pages are compressed as
# Debian installs them.
configure_file(${packaging}/${DELVESCOPE_APP_ID}.metainfo.xml ${staged}/metainfo/${DELVESCOPE_APP_ID}.metainfo.xml @ONLY)
set(man_outputs)
foreach(program delvescope delvescope-cli delvescope-sample)
  configure_file(${packaging}/man/${program}.1 ${PROJECT_BINARY_DIR}/man/${program}.1 @ONLY)
  set(man_gz ${staged}/man/man1/${program}.1.gz)
  add_custom_command(OUTPUT ${man_gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${staged}/man/man1
    COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/man/${program}.1 > ${man_gz}
    DEPENDS ${PROJECT_BINARY_DIR}/man/${program}.1
    VERBATIM)
  list(APPEND man_outputs ${man_gz})
endforeach()
add_custom_target(delvescope_desktop_files ALL DEPENDS ${icon_outputs} ${man_outputs})

install(TARGETS delvescope delvescope-cli delvescope-sample delvescope-mdb-import
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${staged}/delvescope/help DESTINATION ${CMAKE_INSTALL_DATADIR}/delvescope)
install(FILES ${packaging}/${DELVESCOPE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size IN LISTS DELVESCOPE_ICON_SIZES)
  install(FILES ${staged}/icons/hicolor/${size}x${size}/apps/${DELVESCOPE_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${DELVESCOPE_APP_ID}.svg)
install(FILES ${staged}/metainfo/${DELVESCOPE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/delvescope)

# The Debian package. Its dependencies are the Debian 12 packages of the libraries the
# programs link, and the data GDAL and PROJ read at run time.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME delvescope)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Delvescope developers <delvescope@localhost>")
set(CPACK_PACKAGE_VENDOR "The Delvescope developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer of published archaeological excavation datasets")
set(CPACK_PACKAGE_DESCRIPTION
  "Delvescope shows a published excavation dataset: the site map with its layers, the\ncategory tree, the record of every feature, finds and samples, the dating chart, the\nphotographs and section drawings. It measures, prints and exports.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libc6 (>= 2.36), libstdc++6 (>= 12), libgcc-s1, libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6printsupport6 (>= 6.4), libqt6concurrent6 (>= 6.4), libqt6charts6 (>= 6.4), libqt6svg6 (>= 6.4), qt6-qpa-plugins, libgdal32, gdal-data, libproj25, proj-data, libsqlite3-0, libssl3, libmdb3, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_STRIP_FILES ON)
include(CPack)
