# Library sources and their tests.
file(GLOB ZEVO_VQZBANK_SOURCES CONFIGURE_DEPENDS ${VQZBANK_SRC}/*.cpp)

add_library(zevo_vqzbank STATIC ${ZEVO_VQZBANK_SOURCES})
target_include_directories(zevo_vqzbank PUBLIC ${VQZBANK_INC} PRIVATE ${VQZBANK_SRC})
target_link_libraries(zevo_vqzbank PUBLIC zevo_lowlevel Threads::Threads)

file(GLOB_RECURSE ZEVO_VQZBANK_TEST_SOURCES CONFIGURE_DEPENDS ${VQZBANK_TESTS}/*.cpp)
list(FILTER ZEVO_VQZBANK_TEST_SOURCES EXCLUDE REGEX "/fake_(libraries|kits)/")
if(ZEVO_VQZBANK_TEST_SOURCES)
    zevo_add_gtest(zevo_vqzbank_tests
        SOURCES ${ZEVO_VQZBANK_TEST_SOURCES}
            ${PROJECT_SOURCE_DIR}/lowlevel_api/tests/codecs/zevo_codec_test_support.cpp
            ${PROJECT_SOURCE_DIR}/lowlevel_api/tests/zevo_test_support.cpp
        LIBS zevo_vqzbank)
    target_include_directories(zevo_vqzbank_tests PRIVATE ${VQZBANK_SRC} ${VQZBANK_TESTS}
        ${PROJECT_SOURCE_DIR}/lowlevel_api/tests ${PROJECT_SOURCE_DIR}/lowlevel_api/tests/codecs)
    target_include_directories(zevo_vqzbank_tests PRIVATE ${PROJECT_SOURCE_DIR}/lowlevel_api/src)
    # The Vorbis tests build through the real encoder library and check it against libvorbisenc.
    target_link_libraries(zevo_vqzbank_tests PRIVATE vorbisenc vorbis ogg)
    add_dependencies(zevo_vqzbank_tests vqzvorbis64)
    # Engine test helpers use engine classes, which carry no type information.
    target_compile_options(zevo_vqzbank_tests PRIVATE -fno-rtti)
    if(ZEVO_SANITIZE)
        target_compile_options(zevo_vqzbank_tests PRIVATE -fno-sanitize=vptr)
    endif()
endif()

# Encoder libraries that are there but unusable: a test executable in a folder of its own, where the library
# search looks first, beside a Vorbis encoder library lacking a function and an AT9 "library" that is text.
if(ZEVO_BUILD_TESTS)
    set(_fake_libraries ${CMAKE_BINARY_DIR}/tests/vqzbank_fake_libraries)
    add_library(zevo_vqzbank_fake_vorbis MODULE ${VQZBANK_TESTS}/fake_libraries/fake_vorbis_encoder.c)
    set_target_properties(zevo_vqzbank_fake_vorbis PROPERTIES PREFIX "lib" OUTPUT_NAME vqzvorbis64
        C_VISIBILITY_PRESET default
        LIBRARY_OUTPUT_DIRECTORY ${_fake_libraries})
    file(WRITE ${_fake_libraries}/libatrac9.so "This is not a shared library.\n")
    zevo_add_gtest(zevo_vqzbank_library_tests GROUP zevo_vqzbank_library_tests
        SOURCES ${VQZBANK_TESTS}/fake_libraries/bank_encoder_library_test.cpp
            ${PROJECT_SOURCE_DIR}/lowlevel_api/tests/codecs/zevo_codec_test_support.cpp
            ${PROJECT_SOURCE_DIR}/lowlevel_api/tests/zevo_test_support.cpp
        LIBS zevo_vqzbank)
    set_target_properties(zevo_vqzbank_library_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${_fake_libraries})
    target_include_directories(zevo_vqzbank_library_tests PRIVATE ${PROJECT_SOURCE_DIR}/lowlevel_api/tests
        ${PROJECT_SOURCE_DIR}/lowlevel_api/tests/codecs)
    target_compile_options(zevo_vqzbank_library_tests PRIVATE -fno-rtti)
    if(ZEVO_SANITIZE)
        target_compile_options(zevo_vqzbank_library_tests PRIVATE -fno-sanitize=vptr)
    endif()
    add_dependencies(zevo_vqzbank_library_tests zevo_vqzbank_fake_vorbis)
endif()

# Outside kits that work: stand-in XMA and AT9 libraries that log their calls, beside a test executable of
# their own.
if(ZEVO_BUILD_TESTS)
    set(_fake_kits ${CMAKE_BINARY_DIR}/tests/vqzbank_fake_kits)
    add_library(zevo_vqzbank_fake_dravik MODULE ${VQZBANK_TESTS}/fake_kits/fake_dravik.c)
    add_library(zevo_vqzbank_fake_atrac9 MODULE ${VQZBANK_TESTS}/fake_kits/fake_atrac9.c)
    set_target_properties(zevo_vqzbank_fake_dravik PROPERTIES PREFIX "lib" OUTPUT_NAME dravik
        C_VISIBILITY_PRESET default LIBRARY_OUTPUT_DIRECTORY ${_fake_kits})
    set_target_properties(zevo_vqzbank_fake_atrac9 PROPERTIES PREFIX "lib" OUTPUT_NAME atrac9
        C_VISIBILITY_PRESET default LIBRARY_OUTPUT_DIRECTORY ${_fake_kits})
    zevo_add_gtest(zevo_vqzbank_kit_tests GROUP zevo_vqzbank_kit_tests
        SOURCES ${VQZBANK_TESTS}/fake_kits/bank_encoder_kits_test.cpp
            ${PROJECT_SOURCE_DIR}/lowlevel_api/tests/codecs/zevo_codec_test_support.cpp
            ${PROJECT_SOURCE_DIR}/lowlevel_api/tests/zevo_test_support.cpp
        LIBS zevo_vqzbank)
    set_target_properties(zevo_vqzbank_kit_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${_fake_kits})
    target_include_directories(zevo_vqzbank_kit_tests PRIVATE ${VQZBANK_TESTS} ${PROJECT_SOURCE_DIR}/lowlevel_api/src
        ${PROJECT_SOURCE_DIR}/lowlevel_api/tests ${PROJECT_SOURCE_DIR}/lowlevel_api/tests/codecs)
    target_compile_options(zevo_vqzbank_kit_tests PRIVATE -fno-rtti)
    if(ZEVO_SANITIZE)
        target_compile_options(zevo_vqzbank_kit_tests PRIVATE -fno-sanitize=vptr)
    endif()
    add_dependencies(zevo_vqzbank_kit_tests zevo_vqzbank_fake_dravik zevo_vqzbank_fake_atrac9)
    add_dependencies(zevo_vqzbank_tests dravik)
endif()

if(EXISTS ${VQZBANK_BENCH}/bank_zadpcm_bench.cpp)
    zevo_add_bench(zevo_vqzbank_bench SOURCES ${VQZBANK_BENCH}/bank_zadpcm_bench.cpp
        ${VQZBANK_BENCH}/bank_build_bench.cpp ${VQZBANK_BENCH}/bank_vorbis_bench.cpp
        ${PROJECT_SOURCE_DIR}/lowlevel_api/tests/codecs/zevo_vorbis_reference.cpp LIBS zevo_vqzbank)
    target_include_directories(zevo_vqzbank_bench PRIVATE ${VQZBANK_SRC} ${PROJECT_SOURCE_DIR}/lowlevel_api/src
        ${PROJECT_SOURCE_DIR}/lowlevel_api/tests/codecs)
    # libvorbisfile is the decode benchmark's reference only.
    target_link_libraries(zevo_vqzbank_bench PRIVATE vorbisfile vorbisenc vorbis ogg)
    if(TARGET zevo_vqzbank_bench)
        add_dependencies(zevo_vqzbank_bench vqzvorbis64)
    endif()
endif()

# The generator of the engine's Vorbis setup table (run by hand when the encoder's library changes; the table it
# writes is checked in and append-only).
add_executable(make_vorbis_setups EXCLUDE_FROM_ALL ${CMAKE_CURRENT_SOURCE_DIR}/tools/make_vorbis_setups.cpp
    ${PROJECT_SOURCE_DIR}/lowlevel_api/src/zevo_crc32.cpp)
target_include_directories(make_vorbis_setups PRIVATE ${PROJECT_SOURCE_DIR}/lowlevel_api/src)
target_link_libraries(make_vorbis_setups PRIVATE vorbisenc vorbis ogg)
