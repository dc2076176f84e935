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

# The public interface: command submit and execute per call, instances created and started a second. The test
# bank comes from the tests' public-interface helper.
if(EXISTS ${RUNTIME_BENCH}/zevo_sarnel_api_bench.cpp)
    zevo_add_bench(zevo_sarnel_api_bench
        SOURCES ${RUNTIME_BENCH}/zevo_sarnel_api_bench.cpp ${RUNTIME_TESTS}/public_api_support.cpp
            ${RUNTIME_TESTS}/bank_container_encoder.cpp ${RUNTIME_TESTS}/bank_test_support.cpp
            ${PROJECT_SOURCE_DIR}/lowlevel_api/tests/zevo_test_support.cpp
        LIBS zevo_runtime zevo_vqzbank GTest::gtest)
    target_include_directories(zevo_sarnel_api_bench PRIVATE ${RUNTIME_TESTS} ${PROJECT_SOURCE_DIR}/lowlevel_api/tests
        ${PROJECT_SOURCE_DIR}/vqzbank_api/src)
    target_compile_options(zevo_sarnel_api_bench PRIVATE -fno-rtti)
endif()

# An update and a creation beside few and many instances, created or playing, of three kinds of event.
if(EXISTS ${RUNTIME_BENCH}/zevo_instance_costs_bench.cpp)
    zevo_add_bench(zevo_instance_costs_bench
        SOURCES ${RUNTIME_BENCH}/zevo_instance_costs_bench.cpp ${RUNTIME_TESTS}/sample_bank_support.cpp
            ${RUNTIME_TESTS}/public_api_support.cpp ${RUNTIME_TESTS}/bank_container_encoder.cpp
            ${RUNTIME_TESTS}/bank_test_support.cpp ${PROJECT_SOURCE_DIR}/lowlevel_api/tests/zevo_test_support.cpp
        LIBS zevo_runtime zevo_vqzbank GTest::gtest)
    target_include_directories(zevo_instance_costs_bench PRIVATE ${RUNTIME_TESTS}
        ${PROJECT_SOURCE_DIR}/lowlevel_api/tests ${PROJECT_SOURCE_DIR}/vqzbank_api/src)
    target_compile_options(zevo_instance_costs_bench PRIVATE -fno-rtti)
endif()

# Bank loads, lookups by path and a frame of many starts on the banks of generated projects (the tool's paths
# come with the example project's, fuzz/CMakeLists.txt).
if(EXISTS ${RUNTIME_BENCH}/zevo_studio_costs_bench.cpp)
    zevo_add_bench(zevo_studio_costs_bench SOURCES ${RUNTIME_BENCH}/zevo_studio_costs_bench.cpp LIBS zevo_runtime)
    target_compile_options(zevo_studio_costs_bench PRIVATE -fno-rtti)
endif()

# Snapshot blending: an update with every linked property dirty against a still mix.
if(EXISTS ${RUNTIME_BENCH}/zevo_snapshot_bench.cpp)
    zevo_add_bench(zevo_snapshot_bench SOURCES ${RUNTIME_BENCH}/zevo_snapshot_bench.cpp LIBS zevo_runtime)
    target_compile_options(zevo_snapshot_bench PRIVATE -fno-rtti)
endif()

# Public calls whose cost must follow the count of what they touch. The test bank comes from the tests'
# public-interface helper.
if(EXISTS ${RUNTIME_BENCH}/zevo_command_costs_bench.cpp)
    zevo_add_bench(zevo_command_costs_bench
        SOURCES ${RUNTIME_BENCH}/zevo_command_costs_bench.cpp ${RUNTIME_TESTS}/public_api_support.cpp
            ${RUNTIME_TESTS}/bank_container_encoder.cpp ${RUNTIME_TESTS}/bank_test_support.cpp
            ${PROJECT_SOURCE_DIR}/lowlevel_api/tests/zevo_test_support.cpp
        LIBS zevo_runtime zevo_vqzbank GTest::gtest)
    target_include_directories(zevo_command_costs_bench PRIVATE ${RUNTIME_TESTS}
        ${PROJECT_SOURCE_DIR}/lowlevel_api/tests ${PROJECT_SOURCE_DIR}/vqzbank_api/src)
    target_compile_options(zevo_command_costs_bench PRIVATE -fno-rtti)
endif()
