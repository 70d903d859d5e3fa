# Finds a SYCL 2020 implementation: a C++ compiler that takes -fsycl, else
# AdaptiveCpp's CMake package, else the stand-in under compat/sycl.
#
# Provides:
#   TALVINE_SYCL_KIND           fsycl, adaptivecpp or standin
#   TALVINE_SYCL_DESCRIPTION    what the configure summary says about it
#   TALVINE_SYCL_LIBRARY_TYPE   the type the simulation library must have (empty: BUILD_SHARED_LIBS decides)
#   talvine_use_sycl(target sources...)
#       compiles the given sources of target as SYCL and links the runtime, so
#       that whatever links target gets what the runtime needs to link too

set(TALVINE_SYCL_KIND standin)
set(TALVINE_SYCL_LIBRARY_TYPE "")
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
    set(TALVINE_SYCL_DESCRIPTION "the compiler's own (${CMAKE_CXX_COMPILER} -fsycl)")
elseif(TALVINE_SYCL_KIND STREQUAL adaptivecpp)
    # AdaptiveCpp adds its OpenMP runtime and Boost libraries only to link
    # lines it runs itself; a static archive would hand its objects to programs
    # linked without them. As a shared library, the simulation library carries
    # them to every program that links it.
    set(TALVINE_SYCL_LIBRARY_TYPE SHARED)
    set(_talvine_acpp_targets "${ACPP_TARGETS}")
    if(NOT _talvine_acpp_targets)
        set(_talvine_acpp_targets "its default")
    endif()
    set(TALVINE_SYCL_DESCRIPTION
        "AdaptiveCpp ${AdaptiveCpp_VERSION} (${AdaptiveCpp_DIR}), targets: ${_talvine_acpp_targets}")
else()
    set(TALVINE_SYCL_DESCRIPTION "the stand-in in compat/sycl (an emulated GPU on host threads)")
    add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/../compat/sycl ${CMAKE_CURRENT_BINARY_DIR}/compat/sycl)
endif()

function(talvine_use_sycl target)
    get_target_property(type ${target} TYPE)
    if(TALVINE_SYCL_KIND STREQUAL fsycl)
        target_compile_options(${target} PRIVATE -fsycl)
        # Device code in an archive is linked into the program that links it.
        if(type STREQUAL STATIC_LIBRARY)
            target_link_options(${target} INTERFACE -fsycl)
        else()
            target_link_options(${target} PRIVATE -fsycl)
        endif()
    elseif(TALVINE_SYCL_KIND STREQUAL adaptivecpp)
        if(type STREQUAL STATIC_LIBRARY)
            message(FATAL_ERROR "talvineCL: AdaptiveCpp cannot carry its runtime through the static library ${target}")
        endif()
        add_sycl_to_target(TARGET ${target} SOURCES ${ARGN})
    else()
        target_link_libraries(${target} PRIVATE sycl_standin)
    endif()
endfunction()
