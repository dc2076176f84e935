# Library sources and their tests.
file(GLOB ZEVO_VQZBANK_SOURCES CONFIGURE_DEPENDS ${VQZBANK_SRC}/*.cpp)

add_library(zevo_vqzbank STATIC ${ZEVO_VQZBANK_SOURCES})
target_include_directories(zevo_vqzbank PUBLIC ${VQZBANK_INC} PRIVATE ${VQZBANK_SRC})
target_link_libraries(zevo_vqzbank PUBLIC zevo_lowlevel Threads::Threads)

file(GLOB_RECURSE ZEVO_VQZBANK_TEST_SOURCES CONFIGURE_DEPENDS ${VQZBANK_TESTS}/*.cpp)
if(ZEVO_VQZBANK_TEST_SOURCES)
    zevo_add_gtest(zevo_vqzbank_tests
        SOURCES ${ZEVO_VQZBANK_TEST_SOURCES}
            ${PROJECT_SOURCE_DIR}/lowlevel_api/tests/codecs/zevo_codec_test_support.cpp
            ${PROJECT_SOURCE_DIR}/lowlevel_api/tests/zevo_test_support.cpp
        LIBS zevo_vqzbank)
    target_include_directories(zevo_vqzbank_tests PRIVATE ${VQZBANK_SRC} ${VQZBANK_TESTS}
        ${PROJECT_SOURCE_DIR}/lowlevel_api/tests ${PROJECT_SOURCE_DIR}/lowlevel_api/tests/codecs)
    # Engine test helpers use engine classes, which carry no type information.
    target_compile_options(zevo_vqzbank_tests PRIVATE -fno-rtti)
    if(ZEVO_SANITIZE)
        target_compile_options(zevo_vqzbank_tests PRIVATE -fno-sanitize=vptr)
    endif()
endif()

if(EXISTS ${VQZBANK_BENCH}/bank_zadpcm_bench.cpp)
    zevo_add_bench(zevo_vqzbank_bench SOURCES ${VQZBANK_BENCH}/bank_zadpcm_bench.cpp LIBS zevo_vqzbank)
    target_include_directories(zevo_vqzbank_bench PRIVATE ${VQZBANK_SRC})
endif()
