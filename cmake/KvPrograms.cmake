# The programs of the suite and what a user gets of each when it is
# installed: the program in bin/, its manual page in man1/ and the shared
# bash completion script under the program's name, where bash-completion
# looks for it when the command is first completed.
include(GNUInstallDirs)

# Where users send a fault, named in the manual pages, and the package's
# maintainer. example.org is reserved for examples: the address is a
# placeholder until the project has one of its own (the README says so).
set(KV_CONTACT_NAME "KV BASIC tools developers")
set(KV_CONTACT_ADDRESS "kv-basic-tools@example.org")

set(kv_completion_script ${PROJECT_SOURCE_DIR}/completions/kv-basic-tools)
set(kv_completion_dir ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# kv_optimise_at_link(TARGET...): the targets compiled for link-time
# optimisation and the programs among them linked with it, when the build
# has it (kv_lto).
function(kv_optimise_at_link)
  if(NOT kv_lto)
    return()
  endif()
  foreach(target ${ARGN})
    set_property(TARGET ${target} APPEND PROPERTY COMPILE_OPTIONS
                 -flto=auto -ffat-lto-objects)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      set_property(TARGET ${target} APPEND PROPERTY LINK_OPTIONS -flto=auto)
    endif()
  endforeach()
endfunction()

# kv_add_program(NAME): the directory NAME/ builds the target kv-NAME; its
# page man/kv-NAME.1 is made from man/kv-NAME.1.in with the project's
# version.
function(kv_add_program name)
  set(program kv-${name})
  set(page ${PROJECT_BINARY_DIR}/man/${program}.1)
  configure_file(${PROJECT_SOURCE_DIR}/man/${program}.1.in ${page} @ONLY)
  add_subdirectory(${name})
  kv_optimise_at_link(${program} kv_${name})
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${kv_completion_script} DESTINATION ${kv_completion_dir}
          RENAME ${program})
  set_property(GLOBAL APPEND PROPERTY KV_PROGRAMS ${program})
endfunction()

# The page must format without a warning from groff or mandoc, name every
# option that the program's own usage text lists, and name the suite's
# other programs (`programs`) in SEE ALSO.
function(kv_add_page_test program programs)
  kv_find_test_python()
  add_test(NAME man.${program}
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/man/check_page.py
                   ${PROJECT_BINARY_DIR}/man/${program}.1
                   $<TARGET_FILE:${program}> --suite ${programs})
  set_tests_properties(man.${program} PROPERTIES LABELS install)
endfunction()

# Each program's page (above); what is installed and packaged: exactly the
# programs, pages and completions, and the programs run from there; the
# package as Debian asks; the completion script completes each program's
# fields.
function(kv_add_install_tests)
  kv_find_test_python()
  set(checks ${PROJECT_SOURCE_DIR}/cmake/install_checks.py)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/install-checks)
  get_property(programs GLOBAL PROPERTY KV_PROGRAMS)
  set(hardened)
  if(kv_hardened)
    set(hardened --hardened)
  endif()
  foreach(program ${programs})
    kv_add_page_test(${program} "${programs}")
  endforeach()
  add_test(NAME install.tree
           COMMAND ${Python3_EXECUTABLE} ${checks} tree
                   --build ${CMAKE_BINARY_DIR} --cmake ${CMAKE_COMMAND}
                   --work ${work}/tree --programs ${programs})
  add_test(NAME install.package
           COMMAND ${Python3_EXECUTABLE} ${checks} package
                   --build ${CMAKE_BINARY_DIR} --cpack ${CMAKE_CPACK_COMMAND}
                   --work ${work}/package --programs ${programs}
                   --source ${PROJECT_SOURCE_DIR} --version ${PROJECT_VERSION}
                   ${hardened})
  add_test(NAME install.completion
           COMMAND bash ${PROJECT_SOURCE_DIR}/completions/completion_test.sh
                   ${kv_completion_script})
  set_tests_properties(install.tree install.package install.completion
                       PROPERTIES LABELS install)
endfunction()

macro(kv_find_test_python)
  if(NOT Python3_EXECUTABLE)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
  endif()
endmacro()
