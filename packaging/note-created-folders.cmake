# Run by `cmake --install` before it copies anything: writes to LIST_FILE the
# folders that this install creates under the install prefix (each
# destination, relative to the prefix, and the folders above it that are
# missing), and those an earlier install into the same prefix created, for an
# uninstall to remove once they are empty: each folder before the one that
# holds it, the order `rmdir` takes them in. Like CMake's
# install_manifest.txt, which lists the files of the last install only,
# LIST_FILE holds the folders of the last install's prefix only: not those
# of an install into another prefix before it, which an uninstall would try
# to remove in vain. HISTORY_FILE keeps the folders every install created,
# so that installing into an earlier prefix again brings its folders back
# into LIST_FILE. Packages (cpack, or an install into DESTDIR) note nothing.
function(note_created_folders list_file history_file)
  if(NOT "$ENV{DESTDIR}" STREQUAL "" OR CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/")
    return()
  endif()
  set(history)
  if(EXISTS "${history_file}")
    file(STRINGS "${history_file}" history)
  endif()
  set(destinations)
  foreach(destination IN LISTS ARGN)
    get_filename_component(folder "${CMAKE_INSTALL_PREFIX}/${destination}" ABSOLUTE)
    list(APPEND destinations "${folder}")
  endforeach()

  # Folders an earlier install created that hold a destination of this one
  # (or are one): an earlier install into this prefix created them.
  set(created)
  foreach(folder IN LISTS history)
    foreach(destination IN LISTS destinations)
      string(FIND "${destination}/" "${folder}/" at)
      if(at EQUAL 0)
        list(APPEND created "${folder}")
        break()
      endif()
    endforeach()
  endforeach()
  # The folders this install creates.
  foreach(folder IN LISTS destinations)
    set(missing)
    while(NOT EXISTS "${folder}")
      list(PREPEND missing "${folder}")
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
    list(APPEND created ${missing})
    list(APPEND history ${missing})
  endforeach()
  list(REMOVE_DUPLICATES created)
  list(SORT created ORDER DESCENDING)
  list(REMOVE_DUPLICATES history)
  note_lines("${list_file}" "${created}")
  note_lines("${history_file}" "${history}")
endfunction()

# Writes the list LINES to FILE, one a line, unless FILE holds them already.
# A FILE of another user's (root's, after an install through sudo) is
# replaced, not written into: the build folder is the builder's.
function(note_lines file lines)
  set(noted)
  if(EXISTS "${file}")
    file(STRINGS "${file}" noted)
  endif()
  if(NOT EXISTS "${file}" OR NOT noted STREQUAL lines)
    list(JOIN lines "\n" text)
    if(lines)
      string(APPEND text "\n")
    endif()
    file(REMOVE "${file}")
    file(WRITE "${file}" "${text}")
  endif()
endfunction()
