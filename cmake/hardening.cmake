# The defences Debian builds its programs with (dpkg-buildflags with
# DEB_BUILD_MAINT_OPTIONS=hardening=+all), for korvil and the loader it links,
# in every build type but Debug, with each compiler and on each architecture
# as far as they support them; and the paths of the source and build folders
# left out of what is built, so that a build in another folder gives the same
# bytes.
#
# - a position-independent executable (address space layout randomisation);
# - checked libc calls where the compiler knows the sizes (_FORTIFY_SOURCE,
#   in optimised builds, which it needs) and format strings checked;
# - a canary in every function with an array or an address taken on its
#   stack (-fstack-protector-strong);
# - stack pages probed one by one as a large frame is made, so that it can't
#   jump over the guard page into another mapping (-fstack-clash-protection);
# - indirect branches only to marked targets and returns checked against a
#   shadow stack where the processor offers it: -fcf-protection on x86,
#   -mbranch-protection=standard on 64-bit ARM;
# - on ELF systems, the relocation tables read-only once every library's
#   functions are bound at start (-z relro, -z now).
#
# In a Debian build, dpkg-buildflags gives the build's flags (debian/rules
# sets KORVIL_DPKG_BUILDFLAGS): the defences it has a hardening feature for
# (PIE, _FORTIFY_SOURCE and the format checks, the stack protector, relro and
# immediate binding) are then its alone, so that each is given once and a
# hardening=-FEATURE in debian/rules switches it off; this file adds only the
# two that Debian 12's dpkg-buildflags has no feature for (stack-clash and
# control-flow or branch protection), and no flag the build's flags already
# hold (a later dpkg-buildflags gives those two as well), nor the folder's
# path map it gives (-ffile-prefix-map, its reproducible=+fixfilepath).
#
# MinGW-w64 offers the stack protector and _FORTIFY_SOURCE (both from its
# libssp, linked statically like the rest of the run-time); Windows probes
# every large frame itself, and its linker's defaults give korvil.exe ASLR
# with high-entropy addresses and NX, which are asked for here all the same.
# Its time stamp is left out of the PE header, so that a rebuild gives the
# same bytes (the header's checksum, over the rest, is then the same too).

include(CheckCXXCompilerFlag)
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)

# FLAG, when the compiler takes it for this target and a program compiled and
# linked with it links (the stack protector needs a library of its own on
# some systems). With warnings as errors: clang only warns of an option its
# target lacks (-mbranch-protection on x86), and CMake's check lets that pass.
function(korvil_check_hardening_flag flag result)
  string(MAKE_C_IDENTIFIER "KORVIL_CXX_HAS${flag}" variable)
  set(CMAKE_REQUIRED_FLAGS -Werror)
  set(CMAKE_REQUIRED_LINK_OPTIONS ${flag})
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_compiler_flag(${flag} ${variable})
  set(${result} ${${variable}} PARENT_SCOPE)
endfunction()

option(KORVIL_DPKG_BUILDFLAGS
       "dpkg-buildflags gives the build's flags, the defences it has a hardening feature for among them (debian/rules)"
       OFF)

# Whether the build's own flags (CMAKE_CXX_FLAGS, from CXXFLAGS) hold FLAG.
function(korvil_given_flag flag result)
  string(FIND " ${CMAKE_CXX_FLAGS} " " ${flag} " at)
  if(at EQUAL -1)
    set(${result} OFF PARENT_SCOPE)
  else()
    set(${result} ON PARENT_SCOPE)
  endif()
endfunction()

set(KORVIL_HARDENING_FLAGS)
set(korvil_wanted_flags)
if(NOT KORVIL_DPKG_BUILDFLAGS)
  list(APPEND korvil_wanted_flags -fstack-protector-strong)
endif()
if(KORVIL_POSIX)
  list(APPEND korvil_wanted_flags -fstack-clash-protection -fcf-protection -mbranch-protection=standard)
endif()
foreach(flag IN LISTS korvil_wanted_flags)
  korvil_given_flag(${flag} given)
  if(given)
    continue()
  endif()
  korvil_check_hardening_flag(${flag} supported)
  if(supported)
    list(APPEND KORVIL_HARDENING_FLAGS ${flag})
  endif()
endforeach()
if(KORVIL_DPKG_BUILDFLAGS)
  message(STATUS "Hardening flags: dpkg-buildflags', and ${KORVIL_HARDENING_FLAGS}")
else()
  message(STATUS "Hardening flags: ${KORVIL_HARDENING_FLAGS}")
endif()

# Hardens TARGET (korvil or a library it links) as above.
function(korvil_harden target)
  if(NOT KORVIL_DPKG_BUILDFLAGS)
    set_property(TARGET ${target} PROPERTY POSITION_INDEPENDENT_CODE ON)
    # MinGW-w64's checked calls are libssp's, which comes with the stack
    # protector.
    if(NOT KORVIL_SYSTEM STREQUAL "windows" OR "-fstack-protector-strong" IN_LIST KORVIL_HARDENING_FLAGS)
      target_compile_definitions(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    endif()
    target_compile_options(${target} PRIVATE -Wformat -Werror=format-security)
  endif()
  target_compile_options(${target} PRIVATE ${KORVIL_HARDENING_FLAGS})
  # The build folder second: it wins for the files in it when it is inside
  # the source folder.
  foreach(folder IN ITEMS ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    korvil_given_flag(-ffile-prefix-map=${folder}=. given)
    if(NOT given)
      target_compile_options(${target} PRIVATE -ffile-prefix-map=${folder}=.)
    endif()
  endforeach()
  # The sources also as the compiler gets them through ccache with its base
  # directory set (as ./test sets it): relative to the build folder.
  file(RELATIVE_PATH sources_from_build ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
  string(REGEX REPLACE "/$" "" sources_from_build "${sources_from_build}")
  if(sources_from_build)
    target_compile_options(${target} PRIVATE -ffile-prefix-map=${sources_from_build}=.)
  endif()
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "EXECUTABLE")
    # What links the library links what its code calls (libssp on Windows).
    target_link_options(${target} INTERFACE ${KORVIL_HARDENING_FLAGS})
  else()
    target_link_options(${target} PRIVATE ${KORVIL_HARDENING_FLAGS})
    if(KORVIL_SYSTEM STREQUAL "windows")
      target_link_options(${target} PRIVATE LINKER:--dynamicbase LINKER:--high-entropy-va LINKER:--nxcompat
                                            LINKER:--no-insert-timestamp)
    elseif(KORVIL_POSIX AND NOT KORVIL_DPKG_BUILDFLAGS)
      target_link_options(${target} PRIVATE LINKER:-z,relro LINKER:-z,now)
    endif()
  endif()
endfunction()
