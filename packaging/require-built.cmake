# Run by `cmake --install` before it copies anything: stops it, with nothing
# installed, when one of the given files built in BUILD_DIR is missing, and
# says how to build them. (CMake itself would stop at the first missing file, with those
# before it installed and no install_manifest.txt to remove them by.)
function(require_built build_dir)
  set(missing)
  foreach(file IN LISTS ARGN)
    if(NOT EXISTS "${file}")
      list(APPEND missing "${file}")
    endif()
  endforeach()
  if(missing)
    list(JOIN missing "\n  " missing)
    message(FATAL_ERROR "Nothing was installed: these are not built yet:\n  ${missing}\n"
                        "Build them first: cmake --build ${build_dir} (./run builds them too).")
  endif()
endfunction()
