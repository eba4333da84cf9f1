# The sanitizer build (make sanitize): the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, any undefined behaviour ending the process so that its test fails.
option(VN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -O1)
  add_link_options(-fsanitize=address,undefined)
endif()
