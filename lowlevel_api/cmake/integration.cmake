# End-to-end tests of the engine through its public entries.
if(TARGET zevo_lowlevel)
    zevo_add_gtest(zevo_integration_tests
        SOURCES
            ${LOWLEVEL_TESTS}/integration/engine_playback_test.cpp
            ${LOWLEVEL_TESTS}/integration/engine_codecpool_test.cpp
            ${LOWLEVEL_TESTS}/integration/engine_malformed_wav_test.cpp
            ${LOWLEVEL_TESTS}/integration/engine_group_mute_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_test_support.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_mpeg_test_support.cpp
            ${LOWLEVEL_TESTS}/zevo_test_support.cpp
        LIBS zevo_lowlevel PkgConfig::ZEVO_MPG123_TEST)
    if(TARGET zevo_integration_tests)
        target_compile_options(zevo_integration_tests PRIVATE -fno-rtti)
        target_include_directories(zevo_integration_tests PRIVATE ${LOWLEVEL_TESTS} ${LOWLEVEL_TESTS}/codecs)
        if(ZEVO_SANITIZE)
            target_compile_options(zevo_integration_tests PRIVATE -fno-sanitize=vptr)
        endif()
    endif()
endif()
