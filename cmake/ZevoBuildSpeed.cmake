# Compiler cache and linker choices that keep builds quick.

# ccache, with paths taken relative to the source root so that a new clone in another folder
# hits what an earlier clone compiled. Precompiled headers need the sloppiness below; object
# files fetched from the cache keep the compile folder of the clone that made them. The cache
# stays in the user's usual ccache folder, with a size limit that holds a few build variants.
# The inode cache keeps the hashes of unchanged files: without it every hit re-hashes the
# precompiled header it uses (over 100 MB), and a hit costs more than a second instead of 0.1 s.
find_program(CCACHE_PROGRAM ccache)
option(ZEVO_CCACHE "Compile through ccache when it is installed" ON)
set(ZEVO_CCACHE_MAXSIZE "20G" CACHE STRING "Size limit of the compiler cache")
if(CCACHE_PROGRAM AND ZEVO_CCACHE)
    # Without the user's runtime folder: ccache makes its temporary folder there when one is set.
    set(_zevo_launcher env -u XDG_RUNTIME_DIR
        "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
        CCACHE_NOHASHDIR=1
        CCACHE_INODECACHE=true
        "CCACHE_MAXSIZE=${ZEVO_CCACHE_MAXSIZE}"
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        ${CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${_zevo_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_zevo_launcher})
endif()

# mold, else lld, else the compiler's default linker.
set(ZEVO_LINKER "" CACHE STRING "Linker for -fuse-ld (empty: mold, else lld, else the default)")
if(NOT ZEVO_LINKER)
    foreach(_ld mold lld)
        find_program(_zevo_ld_${_ld} NAMES ${_ld} ld.${_ld})
        if(_zevo_ld_${_ld})
            include(CheckCXXSourceCompiles)
            set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=${_ld})
            check_cxx_source_compiles("int main() { return 0; }" ZEVO_HAS_LINKER_${_ld})
            unset(CMAKE_REQUIRED_LINK_OPTIONS)
            if(ZEVO_HAS_LINKER_${_ld})
                set(ZEVO_LINKER ${_ld})
                break()
            endif()
        endif()
    endforeach()
endif()
if(ZEVO_LINKER)
    set(ZEVO_LINKER_OPTION -fuse-ld=${ZEVO_LINKER})
    add_link_options(${ZEVO_LINKER_OPTION})
endif()
message(STATUS "Linker: ${ZEVO_LINKER}")

# Debug information of a RelWithDebInfo build: line tables (level 1) by default, enough for
# backtraces, crash reports and profiles, and the larger part of a cold build's time saved
# against full information (level 2), which a debugging session can ask for.
set(ZEVO_DEBUG_LEVEL "1" CACHE STRING "Debug information level of RelWithDebInfo builds (1: line tables, 2: full)")
# Refused here rather than by the first compile.
if(NOT ZEVO_DEBUG_LEVEL MATCHES "^[0-3]?$")
    message(FATAL_ERROR "ZEVO_DEBUG_LEVEL=${ZEVO_DEBUG_LEVEL}: the debug information level is 0, 1, 2 or 3 "
        "(or empty for the build type's own)")
endif()
if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo" AND ZEVO_DEBUG_LEVEL)
    add_compile_options(-g${ZEVO_DEBUG_LEVEL})
endif()

# The linked programs and libraries keep their debug information compressed: it is most of their size (the
# tool's test executables each link the whole tool), and a build with its sanitizer build beside it must fit on a
# small disk. The debuggers, profilers and symbolizers of the distribution read it as it is.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_LINK_OPTIONS -Wl,--compress-debug-sections=zlib ${ZEVO_LINKER_OPTION})
check_cxx_source_compiles("int main() { return 0; }" ZEVO_HAS_COMPRESSED_DEBUG_SECTIONS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(ZEVO_HAS_COMPRESSED_DEBUG_SECTIONS)
    add_link_options(-Wl,--compress-debug-sections=zlib)
endif()
