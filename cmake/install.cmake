# make install and the Debian package: the binaries, their manual pages (compressed), velnad's
# systemd units, the account they run as, a sample profile and the package's documents. A
# program joins once its target exists, with the page of its name. `package_contents` builds
# exactly what is installed; installing never builds anything else (the tests least of all).
include(GNUInstallDirs)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(vn_user_programs vnsecu vnspool vncal vncalmas vnnews vndate vnkeys velna)
set(vn_standard_options velnad)  # the installed binaries that answer --version
set(vn_installed velnad)
set(vn_pages man/velnad.8)
foreach(program ${vn_user_programs})
  if(TARGET ${program})
    list(APPEND vn_installed ${program})
    get_target_property(vn_links ${program} LINK_LIBRARIES)
    if(vn_cli IN_LIST vn_links)
      list(APPEND vn_standard_options ${program})
    endif()
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    if(EXISTS ${PROJECT_SOURCE_DIR}/man/${program}.1)
      list(APPEND vn_pages man/${program}.1)
    endif()
  endif()
endforeach()
install(TARGETS velnad RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR})

# Pages as Debian wants them: gzip -9, no name or time inside, so the same page gives the same bytes.
set(vn_pages_gz "")
foreach(page ${vn_pages})
  get_filename_component(vn_name ${page} NAME)
  string(REGEX REPLACE ".*\\." "" vn_section ${vn_name})
  set(vn_gz ${CMAKE_BINARY_DIR}/man/${vn_name}.gz)
  add_custom_command(OUTPUT ${vn_gz}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
                     COMMAND sh -c "gzip -9n -c \"$0\" >\"$1\"" ${PROJECT_SOURCE_DIR}/${page} ${vn_gz}
                     DEPENDS ${PROJECT_SOURCE_DIR}/${page} VERBATIM)
  install(FILES ${vn_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${vn_section})
  list(APPEND vn_pages_gz ${vn_gz})
endforeach()

# The package's own documents: who made it, and its changelog, with the maintainer and date of
# this build (SOURCE_DATE_EPOCH, when set, fixes the date).
if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
  set(vn_maintainer_default "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  # A placeholder that says so; a package for others names its real maintainer.
  set(vn_maintainer_default "VELNA utilities maintainers <velna-utilities@example.org>")
endif()
set(VN_PACKAGE_MAINTAINER "${vn_maintainer_default}" CACHE STRING
    "The Debian package's maintainer, \"Name <address>\" (default: DEBFULLNAME and DEBEMAIL)")
if(NOT VN_PACKAGE_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$" OR VN_PACKAGE_MAINTAINER MATCHES "@localhost")
  message(FATAL_ERROR "VN_PACKAGE_MAINTAINER must be \"Name <address>\" with a real mail domain: ${VN_PACKAGE_MAINTAINER}")
endif()
set(VN_PACKAGE_RELEASE 1)
set(VN_PACKAGE_VERSION ${PROJECT_VERSION}-${VN_PACKAGE_RELEASE})
string(TIMESTAMP VN_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(vn_doc ${CMAKE_BINARY_DIR}/package-doc)
configure_file(packaging/debian/copyright ${vn_doc}/copyright @ONLY)
configure_file(packaging/debian/changelog ${vn_doc}/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${vn_doc}/changelog.Debian.gz
                   COMMAND sh -c "gzip -9n -c \"$0\" >\"$1\"" ${vn_doc}/changelog.Debian ${vn_doc}/changelog.Debian.gz
                   DEPENDS ${vn_doc}/changelog.Debian VERBATIM)
install(FILES ${vn_doc}/copyright ${vn_doc}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/velna-utilities)
install(FILES packaging/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME velna-utilities)

add_custom_target(package_contents ALL DEPENDS ${vn_pages_gz} ${vn_doc}/changelog.Debian.gz)
add_dependencies(package_contents ${vn_installed})

# The units name velnad by the prefix the install runs with (cpack installs under /usr).
set(vn_units ${CMAKE_BINARY_DIR}/packaging)
install(CODE "
  set(VELNAD_PATH \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_SBINDIR}/velnad\")
  configure_file(\"${PROJECT_SOURCE_DIR}/packaging/velnad@.service\" \"${vn_units}/system/velnad@.service\" @ONLY)
  configure_file(\"${PROJECT_SOURCE_DIR}/packaging/user/velnad@.service\" \"${vn_units}/user/velnad@.service\" @ONLY)
")
install(FILES ${vn_units}/system/velnad@.service DESTINATION lib/systemd/system)
install(FILES ${vn_units}/user/velnad@.service DESTINATION lib/systemd/user)
install(FILES packaging/sysusers.conf DESTINATION lib/sysusers.d RENAME velna-utilities.conf)
# Bash completion, found by bash-completion under each command's name: the file once, and the
# other commands that it completes as links to it (installed as the links they are).
set(vn_completion_dir ${CMAKE_BINARY_DIR}/bash-completion)
configure_file(cli/bash-completion/velna ${vn_completion_dir}/velna COPYONLY)
set(vn_completions ${vn_completion_dir}/velna)
foreach(program velnad vnspool vncal vncalmas vnnews vndate)
  if(program IN_LIST vn_installed)
    file(CREATE_LINK velna ${vn_completion_dir}/${program} SYMBOLIC)
    list(APPEND vn_completions ${vn_completion_dir}/${program})
  endif()
endforeach()
install(FILES ${vn_completions} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)

# Where the system unit looks for profiles, whatever the prefix.
install(FILES packaging/node.toml.sample DESTINATION /etc/velna)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velna-utilities)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VN_PACKAGE_RELEASE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "VELNA LAN utilities for Linux terminals, and the node daemon velnad")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The six VELNA utilities as they behave on the PC, screen for screen and byte
for byte in every file: security files, print spooling, the group calendar
and its master set-up, news, and the date from a server. With them come the
key checker vnkeys, the node daemon velnad with its systemd units, and the
operator's tool velna.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The maintainer scripts make and remove the account with these; the CUPS library is loaded
# when a port first prints to a queue, so no binary names it for dpkg-shlibdeps.
set(vn_script_depends "systemd | systemd-standalone-sysusers | systemd-sysusers, passwd, libcups2")
find_program(VN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VN_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${vn_script_depends}")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6, libgcc-s1, libstdc++6, libncursesw6, libtinfo6, libsodium23, libtomlplusplus3, libsqlite3-0, libgnutls30, libical3, ${vn_script_depends}")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
    ${PROJECT_SOURCE_DIR}/packaging/debian/prerm ${PROJECT_SOURCE_DIR}/packaging/debian/postrm
    ${PROJECT_SOURCE_DIR}/packaging/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)

include(${CMAKE_CURRENT_LIST_DIR}/deployment_tests.cmake)
