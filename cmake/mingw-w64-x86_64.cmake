# 64-bit Windows with Debian's MinGW-w64 compilers, the posix thread model
# (the win32 one has no std::thread), for example:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DKORVIL_WINDOWS_DEPENDENCIES="$(scripts/build-windows-dependencies)"
# KORVIL_WINDOWS_DEPENDENCIES lists the prefixes that hold what is built for
# Windows outside the MinGW root (freeglut, googletest), as
# scripts/build-windows-dependencies prints them; they are searched as the
# MinGW root is, and nothing of the build machine's own libraries is.
#
# Programs are linked statically (libstdc++, libgcc, winpthread), so that they
# import only the DLLs every Windows has. They run here under Wine through
# tests/windows/wine-run (tests and gtest_discover_tests use it), in the Wine
# prefix KORVIL_WINE_PREFIX, by default wine-prefix in the build folder,
# made on first use.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KORVIL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KORVIL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KORVIL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KORVIL_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KORVIL_MINGW_TRIPLE} ${KORVIL_WINDOWS_DEPENDENCIES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# The compiler checks' own projects read this file again in a folder of
# their own: they get the top build folder's prefix, not one of their own.
if(NOT KORVIL_WINE_PREFIX)
  set(KORVIL_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH
      "The Wine prefix the Windows programs built here run in")
endif()
get_filename_component(_korvil_source "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${_korvil_source}/tests/windows/wine-run"
    "--prefix=${KORVIL_WINE_PREFIX}")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KORVIL_WINDOWS_DEPENDENCIES KORVIL_WINE_PREFIX)
