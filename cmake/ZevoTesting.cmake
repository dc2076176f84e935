include(GoogleTest)

# zevo_add_pch(<holder> HEADERS ... LIBS ... [TEST] [OPTIONS ...]): headers precompiled once and
# shared by every target that names <holder> (zevo_use_pch). The holder's definitions must be
# ones that all its users define alike, so it links only what they all link. TEST: built with
# the test code's flags.
function(zevo_add_pch holder)
    cmake_parse_arguments(ARG "TEST" "" "HEADERS;LIBS;OPTIONS" ${ARGN})
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${holder}.cpp)
    file(GENERATE OUTPUT ${source} CONTENT "// Holds the precompiled headers of ${holder}.\n")
    add_library(${holder} STATIC EXCLUDE_FROM_ALL ${source})
    target_link_libraries(${holder} PRIVATE ${ARG_LIBS})
    target_compile_options(${holder} PRIVATE ${ARG_OPTIONS})
    zevo_warnings(${holder})
    if(ARG_TEST)
        zevo_test_flags(${holder})
    endif()
    target_precompile_headers(${holder} PRIVATE ${ARG_HEADERS})
endfunction()

# zevo_use_pch(<target> <holder>): <target> includes the holder's precompiled headers.
function(zevo_use_pch target holder)
    if(TARGET ${holder})
        target_precompile_headers(${target} REUSE_FROM ${holder})
    endif()
endfunction()

# zevo_add_gtest(<name> SOURCES ... LIBS ... [QT] [ENV ...] [GROUP <executable>] [PCH <holder>|NONE])
# The tests of one library area build into one executable, so that the area's big static
# libraries are linked once: GROUP names it (default: the directory's ZEVO_TEST_GROUP, else
# <name> itself). A member of a group is an object library of that executable, so callers
# still set its definitions, options and include folders on <name>. A source listed by several
# members of one group compiles once. PCH: the precompiled headers to use (default: the
# directory's ZEVO_TEST_PCH; NONE for none).
# QT: the executable's main creates a QApplication on the offscreen platform and starts its windows as the tool does.
function(zevo_add_gtest name)
    cmake_parse_arguments(ARG "QT" "GROUP" "SOURCES;LIBS;ENV;PCH" ${ARGN})
    set(group ${ARG_GROUP})
    if(NOT group)
        set(group ${ZEVO_TEST_GROUP})
    endif()
    if(NOT group)
        set(group ${name})
    endif()
    set(pch ${ARG_PCH})
    if(NOT pch)
        set(pch ${ZEVO_TEST_PCH})
    endif()

    if(NOT TARGET ${group})
        _zevo_add_test_executable(${group})
    endif()
    if(ARG_QT)
        set_property(TARGET ${group} PROPERTY ZEVO_TEST_QT ON)
    endif()
    set_property(TARGET ${group} APPEND PROPERTY ZEVO_TEST_ENV ${ARG_ENV})
    zevo_test_group_selected(${group} selected)
    _zevo_add_member(${name} ${group} "${selected}" "${ARG_SOURCES}"
        "${ARG_LIBS};GTest::gtest;GTest::gmock;Threads::Threads")
    zevo_warnings(${name})
    zevo_test_flags(${name})
    # Helpers every test may include (the Qt value printers).
    target_include_directories(${name} PRIVATE ${ZEVO_TESTSUPPORT_DIR})
    target_compile_options(${name} PRIVATE ${ZEVO_TEST_OPTIONS})
    if(pch AND NOT pch STREQUAL "NONE")
        zevo_use_pch(${name} ${pch})
    endif()
endfunction()

# Test code is built for quick compiling, with the build's debug information level (ZEVO_DEBUG_LEVEL, line tables
# by default, for its backtraces): the code under test keeps the build's optimisation in its own libraries. A
# directory's ZEVO_TEST_OPTIONS are added to each of its tests.
function(zevo_test_flags target)
    if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
        set(level "${ZEVO_DEBUG_LEVEL}")
        if(level STREQUAL "")
            set(level 1)
        endif()
        target_compile_options(${target} PRIVATE -O1 -g${level})
    elseif(CMAKE_BUILD_TYPE STREQUAL "Release")
        target_compile_options(${target} PRIVATE -O1)
    endif()
endfunction()

# Whether an executable's tests are built by default and registered with ctest: with the tests switched on, those
# whose name matches ZEVO_TEST_GROUPS (a regular expression, default: all).
function(zevo_test_group_selected group out)
    if(ZEVO_BUILD_TESTS AND group MATCHES "${ZEVO_TEST_GROUPS}")
        set(${out} ON PARENT_SCOPE)
    else()
        set(${out} OFF PARENT_SCOPE)
    endif()
endfunction()

# A ZEVO_TEST_GROUPS that names no test executable would build and run no test and pass: refused at configure.
function(zevo_check_test_groups)
    get_property(built GLOBAL PROPERTY ZEVO_BUILT_TEST_GROUPS)
    if(ZEVO_BUILD_TESTS AND NOT built)
        get_property(all GLOBAL PROPERTY ZEVO_ALL_TEST_GROUPS)
        list(SORT all)
        list(JOIN all " " all)
        message(FATAL_ERROR "ZEVO_TEST_GROUPS=${ZEVO_TEST_GROUPS} names no test executable; they are: ${all}")
    endif()
endfunction()

function(_zevo_add_test_executable group)
    set_property(GLOBAL APPEND PROPERTY ZEVO_ALL_TEST_GROUPS ${group})
    zevo_test_group_selected(${group} selected)
    if(selected)
        add_executable(${group} ${ZEVO_TESTSUPPORT_DIR}/test_main.cpp)
        set_property(GLOBAL APPEND PROPERTY ZEVO_BUILT_TEST_GROUPS ${group})
    else()
        add_executable(${group} EXCLUDE_FROM_ALL ${ZEVO_TESTSUPPORT_DIR}/test_main.cpp)
    endif()
    zevo_warnings(${group})
    target_link_libraries(${group} PRIVATE GTest::gtest GTest::gmock Threads::Threads)
    # The main gives a sanitized run its leak suppressions (see test_main.cpp).
    target_link_libraries(${group} PRIVATE zevo_test_lsan_options)
    set_target_properties(${group} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    # The main and the tests' environment are known once every member was added.
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _zevo_finish_test_executable [[${group}]])")
endfunction()

function(_zevo_finish_test_executable group)
    get_target_property(qt ${group} ZEVO_TEST_QT)
    if(qt)
        target_compile_definitions(${group} PRIVATE ZEVO_TEST_MAIN_QT)
        target_link_libraries(${group} PRIVATE Qt5::Widgets)
        # The library whose initializeWindowing the main calls, so that windows are tested as the tool starts them.
        get_property(start_up GLOBAL PROPERTY ZEVO_TEST_QT_START_UP)
        target_link_libraries(${group} PRIVATE ${start_up})
    endif()
    zevo_test_group_selected(${group} selected)
    if(NOT selected)
        return()
    endif()
    get_target_property(env ${group} ZEVO_TEST_ENV)
    if(NOT env)
        set(env "")
    endif()
    # Under ThreadSanitizer the tests read the suppressions of Qt's own code (testsupport/tsan.supp).
    if(ZEVO_SANITIZE MATCHES "thread")
        list(APPEND env "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/testsupport/tsan.supp second_deadlock_stack=1")
    endif()
    # A group's ZEVO_TEST_RESOURCE_LOCK: its tests share something (a fixed port) and run one at a time.
    get_target_property(lock ${group} ZEVO_TEST_RESOURCE_LOCK)
    set(lock_property "")
    if(lock)
        set(lock_property RESOURCE_LOCK ${lock})
    endif()
    # Each test in a process of its own (label "one"), and the executable whole in one process, its tests shuffled
    # (label "whole"): state one test leaves behind fails another. The order follows GTEST_RANDOM_SEED when it is
    # set (the test command sets it), else the clock; either way the executable prints its seed.
    # A test's ctest name is its gtest name, without the printed parameter value that would follow a named
    # instance: a value printed as its bytes holds pointers, and would give the test another name in each build.
    # Each parameterised suite names its instances (a name generator) or prints its parameter type.
    gtest_discover_tests(${group}
        DISCOVERY_MODE PRE_TEST
        NO_PRETTY_VALUES
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${env}" LABELS one ${lock_property}
        DISCOVERY_TIMEOUT 60)
    add_test(NAME ${group}.whole COMMAND ${group} --gtest_shuffle WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${group}.whole PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${env}" LABELS whole TIMEOUT 1800 ${lock_property})
endfunction()

# zevo_add_bench(<name> SOURCES ... LIBS ... [QT] [GROUP <executable>]): built; ctest runs each executable
# once with a minimal time only to see that every benchmark runs and the process ends cleanly.
# The benchmarks of one library build into one executable (GROUP, default the directory's
# ZEVO_BENCH_GROUP, else <name>); a member is an object library of it, as for tests.
# QT: the main creates a QApplication on the offscreen platform and a per-user data folder.
function(zevo_add_bench name)
    cmake_parse_arguments(ARG "QT" "GROUP" "SOURCES;LIBS" ${ARGN})
    set(group ${ARG_GROUP})
    if(NOT group)
        set(group ${ZEVO_BENCH_GROUP})
    endif()
    if(NOT group)
        set(group ${name})
    endif()
    if(NOT TARGET ${group})
        if(ZEVO_BUILD_BENCH)
            add_executable(${group} ${ZEVO_TESTSUPPORT_DIR}/bench_main.cpp)
        else()
            add_executable(${group} EXCLUDE_FROM_ALL ${ZEVO_TESTSUPPORT_DIR}/bench_main.cpp)
        endif()
        zevo_warnings(${group})
        target_link_libraries(${group} PRIVATE benchmark::benchmark Threads::Threads)
        set_target_properties(${group} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
        # Every benchmark of the executable runs once, on small generated projects, in the minimal mode
        # (testsupport/bench_minimal.h), and the process must end cleanly: a crash at exit or an abort fails
        # the test.
        if(ZEVO_BUILD_BENCH AND ZEVO_BUILD_TESTS)
            add_test(NAME ${group}_runs_to_the_end COMMAND ${group} --benchmark_min_time=0)
            set_tests_properties(${group}_runs_to_the_end PROPERTIES
                ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SARNEL_BENCH_EVENTS=10;ZEVO_BENCH_MINIMAL=1"
                LABELS bench TIMEOUT 300)
        endif()
    endif()
    if(ARG_QT)
        target_compile_definitions(${group} PRIVATE ZEVO_BENCH_MAIN_QT)
        target_link_libraries(${group} PRIVATE Qt5::Widgets)
        # The library whose initializeWindowing the main calls, so that widgets are timed as the tool starts them.
        get_property(start_up GLOBAL PROPERTY ZEVO_TEST_QT_START_UP)
        target_link_libraries(${group} PRIVATE ${start_up})
        zevo_use_tool_allocator(${group})
    endif()
    _zevo_add_member(${name} ${group} "${ZEVO_BUILD_BENCH}" "${ARG_SOURCES}"
        "${ARG_LIBS};benchmark::benchmark;Threads::Threads")
    # bench_minimal.h: the minimal mode of the exit test.
    target_include_directories(${name} PRIVATE ${ZEVO_TESTSUPPORT_DIR})
    zevo_warnings(${name})
endfunction()

# Adds <name>'s sources to the executable <group>: into the executable itself when <name> is
# the group, else as an object library of it. A source that an earlier member of the group
# listed is left out, so that it compiles once per executable.
function(_zevo_add_member name group built sources libs)
    get_property(seen GLOBAL PROPERTY ZEVO_MEMBER_SOURCES_${group})
    set(kept "")
    foreach(src ${sources})
        get_filename_component(abs ${src} ABSOLUTE)
        if(abs MATCHES "\\.(cpp|cc|c)$")
            if(abs IN_LIST seen)
                continue()
            endif()
            list(APPEND seen ${abs})
        endif()
        list(APPEND kept ${abs})
    endforeach()
    set_property(GLOBAL PROPERTY ZEVO_MEMBER_SOURCES_${group} "${seen}")

    if(group STREQUAL name)
        target_sources(${name} PRIVATE ${kept})
        target_link_libraries(${name} PRIVATE ${libs})
        return()
    endif()
    # When the group is not built, the member still exists (callers set options on it).
    if(built)
        add_library(${name} OBJECT ${kept})
    else()
        add_library(${name} OBJECT EXCLUDE_FROM_ALL ${kept})
    endif()
    target_link_libraries(${name} PUBLIC ${libs})
    target_link_libraries(${group} PRIVATE ${name})
endfunction()

# zevo_test_paths(<target> <NAME> <path> ...): absolute paths of test data and programs, as
# `zevo_test_paths::<NAME>` (a const char array; declare it extern where used). Every target's paths are compiled
# into one generated source of the static library zevo_test_paths (testsupport/CMakeLists.txt), which <target>
# links: kept out of compile definitions and out of sources of each target, so that only this one small file
# depends on the clone's folder and a clone in another folder reuses every other cached object. A name has one
# path for every target. Paths may hold generator expressions such as $<TARGET_FILE:...>.
function(zevo_test_paths target)
    if(NOT TARGET ${target})
        return()
    endif()
    set(args ${ARGN})
    while(args)
        list(POP_FRONT args name value)
        get_property(known GLOBAL PROPERTY ZEVO_TEST_PATH_${name} SET)
        if(known)
            get_property(was GLOBAL PROPERTY ZEVO_TEST_PATH_${name})
            if(NOT was STREQUAL value)
                message(FATAL_ERROR "zevo_test_paths: ${name} of ${target} is ${value}, of an earlier target ${was}")
            endif()
        else()
            set_property(GLOBAL PROPERTY ZEVO_TEST_PATH_${name} "${value}")
            set_property(GLOBAL APPEND PROPERTY ZEVO_TEST_PATH_NAMES ${name})
        endif()
    endwhile()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        target_link_libraries(${target} PRIVATE zevo_test_paths)
    else()
        target_link_libraries(${target} PUBLIC zevo_test_paths)
    endif()
endfunction()

# Writes the source of zevo_test_paths once every target gave its paths (called when the top folder is done).
function(_zevo_write_test_paths source)
    set(content "// Generated by CMake: paths the tests use (cmake/ZevoTesting.cmake, zevo_test_paths).\nnamespace zevo_test_paths {\n")
    get_property(names GLOBAL PROPERTY ZEVO_TEST_PATH_NAMES)
    foreach(name ${names})
        get_property(value GLOBAL PROPERTY ZEVO_TEST_PATH_${name})
        string(APPEND content "extern const char ${name}[];\nconst char ${name}[] = \"${value}\";\n")
    endforeach()
    string(APPEND content "}\n")
    file(GENERATE OUTPUT ${source} CONTENT "${content}")
endfunction()
