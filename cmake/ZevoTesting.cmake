include(GoogleTest)

# zevo_add_gtest(<name> SOURCES ... LIBS ... [QT] [ENV ...])
# QT: links the test main that creates a QApplication on the offscreen platform.
function(zevo_add_gtest name)
    cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS;ENV" ${ARGN})
    # With tests off the target still exists (so callers may add options to it) but is not built.
    if(ZEVO_BUILD_TESTS)
        add_executable(${name} ${ARG_SOURCES})
    else()
        add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
    endif()
    zevo_warnings(${name})
    if(ARG_QT)
        target_link_libraries(${name} PRIVATE zevo_qt_gtest_main)
    else()
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock Threads::Threads)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(NOT ZEVO_BUILD_TESTS)
        return()
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENV}"
        DISCOVERY_TIMEOUT 60)
endfunction()

# zevo_add_bench(<name> SOURCES ... LIBS ...): built, never run by ctest.
function(zevo_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    if(ZEVO_BUILD_BENCH)
        add_executable(${name} ${ARG_SOURCES})
    else()
        add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
    endif()
    zevo_warnings(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark Threads::Threads)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
