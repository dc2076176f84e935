# Codecs and downmixers (sources of zevo_lowlevel): codec framework, RIFF reader, WAV codec and header writer,
# matrix-surround encoder layer.
if(TARGET zevo_lowlevel)
    target_sources(zevo_lowlevel PRIVATE
        ${LOWLEVEL_SRC}/zevo_codec.cpp
        ${LOWLEVEL_SRC}/zevo_codec_aiff.cpp
        ${LOWLEVEL_SRC}/zevo_codec_flac.cpp
        ${LOWLEVEL_SRC}/zevo_codec_playlist.cpp
        ${LOWLEVEL_SRC}/zevo_codec_raw.cpp
        ${LOWLEVEL_SRC}/zevo_codec_tag.cpp
        ${LOWLEVEL_SRC}/zevo_codec_user.cpp
        ${LOWLEVEL_SRC}/zevo_codec_vqz5.cpp
        ${LOWLEVEL_SRC}/zevo_codec_wav.cpp
        ${LOWLEVEL_SRC}/zevo_codec_wav_adpcm.cpp
        ${LOWLEVEL_SRC}/zevo_codec_wav_header.cpp
        ${LOWLEVEL_SRC}/zevo_codec_wav_riff.cpp
        ${LOWLEVEL_SRC}/zevo_codec_zadpcm.cpp
        ${LOWLEVEL_SRC}/zevo_zadpcm.cpp
        ${LOWLEVEL_SRC}/zevo_matrixsurround.cpp
    )
    # FLAC files are decoded by libFLAC.
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(ZEVO_FLAC REQUIRED IMPORTED_TARGET flac)
    target_link_libraries(zevo_lowlevel PRIVATE PkgConfig::ZEVO_FLAC)

    zevo_add_gtest(zevo_codecs_tests
        SOURCES
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_test_support.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_raw_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_aiff_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_flac_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_tag_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_playlist_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_vqz5_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_wav_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_zadpcm_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_zadpcm_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_wav_bad_input_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_wav_adpcm_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_wav_header_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_downmix_test.cpp
            ${LOWLEVEL_TESTS}/zevo_test_support.cpp
        LIBS zevo_lowlevel)
    # Engine classes carry no type information; tests that use them must not ask for it.
    if(TARGET zevo_codecs_tests)
        target_compile_options(zevo_codecs_tests PRIVATE -fno-rtti)
        target_include_directories(zevo_codecs_tests PRIVATE ${LOWLEVEL_TESTS} ${LOWLEVEL_TESTS}/codecs)
    endif()
endif()
