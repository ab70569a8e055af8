# Subsystem folders become OBJECT libraries gathered into kelmo_engine.

set(KELMO_SOURCE_ROOT ${PROJECT_SOURCE_DIR}/sources)

# The global operator new and delete must be defined in each executable:
# a definition inside the shared library loses to the sanitizer runtime's.
# Compiled once and linked into every executable.
set(KELMO_GLOBAL_NEW ${KELMO_SOURCE_ROOT}/foundation/memory/GlobalNew.cpp)
add_library(kelmo_global_new OBJECT ${KELMO_GLOBAL_NEW})
target_link_libraries(kelmo_global_new PRIVATE kelmo_common)

# What every subsystem, and everything that links the engine, sees: the
# sources root, threads, and the libraries whose headers a subsystem's own
# headers include (INTERFACE_LIBS below).
add_library(kelmo_common INTERFACE)
target_include_directories(kelmo_common INTERFACE ${KELMO_SOURCE_ROOT})
target_link_libraries(kelmo_common INTERFACE Threads::Threads)

# kelmo_subsystem(<library name> <folder below sources/> [LIBS ...] [INTERFACE_LIBS ...])
# LIBS are the libraries the subsystem alone uses; INTERFACE_LIBS those its
# headers include, which every floor above may then see. The folder's
# headers are also compiled one by one (kelmo_header_check).
function(kelmo_subsystem name folder)
    cmake_parse_arguments(ARG "" "" "LIBS;INTERFACE_LIBS" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
        ${KELMO_SOURCE_ROOT}/${folder}/*.cpp ${KELMO_SOURCE_ROOT}/${folder}/*.c)
    list(REMOVE_ITEM srcs ${KELMO_GLOBAL_NEW})
    if(ARG_INTERFACE_LIBS)
        target_link_libraries(kelmo_common INTERFACE ${ARG_INTERFACE_LIBS})
    endif()
    if(KELMO_TESTS)
        kelmo_header_check(${name} ${folder} ${ARG_LIBS})
    endif()
    if(NOT srcs)
        return()
    endif()
    add_library(${name} OBJECT ${srcs})
    target_link_libraries(${name} PUBLIC kelmo_common ${ARG_LIBS})
    set_property(GLOBAL APPEND PROPERTY KELMO_SUBSYSTEMS ${name})
    set_property(GLOBAL APPEND PROPERTY KELMO_SUBSYSTEM_LIBS ${ARG_LIBS} ${ARG_INTERFACE_LIBS})
endfunction()

# The standard headers the engine's headers use most, precompiled once for
# every header check (their flags are all alike): parsing them again for each
# of several hundred headers was most of the checks' cost.
if(KELMO_TESTS)
    set(header_pch_main ${PROJECT_BINARY_DIR}/header_check_pch.cpp)
    file(CONFIGURE OUTPUT ${header_pch_main} CONTENT "\n")
    add_library(kelmo_header_pch OBJECT ${header_pch_main})
    target_link_libraries(kelmo_header_pch PRIVATE kelmo_common)
    set_property(TARGET kelmo_header_pch PROPERTY COMPILE_OPTIONS -Wall -Wextra -O0 -g0 ${KELMO_PCH_OPTIONS})
    # SDL's flags define it for the folders that use SDL; defined for every
    # check, one header serves them all (today's C library ignores it).
    set_property(TARGET kelmo_header_pch PROPERTY COMPILE_DEFINITIONS _REENTRANT)
    target_precompile_headers(kelmo_header_pch PRIVATE <algorithm> <array> <cmath> <cstddef> <cstdint>
        <cstring> <functional> <map> <memory> <set> <string> <string_view> <utility> <vector>)
endif()

# Every header of a folder compiled on its own, twice over in one unit (so a
# missing #pragma once shows too), with only what its subsystem sees. The
# objects are made for the check alone and go nowhere.
function(kelmo_header_check name folder)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${KELMO_SOURCE_ROOT}/${folder}/*.h)
    if(NOT headers)
        return()
    endif()
    set(units)
    foreach(header ${headers})
        file(RELATIVE_PATH rel ${KELMO_SOURCE_ROOT} ${header})
        string(REGEX REPLACE "[/.]" "_" stem ${rel})
        set(unit ${PROJECT_BINARY_DIR}/header_check/${stem}.cpp)
        file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${rel}\"\n#include \"${rel}\"\n" @ONLY)
        list(APPEND units ${unit})
    endforeach()
    add_library(${name}_headers OBJECT ${units})
    target_link_libraries(${name}_headers PRIVATE kelmo_common ${ARGN})
    # Checking compiles and nothing more: no sanitizers, no optimiser.
    set_property(TARGET ${name}_headers PROPERTY COMPILE_OPTIONS -Wall -Wextra -O0 -g0 ${KELMO_PCH_OPTIONS})
    # Each header needs a unit of its own.
    set_property(TARGET ${name}_headers PROPERTY UNITY_BUILD OFF)
    set_property(TARGET ${name}_headers PROPERTY COMPILE_DEFINITIONS _REENTRANT)
    target_precompile_headers(${name}_headers REUSE_FROM kelmo_header_pch)
endfunction()

# kelmo_executable(<name> sources...): links the engine and our operator new.
function(kelmo_executable name)
    # ThreadSanitizer's runtime defines the global new and delete itself.
    if(KELMO_TSAN)
        add_executable(${name} ${ARGN})
    else()
        add_executable(${name} ${ARGN} $<TARGET_OBJECTS:kelmo_global_new>)
    endif()
    target_link_libraries(${name} PRIVATE kelmo_engine)
endfunction()
