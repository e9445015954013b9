# The programs are built hardened as Debian builds its own packages
# (dpkg-buildflags with hardening=+all): every file is untrusted input, and
# a fault that reaches memory should stop the program rather than serve an
# attacker.
#   -D_FORTIFY_SOURCE=3         checked string and memory functions, where
#                               the size of the target is known at run time
#   -fstack-protector-strong    a canary in every frame that holds an array
#   -fstack-clash-protection    large frames probe each page of the stack
#   -fPIE -pie                  a program loaded at a random address
#   -Wl,-z,relro -Wl,-z,now     relocations read-only after all are bound
#   -Wformat -Werror=format-security   no format string without arguments
# Off in the sanitizer and fuzz builds, which check more than this and
# whose runtimes replace the same functions (the fortified functions and
# AddressSanitizer's interceptors do not go together). Fortifying needs the
# optimiser, so a Debug build leaves it out.
option(KV_HARDEN "Build with Debian's hardening flags" ON)

# kv_hardened: the programs are built as a package ships them, every flag
# above applied; the package test then holds them to lintian's hardening
# checks too.
set(kv_hardened OFF)
if(KV_HARDEN AND NOT KV_SANITIZE AND NOT KV_THREAD_SANITIZE AND NOT KV_FUZZ)
  if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    set(kv_hardened ON)
  endif()
  add_compile_options(
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE>"
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=3>"
    -fstack-protector-strong -fstack-clash-protection -fPIE
    -Wformat -Werror=format-security)
  add_link_options(-pie -Wl,-z,relro -Wl,-z,now)
endif()
