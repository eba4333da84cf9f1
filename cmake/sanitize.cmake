# The sanitizer build (make sanitize): the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, any undefined behaviour ending the process so that its test fails.
option(VN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VN_SANITIZE)
  # -O1 and line tables only: the pass must stay quick to build on a small CI machine, and a
  # report still names file and line.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -O1 -g1)
  add_link_options(-fsanitize=address,undefined)
  # For the few tests whose fault the sanitizers' own checks cannot run through.
  add_compile_definitions(VN_SANITIZED=1)
endif()
