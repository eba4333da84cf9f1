# What an administrator and a newcomer meet. The package as an administrator gets it: its pages render; it builds, passes lintian,
# installs into a temporary root (making its account there) and purges cleanly; its binaries
# run from that root; its units verify and the system unit is sandboxed. Only the normal,
# hardened build is what the package ships: elsewhere these tests say SKIPPED.
add_test(NAME manual_pages.render COMMAND sh ${PROJECT_SOURCE_DIR}/packaging/tests/render_manuals.sh
                                          ${PROJECT_SOURCE_DIR}/man)
set_tests_properties(manual_pages.render PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME manual_pages.no_control_bytes COMMAND sh ${PROJECT_SOURCE_DIR}/packaging/tests/manual_bytes.sh
                                                    ${PROJECT_SOURCE_DIR}/man)

set(vn_package_dir ${CMAKE_BINARY_DIR}/package-test)
set(vn_package_script ${PROJECT_SOURCE_DIR}/packaging/tests/package.sh)
set(vn_package_tests build lintian runs_from_its_root installs_and_purges unit_verifies unit_reloads
                      unit_exposure)
foreach(step ${vn_package_tests})
  add_test(NAME package.${step} COMMAND sh ${vn_package_script} ${step} ${CMAKE_BINARY_DIR} ${vn_package_dir}
                                        ${VN_HARDENED} ${vn_standard_options})
  set_tests_properties(package.${step} PROPERTIES SKIP_RETURN_CODE 77)
  if(step STREQUAL build)
    set_tests_properties(package.${step} PROPERTIES FIXTURES_SETUP vn_package)
  else()
    set_tests_properties(package.${step} PROPERTIES FIXTURES_REQUIRED vn_package)
  endif()
endforeach()

# The demo (make demo): every hint a node's window prints, run there as printed.
add_test(NAME demo.every_hint_works_as_printed
         COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/tests/demo_hints.sh ${PROJECT_SOURCE_DIR}
                 ${CMAKE_BINARY_DIR}/bin ${CMAKE_BINARY_DIR}/demo-test)
set_tests_properties(demo.every_hint_works_as_printed PROPERTIES SKIP_RETURN_CODE 77 ENVIRONMENT "TERM=screen;TZ=UTC")
