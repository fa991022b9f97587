# Installation and the Debian package.
# The programs and their data files live together in lib/velmora (the
# programs find proj.txt, Languages.ini and help/ beside themselves); bin/
# holds links to them, and the desktop entry and icon go where desktops look.
include(GNUInstallDirs)
set(velmora_home ${CMAKE_INSTALL_LIBDIR}/velmora)

foreach(program velmora velmora-cli)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${velmora_home})
    install(CODE "
      file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
      file(CREATE_LINK \"../${velmora_home}/${program}\"
           \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\" SYMBOLIC)")
  endif()
endforeach()

# The link's abort window is found beside the program.
if(TARGET velmora-cancel-window)
  install(TARGETS velmora-cancel-window RUNTIME DESTINATION ${velmora_home})
endif()

# The point-database access library lies beside the program, where it is looked for.
if(TARGET vistrelpnt)
  install(TARGETS vistrelpnt LIBRARY DESTINATION ${velmora_home})
endif()

install(FILES data/proj.txt data/Languages.ini data/English.lng data/_new.tr_ DESTINATION ${velmora_home})
install(DIRECTORY data/help DESTINATION ${velmora_home})
install(DIRECTORY data/samples DESTINATION ${velmora_home})
install(FILES data/desktop/velmora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/desktop/velmora.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Transforms plane coordinates between the Polish national coordinate systems")
set(CPACK_PACKAGE_CONTACT "Velmora developers <velmora@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "proj-data")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
