# Bank file format: its sources and tests build with the runtime (models.cmake globs them). Here: the fuzz
# target over the bank loading road, built only with clang and -DZEVO_FUZZ=ON; run it by hand, e.g.
#   build-fuzz/sarnel_api/zevo_bank_fuzz -max_total_time=60 <corpus folder>
option(ZEVO_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(ZEVO_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(zevo_bank_fuzz ${RUNTIME_SRC}/../fuzz/zevo_bank_fuzz.cpp ${RUNTIME_TESTS}/bank_load_entry.cpp)
    zevo_engine_flags(zevo_bank_fuzz)
    target_include_directories(zevo_bank_fuzz PRIVATE ${RUNTIME_TESTS})
    target_compile_options(zevo_bank_fuzz PRIVATE -fno-rtti -fsanitize=fuzzer,address,undefined -fno-sanitize=vptr)
    target_link_options(zevo_bank_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(zevo_bank_fuzz PRIVATE zevo_runtime)
endif()
