# The runtime manager: lifecycle, the services it starts, creation family and tool operations (zevo_runtime).
file(GLOB ZEVO_MANAGER_SOURCES CONFIGURE_DEPENDS ${RUNTIME_SRC}/manager/*.cpp)
target_sources(zevo_runtime PRIVATE ${ZEVO_MANAGER_SOURCES})
target_include_directories(zevo_runtime PUBLIC ${RUNTIME_SRC}/manager)

if(EXISTS ${RUNTIME_BENCH}/zevo_manager_bench.cpp)
    zevo_add_bench(zevo_manager_bench SOURCES ${RUNTIME_BENCH}/zevo_manager_bench.cpp LIBS zevo_runtime)
    target_compile_options(zevo_manager_bench PRIVATE -fno-rtti)
endif()
if(EXISTS ${RUNTIME_BENCH}/zevo_liveupdate_bench.cpp)
    zevo_add_bench(zevo_liveupdate_bench SOURCES ${RUNTIME_BENCH}/zevo_liveupdate_bench.cpp LIBS zevo_runtime)
    target_compile_options(zevo_liveupdate_bench PRIVATE -fno-rtti)
endif()
if(EXISTS ${RUNTIME_BENCH}/zevo_liveupdate_link_bench.cpp)
    zevo_add_bench(zevo_liveupdate_link_bench SOURCES ${RUNTIME_BENCH}/zevo_liveupdate_link_bench.cpp LIBS zevo_runtime)
    target_compile_options(zevo_liveupdate_link_bench PRIVATE -fno-rtti)
endif()
if(EXISTS ${RUNTIME_BENCH}/zevo_liveupdate_flood_bench.cpp)
    zevo_add_bench(zevo_liveupdate_flood_bench SOURCES ${RUNTIME_BENCH}/zevo_liveupdate_flood_bench.cpp LIBS zevo_runtime)
    target_compile_options(zevo_liveupdate_flood_bench PRIVATE -fno-rtti)
endif()
if(EXISTS ${RUNTIME_BENCH}/zevo_bankwrite_bench.cpp)
    zevo_add_bench(zevo_bankwrite_bench SOURCES ${RUNTIME_BENCH}/zevo_bankwrite_bench.cpp LIBS zevo_runtime)
    target_compile_options(zevo_bankwrite_bench PRIVATE -fno-rtti)
endif()

# Bank loading with sample data against reading the file; the test banks come from the tests' helper.
if(EXISTS ${RUNTIME_BENCH}/zevo_bank_load_bench.cpp)
    zevo_add_bench(zevo_bank_load_bench
        SOURCES ${RUNTIME_BENCH}/zevo_bank_load_bench.cpp ${RUNTIME_TESTS}/sample_bank_support.cpp
            ${RUNTIME_TESTS}/manager_bank_support.cpp
        LIBS zevo_runtime zevo_vqzbank)
    target_include_directories(zevo_bank_load_bench PRIVATE ${RUNTIME_TESTS} ${PROJECT_SOURCE_DIR}/vqzbank_api/src)
    target_compile_options(zevo_bank_load_bench PRIVATE -fno-rtti)
endif()

# The monitoring step against the playback update of the same runtime.
if(EXISTS ${RUNTIME_BENCH}/zevo_monitoring_bench.cpp)
    zevo_add_bench(zevo_monitoring_bench
        SOURCES ${RUNTIME_BENCH}/zevo_monitoring_bench.cpp ${RUNTIME_TESTS}/sample_bank_support.cpp
            ${RUNTIME_TESTS}/manager_bank_support.cpp
        LIBS zevo_runtime zevo_vqzbank)
    target_include_directories(zevo_monitoring_bench PRIVATE ${RUNTIME_TESTS} ${PROJECT_SOURCE_DIR}/vqzbank_api/src)
    target_compile_options(zevo_monitoring_bench PRIVATE -fno-rtti)
endif()
