# Run by `cmake --install` before it copies anything: removes the list of
# the files the last install copied, which CMake writes anew at the end of
# this one (install_manifest.txt, or install_manifest_COMPONENT.txt). CMake
# writes into the file that is there, and can't when it is another user's,
# as it is root's after an install through sudo: the install that follows
# it, into one's home, would copy everything and then fail without a list
# to uninstall by. Removing the file takes only the build folder, the
# builder's own.
function(remove_last_manifest build_dir)
  if(CMAKE_INSTALL_COMPONENT)
    file(REMOVE "${build_dir}/install_manifest_${CMAKE_INSTALL_COMPONENT}.txt")
  else()
    file(REMOVE "${build_dir}/install_manifest.txt")
  endif()
endfunction()
