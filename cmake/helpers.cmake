# vn_test(name SOURCES... LIBS...): one GoogleTest executable registered with CTest, its tests
# named "<name>.<suite>.<test>" so that `ctest -R <name>` picks one folder's tests.
function(vn_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 TEST_PREFIX "${name}."
    PROPERTIES ENVIRONMENT "VN_BIN=${CMAKE_BINARY_DIR}/bin;TZ=UTC")
endfunction()
