# make install and the Debian package: the binaries, their manual pages and velnad's systemd
# template unit. A program joins once its target exists, with the page of its name.
include(GNUInstallDirs)

set(vn_user_programs vnsecu vnspool vncal vncalmas vnnews vndate vnkeys velna)
set(vn_standard_options velnad)  # the installed binaries that answer --version
foreach(program ${vn_user_programs})
  if(TARGET ${program})
    get_target_property(vn_links ${program} LINK_LIBRARIES)
    if(vn_cli IN_LIST vn_links)
      list(APPEND vn_standard_options ${program})
    endif()
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    if(EXISTS ${PROJECT_SOURCE_DIR}/man/${program}.1)
      install(FILES man/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
  endif()
endforeach()
install(TARGETS velnad RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR})
install(FILES man/velnad.8 DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)

# The unit names velnad by the prefix the install runs with (cpack installs under /usr).
set(vn_unit ${CMAKE_BINARY_DIR}/packaging/velnad@.service)
install(CODE "
  set(VELNAD_PATH \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_SBINDIR}/velnad\")
  configure_file(\"${PROJECT_SOURCE_DIR}/packaging/velnad@.service\" \"${vn_unit}\" @ONLY)
")
install(FILES ${vn_unit} DESTINATION lib/systemd/system)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velna-utilities)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "VELNA LAN utilities for Linux terminals, and the node daemon velnad")
set(CPACK_PACKAGE_DESCRIPTION
    "The six VELNA utilities (security files, print spooling, group calendar and its master set-up, news, date) as they behave on the PC, the key checker vnkeys, the node daemon velnad with its systemd template unit, and the operator's console velna.")
set(CPACK_PACKAGE_CONTACT "VELNA utilities developers <velna-utilities@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
find_program(VN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VN_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6, libgcc-s1, libstdc++6, libncursesw6, libtinfo6, libsodium23, libtomlplusplus3, libsqlite3-0, libcups2")
endif()
include(CPack)

# Every page renders without a warning; the package installs and runs from a bare root.
add_test(NAME manual_pages.render COMMAND sh ${PROJECT_SOURCE_DIR}/packaging/tests/render_manuals.sh
                                          ${PROJECT_SOURCE_DIR}/man)
set(vn_package_dir ${CMAKE_BINARY_DIR}/package-test)
add_test(NAME package.build COMMAND sh ${PROJECT_SOURCE_DIR}/packaging/tests/package.sh build
                                    ${CMAKE_BINARY_DIR} ${vn_package_dir})
add_test(NAME package.runs_from_its_root COMMAND sh ${PROJECT_SOURCE_DIR}/packaging/tests/package.sh run
                                                 ${CMAKE_BINARY_DIR} ${vn_package_dir} ${vn_standard_options})
add_test(NAME package.unit_verifies COMMAND sh ${PROJECT_SOURCE_DIR}/packaging/tests/package.sh unit
                                           ${CMAKE_BINARY_DIR} ${vn_package_dir})
set_tests_properties(manual_pages.render package.build package.runs_from_its_root package.unit_verifies
                     PROPERTIES SKIP_RETURN_CODE 77)
set_tests_properties(package.build PROPERTIES FIXTURES_SETUP vn_package)
set_tests_properties(package.runs_from_its_root package.unit_verifies PROPERTIES FIXTURES_REQUIRED vn_package)
