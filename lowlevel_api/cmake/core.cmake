# Engine core (zevo_lowlevel): result codes, logging, memory, containers, OS layer, engine instance,
# plug-in factory and the public API frame. No exceptions, no RTTI.
set(ZEVO_LOWLEVEL_SOURCES
    ${LOWLEVEL_SRC}/zevo.cpp
    ${LOWLEVEL_SRC}/zevo_channelcontrol.cpp
    ${LOWLEVEL_SRC}/zevo_channeli.cpp
    ${LOWLEVEL_SRC}/zevo_debug.cpp
    ${LOWLEVEL_SRC}/zevo_downmix.cpp
    ${LOWLEVEL_SRC}/zevo_dsp_state.cpp
    ${LOWLEVEL_SRC}/zevo_errors.cpp
    ${LOWLEVEL_SRC}/zevo_globals.cpp
    ${LOWLEVEL_SRC}/zevo_heap.cpp
    ${LOWLEVEL_SRC}/zevo_held.cpp
    ${LOWLEVEL_SRC}/zevo_memory.cpp
    ${LOWLEVEL_SRC}/zevo_output.cpp
    ${LOWLEVEL_SRC}/zevo_pan.cpp
    ${LOWLEVEL_SRC}/zevo_pluginfactory.cpp
    ${LOWLEVEL_SRC}/zevo_pluginfactory_load.cpp
    ${LOWLEVEL_SRC}/zevo_string.cpp
    ${LOWLEVEL_SRC}/zevo_system.cpp
    ${LOWLEVEL_SRC}/zevo_systemi.cpp
    ${LOWLEVEL_SRC}/zevo_systemi_driver.cpp
    ${LOWLEVEL_SRC}/zevo_systemi_settings.cpp
    ${LOWLEVEL_SRC}/zevo_systemi_speaker.cpp
    ${LOWLEVEL_SRC}/zevo_systemi_thread.cpp
    ${LOWLEVEL_SRC}/zevo_thread.cpp
    ${LOWLEVEL_PLATFORM_SRC}/zevo_os_misc.cpp
)

add_library(zevo_lowlevel STATIC ${ZEVO_LOWLEVEL_SOURCES})
zevo_engine_flags(zevo_lowlevel)
target_include_directories(zevo_lowlevel PUBLIC ${LOWLEVEL_INC} ${LOWLEVEL_SRC})
target_link_libraries(zevo_lowlevel PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
if(TARGET zevo_kernels)
    target_link_libraries(zevo_lowlevel PUBLIC zevo_kernels)
endif()

set(ZEVO_LOWLEVEL_TEST_SOURCES
    ${LOWLEVEL_TESTS}/zevo_errors_test.cpp
    ${LOWLEVEL_TESTS}/zevo_debug_test.cpp
    ${LOWLEVEL_TESTS}/zevo_string_test.cpp
    ${LOWLEVEL_TESTS}/zevo_memory_test.cpp
    ${LOWLEVEL_TESTS}/zevo_heap_test.cpp
    ${LOWLEVEL_TESTS}/zevo_containers_test.cpp
    ${LOWLEVEL_TESTS}/zevo_expandingpool_test.cpp
    ${LOWLEVEL_TESTS}/zevo_os_test.cpp
    ${LOWLEVEL_TESTS}/zevo_thread_test.cpp
    ${LOWLEVEL_TESTS}/zevo_locks_test.cpp
    ${LOWLEVEL_TESTS}/zevo_api_frame_test.cpp
    ${LOWLEVEL_TESTS}/zevo_system_test.cpp
    ${LOWLEVEL_TESTS}/zevo_release_race_test.cpp
    ${LOWLEVEL_TESTS}/zevo_settings_test.cpp
    ${LOWLEVEL_TESTS}/zevo_speaker_test.cpp
    ${LOWLEVEL_TESTS}/zevo_pluginfactory_test.cpp
    ${LOWLEVEL_TESTS}/plugins/zevo_plugin_library_test.cpp
    ${LOWLEVEL_TESTS}/zevo_dsp_state_test.cpp
    ${LOWLEVEL_TESTS}/zevo_alloc_failure_test.cpp
)
set(_zevo_lowlevel_tests_present "")
foreach(_src ${ZEVO_LOWLEVEL_TEST_SOURCES})
    if(EXISTS ${_src})
        list(APPEND _zevo_lowlevel_tests_present ${_src})
    endif()
endforeach()
if(_zevo_lowlevel_tests_present)
    zevo_add_gtest(zevo_lowlevel_tests
        SOURCES ${_zevo_lowlevel_tests_present} ${LOWLEVEL_TESTS}/zevo_test_support.cpp
        LIBS zevo_lowlevel)
    # The engine has no RTTI, so the sanitizer's vptr check cannot run in code that uses its classes.
    if(ZEVO_SANITIZE)
        target_compile_options(zevo_lowlevel_tests PRIVATE -fno-sanitize=vptr)
    endif()
endif()

# Plug-in libraries of our own that the loading tests load, one build per variant of what they export.
if(TARGET zevo_lowlevel_tests)
    set(_plugin_libraries ${CMAKE_BINARY_DIR}/tests/plugin_libraries)
    foreach(_variant 1 2 3 4 5 6 7 8 9 10)
        set(_name zevo_test_plugins_${_variant})
        add_library(${_name} MODULE ${LOWLEVEL_TESTS}/plugins/zevo_test_plugin_library.cpp)
        target_compile_definitions(${_name} PRIVATE ZEVO_TEST_PLUGIN_VARIANT=${_variant})
        target_include_directories(${_name} PRIVATE ${LOWLEVEL_INC} ${LOWLEVEL_SRC})
        # They stand in for plug-ins of other makers, which declare the entry points the engine finds by name
        # with types of their own: clang's check of a called function's type would compare those with the loader's.
        if(ZEVO_SANITIZE MATCHES "undefined" AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
            target_compile_options(${_name} PRIVATE -fno-sanitize=function)
        endif()
        set_target_properties(${_name} PROPERTIES PREFIX "lib" LIBRARY_OUTPUT_DIRECTORY ${_plugin_libraries})
        add_dependencies(zevo_lowlevel_tests ${_name})
        if(TARGET ${ZEVO_TEST_GROUP})
            add_dependencies(${ZEVO_TEST_GROUP} ${_name})
        endif()
    endforeach()
    file(WRITE ${_plugin_libraries}/libzevo_test_text.so "This is not a shared library.\n")
    zevo_test_paths(zevo_lowlevel_tests PLUGIN_LIBRARIES ${_plugin_libraries})
endif()

if(EXISTS ${LOWLEVEL_BENCH}/zevo_memory_bench.cpp)
    zevo_add_bench(zevo_lowlevel_bench SOURCES ${LOWLEVEL_BENCH}/zevo_memory_bench.cpp LIBS zevo_lowlevel)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/engine_wiring.cmake) # profiler server of the engine instance
