# Run by CPack on the tree it is about to pack (see KvPackage.cmake).
if(NOT CPACK_KV_PYTHON)
  message(FATAL_ERROR "make package needs python3, to make the changelog "
                      "and the copyright file")
endif()
execute_process(
  COMMAND "${CPACK_KV_PYTHON}" "${CPACK_KV_SOURCE_DIR}/cmake/debian_files.py"
          "${CPACK_TEMPORARY_INSTALL_DIRECTORY}"
          --source "${CPACK_KV_SOURCE_DIR}"
          --package "${CPACK_PACKAGE_NAME}"
          --version "${CPACK_PACKAGE_VERSION}"
          --maintainer "${CPACK_DEBIAN_PACKAGE_MAINTAINER}"
          --objcopy "${CPACK_KV_OBJCOPY}"
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the package's own files could not be made")
endif()
