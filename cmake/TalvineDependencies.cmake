# Finds raylib 6.0, raylib-cpp and a SYCL 2020 compiler, real libraries first,
# and falls back to the stand-ins under compat/ for whatever is missing.
#
# Provides:
#   talvine_raylib          interface target: raylib's C API (raylib.h, rlgl.h) and raylib-cpp
#   talvine_use_sycl(target PUBLIC|PRIVATE sources...)
#                           compiles the given sources of target as SYCL and links the runtime

set(_talvine_compat ${CMAKE_CURRENT_LIST_DIR}/../compat)

# raylib
if(NOT TALVINE_USE_STANDINS)
    find_package(raylib 6.0 CONFIG QUIET)
endif()
add_library(talvine_raylib INTERFACE)
if(raylib_FOUND)
    message(STATUS "talvineCL: raylib ${raylib_VERSION} found: using the real library")
    target_link_libraries(talvine_raylib INTERFACE raylib)
else()
    message(STATUS "talvineCL: raylib 6.0 not found: using the stand-in in compat/raylib")
    add_subdirectory(${_talvine_compat}/raylib ${CMAKE_CURRENT_BINARY_DIR}/compat/raylib)
    target_link_libraries(talvine_raylib INTERFACE raylib_standin)
endif()

# raylib-cpp (header only)
if(NOT TALVINE_USE_STANDINS AND raylib_FOUND)
    find_path(TALVINE_RAYLIB_CPP_INCLUDE_DIR raylib-cpp.hpp)
endif()
if(TALVINE_RAYLIB_CPP_INCLUDE_DIR)
    message(STATUS "talvineCL: raylib-cpp found in ${TALVINE_RAYLIB_CPP_INCLUDE_DIR}: using it")
    # A system include: its headers are not held to the project's warnings-as-errors.
    target_include_directories(talvine_raylib SYSTEM INTERFACE ${TALVINE_RAYLIB_CPP_INCLUDE_DIR})
else()
    message(STATUS "talvineCL: raylib-cpp not found (or stand-in raylib in use): using the stand-in in compat/raylib-cpp")
    target_include_directories(talvine_raylib INTERFACE ${_talvine_compat}/raylib-cpp/include)
endif()

# SYCL: a compiler that takes -fsycl, AdaptiveCpp's CMake package, or the stand-in.
set(TALVINE_SYCL_KIND standin)
if(NOT TALVINE_USE_STANDINS)
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS -fsycl)
    set(CMAKE_REQUIRED_LINK_OPTIONS -fsycl)
    check_cxx_source_compiles("#include <sycl/sycl.hpp>\nint main() { sycl::queue q; return 0; }" TALVINE_HAVE_FSYCL)
    unset(CMAKE_REQUIRED_FLAGS)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    if(TALVINE_HAVE_FSYCL)
        set(TALVINE_SYCL_KIND fsycl)
    else()
        find_package(AdaptiveCpp CONFIG QUIET)
        if(AdaptiveCpp_FOUND)
            set(TALVINE_SYCL_KIND adaptivecpp)
        endif()
    endif()
endif()
if(TALVINE_SYCL_KIND STREQUAL fsycl)
    message(STATUS "talvineCL: the C++ compiler accepts -fsycl: using its SYCL runtime")
elseif(TALVINE_SYCL_KIND STREQUAL adaptivecpp)
    message(STATUS "talvineCL: AdaptiveCpp found: using it")
else()
    message(STATUS "talvineCL: no SYCL compiler found: using the stand-in in compat/sycl (an emulated GPU on host threads)")
    add_subdirectory(${_talvine_compat}/sycl ${CMAKE_CURRENT_BINARY_DIR}/compat/sycl)
endif()

function(talvine_use_sycl target scope)
    if(TALVINE_SYCL_KIND STREQUAL fsycl)
        target_compile_options(${target} ${scope} -fsycl)
        target_link_options(${target} ${scope} -fsycl)
    elseif(TALVINE_SYCL_KIND STREQUAL adaptivecpp)
        add_sycl_to_target(TARGET ${target} SOURCES ${ARGN})
    else()
        target_link_libraries(${target} ${scope} sycl_standin)
    endif()
endfunction()
