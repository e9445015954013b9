# `make package`: a Debian package of what `cmake --install` puts in place,
# under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kv-basic-tools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KV BASIC tools")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "rewrite and cross-reference the source text of line-numbered BASIC programs")
set(CPACK_PACKAGE_DESCRIPTION
    "Command-line programs that rewrite the source text of line-numbered BASIC
programs saved as DOS text, for people who keep, port and compile such
programs; a rewritten program still runs exactly as before. kv-plain removes
every line number that nothing refers to, and on request removes comments,
indents, reworks RETURN statements and trims blanks. kv-tally gives every
un-numbered line a number again. kv-short renames long variable names to
short ones, with a report of the old and new names. kv-renum renumbers a
program in an even sequence and changes every reference to match. kv-list
lists a program saved in the interpreter's tokenized form as text, as the
interpreter lists it, and saves a program in that form. kv-xref
cross-references a program: which lines are jumped to and from where,
undefined targets, subroutines and unreachable lines, where each variable is
set and read, the keywords used, as text or as a JSON document.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KV_CONTACT_NAME} <${KV_CONTACT_ADDRESS}>")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The completions are read by bash-completion; a kv-short report to LPT1
# goes through lp or lpr.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion, cups-client | lpr")

# What a package holds beside the installed tree: the copyright file made
# from LICENSE, the changelog made from NEWS.md, the manual pages compressed
# and the programs without the compiler's comment section. CPack runs the
# script on its staged tree, so `make install` stays as it is.
find_package(Python3 COMPONENTS Interpreter QUIET)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/KvPackageFiles.cmake)
set(CPACK_KV_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_KV_PYTHON "${Python3_EXECUTABLE}")
set(CPACK_KV_OBJCOPY "${CMAKE_OBJCOPY}")

include(CPack)
