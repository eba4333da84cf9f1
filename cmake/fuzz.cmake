# Fuzz targets. Each is one file that defines LLVMFuzzerTestOneInput. In every build a replay
# test per target (label `fuzz`) feeds it each file of its corpus: the starting inputs and every input
# that ever crashed it, so a fixed crash stays fixed. With VN_FUZZ=ON (clang) the libFuzzer
# binaries are built too, into bin/fuzz/, for `make fuzz`.
option(VN_FUZZ "Build the libFuzzer binaries (needs clang)" OFF)
if(VN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VN_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
add_custom_target(fuzzers)
add_library(vn_fuzz_replay STATIC ${PROJECT_SOURCE_DIR}/tests/fuzz/replay_main.cpp)

# vn_fuzz(name LIBS lib...): the calling folder's fuzz/<name>.cpp; its corpus fuzz/corpus/<name>/.
function(vn_fuzz name)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name}.cpp)
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name})
  add_executable(${name}_replay ${source})
  target_link_libraries(${name}_replay PRIVATE ${F_LIBS} vn_fuzz_replay)
  set_target_properties(${name}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)
  add_test(NAME fuzz.${name} COMMAND ${name}_replay ${corpus})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz ENVIRONMENT "TZ=UTC")
  if(VN_FUZZ)
    add_executable(fuzz_${name} EXCLUDE_FROM_ALL ${source})
    target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/fuzz)
    add_dependencies(fuzzers fuzz_${name})
    # Where make fuzz finds the kept inputs and puts what crashes.
    file(WRITE ${CMAKE_BINARY_DIR}/bin/fuzz/fuzz_${name}.corpus "${corpus}\n")
  endif()
endfunction()

