# Runtime model layer (zevo_runtime): model base and classes, observer lists and interfaces, repositories,
# factories, object lookup, handle base, path table and sound table. No exceptions, no RTTI.
file(GLOB ZEVO_RUNTIME_SOURCES CONFIGURE_DEPENDS ${RUNTIME_SRC}/*.cpp)

add_library(zevo_runtime STATIC ${ZEVO_RUNTIME_SOURCES})
zevo_engine_flags(zevo_runtime)
target_include_directories(zevo_runtime PUBLIC ${RUNTIME_SRC} ${CMAKE_CURRENT_SOURCE_DIR}/inc)
target_link_libraries(zevo_runtime PUBLIC zevo_lowlevel)

if(EXISTS ${RUNTIME_BENCH}/zevo_runtime_bench.cpp)
    zevo_add_bench(zevo_runtime_bench SOURCES ${RUNTIME_BENCH}/zevo_runtime_bench.cpp LIBS zevo_runtime)
    target_compile_options(zevo_runtime_bench PRIVATE -fno-rtti)
    # Its cost (about its seconds on two cores) starts it among the first tests where the build folder holds no
    # times of its own (a clean clone), instead of near the end, where it would run with the other cores idle.
    if(TEST zevo_runtime_bench_runs_to_the_end)
        set_tests_properties(zevo_runtime_bench_runs_to_the_end PROPERTIES COST 30)
    endif()
endif()
