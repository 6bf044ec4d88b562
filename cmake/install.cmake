# `make install` (cmake --install): the program, its assets, and what a desktop needs to list
# and launch it. The program finds share/touchdown from its own place (bin/../share/touchdown),
# so the prefix can be chosen at install time and moved later.
include(GNUInstallDirs)

install(TARGETS touchdown RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/touchdown)
install(FILES ${CMAKE_SOURCE_DIR}/data/touchdown.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/example.touchdown.Touchdown.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/data/touchdown.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/data/touchdown.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

# The assets as the installed program sees them from its own folder.
file(RELATIVE_PATH td_installed_assets ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/touchdown)
target_compile_definitions(td_app PRIVATE TD_INSTALLED_ASSETS="${td_installed_assets}")
