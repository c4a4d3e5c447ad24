# Run by cpack once it has made the zip: writes it again from the same folder
# with write-zip, so that the same files give the same bytes whoever builds
# them, wherever and whenever: in the order of their names, dated
# SOURCE_DATE_EPOCH (packaging/source-date-epoch.cmake), without the
# builder's user and group.
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND perl "${CMAKE_CURRENT_LIST_DIR}/write-zip" "${zip}.new" "${CPACK_TEMPORARY_DIRECTORY}"
                          "$ENV{SOURCE_DATE_EPOCH}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "write-zip could not write ${zip}")
  endif()
  file(RENAME "${zip}.new" "${zip}")
endforeach()
