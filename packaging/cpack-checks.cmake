# Read by cpack before it builds a package. Without dpkg-shlibdeps, CPack
# would write a Debian package without the libraries korvil links in its
# Depends, which installs but can't start; without file, it stops with a
# message that doesn't say what to install. Stop first, and say it.
if(CPACK_GENERATOR STREQUAL "DEB")
  if(POLICY CMP0109)
    cmake_policy(SET CMP0109 NEW)  # a program must be executable to be found
  endif()
  find_program(KORVIL_DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(KORVIL_FILE file)
  set(missing)
  if(NOT KORVIL_DPKG_SHLIBDEPS)
    list(APPEND missing "dpkg-shlibdeps (Debian package dpkg-dev)")
  endif()
  if(NOT KORVIL_FILE)
    list(APPEND missing "file (Debian package file)")
  endif()
  if(missing)
    list(JOIN missing " and " missing)
    message(FATAL_ERROR "The Debian package can't be built without ${missing}. "
                        "scripts/install-packages --package installs what it needs (as root: "
                        "apt-get install dpkg-dev file).")
  endif()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/source-date-epoch.cmake)
