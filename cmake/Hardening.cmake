# Release builds (and so the packages) are hardened the way Debian builds its own packages:
# the flags dpkg-buildflags gives with every hardening feature on, which are the stack
# protector, _FORTIFY_SOURCE, format checks, and relocations made read-only and bound at
# start. Its -O and -g are left out, so the build type keeps its own. The game's own
# compile options (add_compile_options, -ffp-contract=off among them) come after these on
# every compile line, so a hardened build computes the same numbers as any other.
option(QUORVEX_HARDEN "Harden release builds with the flags of dpkg-buildflags" ON)

set(QUORVEX_HARDENED OFF)
string(TOUPPER "${CMAKE_BUILD_TYPE}" hardening_build_type)
if(QUORVEX_HARDEN AND hardening_build_type MATCHES "^(RELEASE|RELWITHDEBINFO|MINSIZEREL)$"
   AND NOT QUORVEX_SANITIZE AND NOT QUORVEX_FUZZ)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags)
  if(DPKG_BUILDFLAGS)
    # Run in the source tree, so that its file-prefix map names the source as ".".
    function(quorvex_buildflags kind out)
      execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                              ${DPKG_BUILDFLAGS} --get ${kind}
                      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
      endif()
      separate_arguments(flags UNIX_COMMAND "${flags}")
      list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*)$")
      list(JOIN flags " " flags)
      set(${out} "${flags}" PARENT_SCOPE)
    endfunction()
    quorvex_buildflags(CPPFLAGS cppflags)
    quorvex_buildflags(CFLAGS cflags)
    quorvex_buildflags(CXXFLAGS cxxflags)
    quorvex_buildflags(LDFLAGS ldflags)
    set(CMAKE_C_FLAGS "${CMAKE_C_FLAGS} ${cppflags} ${cflags}")
    set(CMAKE_CXX_FLAGS "${CMAKE_CXX_FLAGS} ${cppflags} ${cxxflags}")
    set(CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS} ${ldflags}")
    set(CMAKE_SHARED_LINKER_FLAGS "${CMAKE_SHARED_LINKER_FLAGS} ${ldflags}")
    set(QUORVEX_HARDENED ON)
    message(STATUS "Hardened with dpkg-buildflags: ${cppflags} ${cxxflags} ${ldflags}")
  else()
    message(STATUS "No dpkg-buildflags: the build is not hardened")
  endif()
endif()
