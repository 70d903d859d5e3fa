# Finds raylib 6.0 (its CMake package, else its pkg-config file) and the
# raylib-cpp headers; whatever is missing comes from the stand-ins under
# compat/. The stand-in raylib brings raylib-cpp's stand-in with it, so a real
# raylib-cpp is never mixed with it.
#
# Provides:
#   talvine_raylib              interface target: raylib's C API (raylib.h, rlgl.h) and raylib-cpp
#   TALVINE_RAYLIB_DESCRIPTION  and TALVINE_RAYLIB_CPP_DESCRIPTION, for the configure summary

set(_talvine_compat ${CMAKE_CURRENT_LIST_DIR}/../compat)
add_library(talvine_raylib INTERFACE)

set(_talvine_real_raylib OFF)
if(NOT TALVINE_USE_STANDINS)
    find_package(raylib 6.0 CONFIG QUIET)
    if(raylib_FOUND)
        set(_talvine_real_raylib ON)
        set(TALVINE_RAYLIB_DESCRIPTION "raylib ${raylib_VERSION}, CMake package in ${raylib_DIR}")
        target_link_libraries(talvine_raylib INTERFACE raylib)
    else()
        # Makefile installs and some distributions ship raylib.pc and no CMake package.
        find_package(PkgConfig QUIET)
        if(PkgConfig_FOUND)
            pkg_check_modules(TALVINE_RAYLIB_PC QUIET IMPORTED_TARGET raylib>=6.0)
        endif()
        if(TALVINE_RAYLIB_PC_FOUND)
            set(_talvine_real_raylib ON)
            set(TALVINE_RAYLIB_DESCRIPTION "raylib ${TALVINE_RAYLIB_PC_VERSION}, pkg-config in ${TALVINE_RAYLIB_PC_PREFIX}")
            target_link_libraries(talvine_raylib INTERFACE PkgConfig::TALVINE_RAYLIB_PC)
        endif()
    endif()
endif()
if(NOT _talvine_real_raylib)
    set(TALVINE_RAYLIB_DESCRIPTION "the stand-in in compat/raylib")
    add_subdirectory(${_talvine_compat}/raylib ${CMAKE_CURRENT_BINARY_DIR}/compat/raylib)
    target_link_libraries(talvine_raylib INTERFACE raylib_standin)
endif()

# raylib-cpp is header only. The cached search result is consulted only with a
# real raylib, so switching a build directory to the stand-ins drops it.
if(_talvine_real_raylib)
    find_path(TALVINE_RAYLIB_CPP_INCLUDE_DIR raylib-cpp.hpp)
endif()
if(_talvine_real_raylib AND TALVINE_RAYLIB_CPP_INCLUDE_DIR)
    set(TALVINE_RAYLIB_CPP_DESCRIPTION "${TALVINE_RAYLIB_CPP_INCLUDE_DIR}")
    # A system include: its headers are not held to the project's warnings-as-errors.
    target_include_directories(talvine_raylib SYSTEM INTERFACE ${TALVINE_RAYLIB_CPP_INCLUDE_DIR})
else()
    set(TALVINE_RAYLIB_CPP_DESCRIPTION "the stand-in in compat/raylib-cpp")
    target_include_directories(talvine_raylib INTERFACE ${_talvine_compat}/raylib-cpp/include)
endif()
