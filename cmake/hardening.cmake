# Debian's hardening flags, as dpkg-buildflags gives them with every hardening feature on
# (stack protector, fortified functions, format checks, read-only relocations bound at start),
# for every build but the sanitizer and fuzzing ones, whose run-time checks they would get in
# the way of. The optimisation and debug flags stay the build type's.
option(VN_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ON)
find_program(VN_DPKG_BUILDFLAGS dpkg-buildflags)
set(VN_HARDENED OFF)
if(VN_HARDENING AND VN_DPKG_BUILDFLAGS AND NOT VN_SANITIZE AND NOT VN_FUZZ)
  set(vn_hardening_flags "")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${VN_DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE vn_flags OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(vn_flags UNIX_COMMAND "${vn_flags}")
    foreach(flag ${vn_flags})
      if(flag MATCHES "^-(fstack-protector|fstack-clash-protection|fcf-protection|D_FORTIFY_SOURCE|Wformat|Werror=format-security)")
        add_compile_options(${flag})
        list(APPEND vn_hardening_flags ${flag})
      elseif(flag MATCHES "^-Wl,-z,")
        add_link_options(${flag})
        list(APPEND vn_hardening_flags ${flag})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES vn_hardening_flags)
  message(STATUS "Hardening flags: ${vn_hardening_flags}")
  set(VN_HARDENED ON)
endif()
