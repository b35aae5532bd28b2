# The flags every native program of the game is built with: Debian's
# hardening, as dpkg-buildflags gives it, and build paths kept out of the
# programs so that the same commit builds the same bytes in any folder.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

option(CRAWLIE_HARDENING "Build with Debian's hardening flags" ON)

# One kind of flags (CXXFLAGS, CPPFLAGS, LDFLAGS) from dpkg-buildflags with
# every hardening feature on, BIND_NOW among them, which Debian leaves to
# each package to ask for. Only the hardening is kept: the build type
# chooses optimisation and debug information, and the paths are mapped
# below. Leaves `out` alone where dpkg-buildflags is missing or fails.
function(crawlie_debian_flags kind out)
  if(NOT CRAWLIE_DPKG_BUILDFLAGS)
    return()
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=hardening=+all $ENV{DEB_BUILD_MAINT_OPTIONS}"
            ${CRAWLIE_DPKG_BUILDFLAGS} --get ${kind}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    return()
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(g|O|ffile-prefix-map=|fdebug-prefix-map=|fmacro-prefix-map=)")
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()

if(CRAWLIE_HARDENING AND NOT EMSCRIPTEN)
  find_program(CRAWLIE_DPKG_BUILDFLAGS dpkg-buildflags)
  mark_as_advanced(CRAWLIE_DPKG_BUILDFLAGS)
  # The same list where there is no dpkg-buildflags.
  set(hardening_compile -fstack-protector-strong -Wformat -Werror=format-security)
  set(hardening_preprocess -Wdate-time -D_FORTIFY_SOURCE=2)
  set(hardening_link -Wl,-z,relro -Wl,-z,now)
  crawlie_debian_flags(CXXFLAGS hardening_compile)
  crawlie_debian_flags(CPPFLAGS hardening_preprocess)
  crawlie_debian_flags(LDFLAGS hardening_link)

  # Control-flow protection where the processor has it (x86); newer
  # dpkg-buildflags give it themselves.
  if(NOT hardening_compile MATCHES "-fcf-protection")
    check_cxx_compiler_flag(-fcf-protection CRAWLIE_HAS_CF_PROTECTION)
    if(CRAWLIE_HAS_CF_PROTECTION)
      list(APPEND hardening_compile -fcf-protection)
    endif()
  endif()

  # FORTIFY checks only optimised code (and warns in every file without
  # optimisation), and the sanitizers do its work better in their build.
  set(CRAWLIE_FORTIFY "$<AND:$<NOT:$<CONFIG:Debug>>,$<NOT:$<BOOL:${CRAWLIE_SANITIZE}>>>")
  foreach(flag IN LISTS hardening_preprocess)
    if(flag MATCHES "^-D_FORTIFY_SOURCE")
      add_compile_options("$<${CRAWLIE_FORTIFY}:${flag}>")
    else()
      add_compile_options(${flag})
    endif()
  endforeach()
  add_compile_options(${hardening_compile})
  add_link_options(${hardening_link})

  # Position-independent programs, which Debian's compiler makes anyway.
  # -fPIE, not the -fPIC that CMake gives libraries: the game's libraries
  # are all linked into its programs, where PIC code is slower.
  check_pie_supported(OUTPUT_VARIABLE pie_output LANGUAGES CXX)
  if(CMAKE_CXX_LINK_PIE_SUPPORTED)
    add_compile_options(-fPIE)
    add_link_options(-pie)
  endif()
endif()

# No folder of the build in the programs (debug information, __FILE__):
# the source and the build folder both read as ".", so a debugger started
# in the source folder still finds the sources.
if(NOT EMSCRIPTEN)
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                      -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
endif()
