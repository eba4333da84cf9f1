# vn_test(name SOURCES... LIBS...): one GoogleTest executable registered with CTest, its tests
# named "<name>.<suite>.<test>" so that `ctest -R <name>` picks one folder's tests.
function(vn_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  # A test folder's files are compiled a few to a unit: most of their time is GoogleTest's
  # headers, read once per unit instead of once per file.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 6)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 TEST_PREFIX "${name}."
    PROPERTIES ENVIRONMENT "VN_BIN=${CMAKE_BINARY_DIR}/bin;TZ=UTC")
endfunction()
