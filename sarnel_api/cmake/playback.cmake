# The playback core's benchmark: updates with many playing events against the engine alone, and the
# create-start-stop-release cycle. The test banks come from the tests' helper.
if(EXISTS ${RUNTIME_BENCH}/zevo_playback_bench.cpp)
    zevo_add_bench(zevo_playback_bench
        SOURCES ${RUNTIME_BENCH}/zevo_playback_bench.cpp ${RUNTIME_TESTS}/sample_bank_support.cpp
            ${RUNTIME_TESTS}/manager_bank_support.cpp
        LIBS zevo_runtime zevo_vqzbank)
    target_include_directories(zevo_playback_bench PRIVATE ${RUNTIME_TESTS} ${PROJECT_SOURCE_DIR}/vqzbank_api/src)
    target_compile_options(zevo_playback_bench PRIVATE -fno-rtti)
endif()
