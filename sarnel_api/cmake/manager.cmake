# The runtime manager: lifecycle, the services it starts, creation family and tool operations (zevo_runtime).
file(GLOB ZEVO_MANAGER_SOURCES CONFIGURE_DEPENDS ${RUNTIME_SRC}/manager/*.cpp)
target_sources(zevo_runtime PRIVATE ${ZEVO_MANAGER_SOURCES})
target_include_directories(zevo_runtime PUBLIC ${RUNTIME_SRC}/manager)

if(EXISTS ${RUNTIME_BENCH}/zevo_manager_bench.cpp)
    zevo_add_bench(zevo_manager_bench SOURCES ${RUNTIME_BENCH}/zevo_manager_bench.cpp LIBS zevo_runtime)
    target_compile_options(zevo_manager_bench PRIVATE -fno-rtti)
endif()
if(EXISTS ${RUNTIME_BENCH}/zevo_bankwrite_bench.cpp)
    zevo_add_bench(zevo_bankwrite_bench SOURCES ${RUNTIME_BENCH}/zevo_bankwrite_bench.cpp LIBS zevo_runtime)
    target_compile_options(zevo_bankwrite_bench PRIVATE -fno-rtti)
endif()
