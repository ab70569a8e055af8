# Subsystem folders become OBJECT libraries gathered into kelmo_engine.

set(KELMO_SOURCE_ROOT ${PROJECT_SOURCE_DIR}/sources)

# The global operator new and delete must be defined in each executable:
# a definition inside the shared library loses to the sanitizer runtime's.
set(KELMO_GLOBAL_NEW ${KELMO_SOURCE_ROOT}/foundation/memory/GlobalNew.cpp)

# kelmo_subsystem(<library name> <folder below sources/> [LIBS ...])
function(kelmo_subsystem name folder)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
        ${KELMO_SOURCE_ROOT}/${folder}/*.cpp ${KELMO_SOURCE_ROOT}/${folder}/*.c)
    list(REMOVE_ITEM srcs ${KELMO_GLOBAL_NEW})
    if(NOT srcs)
        return()
    endif()
    add_library(${name} OBJECT ${srcs})
    target_include_directories(${name} PUBLIC ${KELMO_SOURCE_ROOT})
    target_link_libraries(${name} PUBLIC
        PkgConfig::ZLIB PkgConfig::TINYXML PkgConfig::LUAJIT Threads::Threads ${ARG_LIBS})
    set_property(GLOBAL APPEND PROPERTY KELMO_SUBSYSTEMS ${name})
    set_property(GLOBAL APPEND PROPERTY KELMO_SUBSYSTEM_LIBS ${ARG_LIBS})
endfunction()

# kelmo_executable(<name> sources...): links the engine and our operator new.
function(kelmo_executable name)
    add_executable(${name} ${ARGN} ${KELMO_GLOBAL_NEW})
    target_link_libraries(${name} PRIVATE kelmo_engine)
endfunction()
