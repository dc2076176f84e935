# Vector kernel tables (zevo_kernels): the processor-specific inner loops, chosen once at start-up.
# Depends on nothing else of the engine.

set(ZEVO_KERNELS_SSE3_SOURCES
    ${LOWLEVEL_SRC}/zevo_kernels_mix_sse3.cpp
    ${LOWLEVEL_SRC}/zevo_kernels_convert_sse3.cpp
    ${LOWLEVEL_SRC}/zevo_kernels_resample_sse3.cpp
    ${LOWLEVEL_SRC}/zevo_kernels_interleave_sse3.cpp
    ${LOWLEVEL_SRC}/zevo_kernels_interpolate_sse3.cpp
    ${LOWLEVEL_SRC}/zevo_kernels_effects_sse3.cpp
    ${LOWLEVEL_SRC}/zevo_kernels_analysis_sse3.cpp)
set(ZEVO_KERNELS_AVX_SOURCES
    ${LOWLEVEL_SRC}/zevo_kernels_mix_avx.cpp
    ${LOWLEVEL_SRC}/zevo_kernels_convert_avx.cpp
    ${LOWLEVEL_SRC}/zevo_kernels_interpolate_avx.cpp
    ${LOWLEVEL_SRC}/zevo_kernels_resample_avx.cpp)

add_library(zevo_kernels STATIC
    ${LOWLEVEL_SRC}/zevo_kernels.h
    ${LOWLEVEL_SRC}/zevo_kernels_internal.h
    ${LOWLEVEL_SRC}/zevo_kernels.cpp
    ${LOWLEVEL_SRC}/zevo_kernels_mix_scalar.cpp
    ${LOWLEVEL_SRC}/zevo_kernels_convert_scalar.cpp
    ${LOWLEVEL_SRC}/zevo_kernels_resample_scalar.cpp
    ${LOWLEVEL_SRC}/zevo_kernels_interleave_scalar.cpp
    ${LOWLEVEL_SRC}/zevo_kernels_interpolate_scalar.cpp
    ${LOWLEVEL_SRC}/zevo_kernels_interpolate_math.h
    ${LOWLEVEL_SRC}/zevo_kernels_interpolate_lanes.h
    ${LOWLEVEL_SRC}/zevo_kernels_effects_scalar.cpp
    ${LOWLEVEL_SRC}/zevo_kernels_effects_math.h
    ${LOWLEVEL_SRC}/zevo_kernels_analysis_scalar.cpp
    ${ZEVO_KERNELS_SSE3_SOURCES}
    ${ZEVO_KERNELS_AVX_SOURCES})
# Only these sources may use the wider instruction sets; they run only when the processor has them.
set_source_files_properties(${ZEVO_KERNELS_SSE3_SOURCES} PROPERTIES COMPILE_OPTIONS "-msse3")
set_source_files_properties(${ZEVO_KERNELS_AVX_SOURCES} PROPERTIES COMPILE_OPTIONS "-mavx")
# The interpolation loops stage their lanes in small arrays, which only full unrolling keeps in registers.
set_source_files_properties(${LOWLEVEL_SRC}/zevo_kernels_interpolate_avx.cpp ${LOWLEVEL_SRC}/zevo_kernels_resample_avx.cpp
                            PROPERTIES COMPILE_OPTIONS "-mavx;-O3")
set_source_files_properties(${LOWLEVEL_SRC}/zevo_kernels_interpolate_sse3.cpp
                            ${LOWLEVEL_SRC}/zevo_kernels_resample_sse3.cpp PROPERTIES COMPILE_OPTIONS "-msse3;-O3")
target_include_directories(zevo_kernels PUBLIC ${LOWLEVEL_SRC})
zevo_engine_flags(zevo_kernels)

zevo_add_gtest(zevo_kernels_tests
    SOURCES
        ${LOWLEVEL_TESTS}/kernels/kernel_test_support.h
        ${LOWLEVEL_TESTS}/kernels/kernel_dispatch_test.cpp
        ${LOWLEVEL_TESTS}/kernels/kernel_mix_test.cpp
        ${LOWLEVEL_TESTS}/kernels/kernel_convert_test.cpp
        ${LOWLEVEL_TESTS}/kernels/kernel_resample_test.cpp
        ${LOWLEVEL_TESTS}/kernels/kernel_interpolate_test.cpp
        ${LOWLEVEL_TESTS}/kernels/kernel_interleave_test.cpp
        ${LOWLEVEL_TESTS}/kernels/kernel_effects_test.cpp
        ${LOWLEVEL_TESTS}/kernels/kernel_analysis_test.cpp
    LIBS zevo_kernels)

zevo_add_bench(zevo_kernels_bench
    SOURCES ${LOWLEVEL_BENCH}/kernels/kernel_mix_bench.cpp ${LOWLEVEL_BENCH}/kernels/kernel_effects_bench.cpp
    LIBS zevo_kernels)
