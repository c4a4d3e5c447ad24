# Read by cpack before it builds the Windows zip: the time the zip gives its
# files, SOURCE_DATE_EPOCH as reproducible builds define it. When the builder
# sets none, the date of the Debian changelog's last entry (debian/changelog),
# as dpkg-buildpackage takes it for the Debian package, so that a zip built
# again, in another folder and later, is the same bit for bit. The zip's
# writer (write-zip) takes it from the environment.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  file(STRINGS "${CPACK_KORVIL_CHANGELOG}" trailer REGEX "^ -- .*  " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- .*  " "" date "${trailer}")
  execute_process(COMMAND date -u -d "${date}" +%s
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "No date in the last entry of ${CPACK_KORVIL_CHANGELOG}: ${trailer}")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
