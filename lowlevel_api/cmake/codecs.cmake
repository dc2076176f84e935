# Codecs and downmixers (sources of zevo_lowlevel): codec framework, RIFF reader, WAV codec and header writer,
# matrix-surround encoder layer.
if(TARGET zevo_lowlevel)
    target_sources(zevo_lowlevel PRIVATE
        ${LOWLEVEL_SRC}/zevo_codec.cpp
        ${LOWLEVEL_SRC}/zevo_codec_aiff.cpp
        ${LOWLEVEL_SRC}/zevo_codec_asf.cpp
        ${LOWLEVEL_SRC}/zevo_codec_dls.cpp
        ${LOWLEVEL_SRC}/zevo_codec_midi.cpp
        ${LOWLEVEL_SRC}/zevo_codec_midi_voice.cpp
        ${LOWLEVEL_SRC}/zevo_codec_flac.cpp
        ${LOWLEVEL_SRC}/zevo_codec_mpeg.cpp
        ${LOWLEVEL_SRC}/zevo_codec_oggvorbis.cpp
        ${LOWLEVEL_SRC}/zevo_mpeg_decoder.cpp
        ${LOWLEVEL_SRC}/zevo_mpeg_layer2.cpp
        ${LOWLEVEL_SRC}/zevo_mpeg_layer3.cpp
        ${LOWLEVEL_SRC}/zevo_mpeg_synthesis.cpp
        ${LOWLEVEL_SRC}/zevo_mpeg_tables.cpp
        ${LOWLEVEL_SRC}/zevo_mpeg_tables_data.cpp
        ${LOWLEVEL_SRC}/zevo_codec_playlist.cpp
        ${LOWLEVEL_SRC}/zevo_codec_raw.cpp
        ${LOWLEVEL_SRC}/zevo_codec_tag.cpp
        ${LOWLEVEL_SRC}/zevo_codec_user.cpp
        ${LOWLEVEL_SRC}/zevo_codec_vqz5.cpp
        ${LOWLEVEL_SRC}/zevo_codec_vqz5_vorbis.cpp
        ${LOWLEVEL_SRC}/zevo_codec_vqz5_mpeg.cpp
        ${LOWLEVEL_SRC}/zevo_codec_wav.cpp
        ${LOWLEVEL_SRC}/zevo_codec_wav_adpcm.cpp
        ${LOWLEVEL_SRC}/zevo_codec_wav_header.cpp
        ${LOWLEVEL_SRC}/zevo_codec_wav_riff.cpp
        ${LOWLEVEL_SRC}/zevo_codec_zadpcm.cpp
        ${LOWLEVEL_SRC}/zevo_zadpcm.cpp
        ${LOWLEVEL_SRC}/zevo_crc32.cpp
        ${LOWLEVEL_SRC}/zevo_codec_vorbis.cpp
        ${LOWLEVEL_SRC}/zevo_codec_vorbis_cache.cpp
        ${LOWLEVEL_SRC}/zevo_vorbis_codebook.cpp
        ${LOWLEVEL_SRC}/zevo_vorbis_decoder.cpp
        ${LOWLEVEL_SRC}/zevo_vorbis_mdct.cpp
        ${LOWLEVEL_SRC}/zevo_vorbis_setup.cpp
        ${LOWLEVEL_SRC}/zevo_vorbis_setups.cpp
        ${LOWLEVEL_SRC}/zevo_vorbis_stream.cpp
        ${CMAKE_CURRENT_BINARY_DIR}/zevo_vorbis_setups_data.cpp
        ${LOWLEVEL_SRC}/zevo_matrixsurround.cpp
    )
    # The MPEG decoder's inner loops (filterbanks, requantisation) want the vectoriser.
    set_source_files_properties(${LOWLEVEL_SRC}/zevo_mpeg_layer2.cpp ${LOWLEVEL_SRC}/zevo_mpeg_layer3.cpp
        ${LOWLEVEL_SRC}/zevo_mpeg_synthesis.cpp PROPERTIES COMPILE_OPTIONS "-O3")
    # FLAC files are decoded by libFLAC.
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(ZEVO_FLAC REQUIRED IMPORTED_TARGET flac)
    target_link_libraries(zevo_lowlevel PRIVATE PkgConfig::ZEVO_FLAC)
    # Ogg Vorbis files: pages through libogg, packets through libvorbis's synthesis layer.
    pkg_check_modules(ZEVO_OGGVORBIS REQUIRED IMPORTED_TARGET vorbis ogg)
    target_link_libraries(zevo_lowlevel PRIVATE PkgConfig::ZEVO_OGGVORBIS)

    # libvorbisfile is the tests' reference decoder only; the engine never links it.
    find_library(ZEVO_VORBISFILE_LIB vorbisfile REQUIRED)
    find_library(ZEVO_VORBISENC_TEST_LIB vorbisenc REQUIRED)
    find_library(ZEVO_VORBIS_TEST_LIB vorbis REQUIRED)
    find_library(ZEVO_OGG_TEST_LIB ogg REQUIRED)
    set(ZEVO_VORBISFILE_TEST_LIBS ${ZEVO_VORBISFILE_LIB} ${ZEVO_VORBISENC_TEST_LIB} ${ZEVO_VORBIS_TEST_LIB}
        ${ZEVO_OGG_TEST_LIB})
    # libmpg123 is the MPEG tests' reference decoder only; the engine decodes MPEG itself.
    pkg_check_modules(ZEVO_MPG123_TEST REQUIRED IMPORTED_TARGET libmpg123)
    # The Vorbis setup table: a checked-in, append-only file made by vqzbank_api/tools/make_vorbis_setups.
    add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/zevo_vorbis_setups_data.cpp
        COMMAND ${CMAKE_COMMAND} -DIN=${LOWLEVEL_SRC}/zevo_vorbis_setups.bin
            -DOUT=${CMAKE_CURRENT_BINARY_DIR}/zevo_vorbis_setups_data.cpp -DNAME=kZevoVorbisSetupBlob
            -P ${CMAKE_CURRENT_LIST_DIR}/embed_blob.cmake
        DEPENDS ${LOWLEVEL_SRC}/zevo_vorbis_setups.bin ${CMAKE_CURRENT_LIST_DIR}/embed_blob.cmake)

    zevo_add_gtest(zevo_codecs_tests
        SOURCES
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_test_support.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_raw_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_aiff_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_dls_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_midi_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_asf_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_flac_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_mpeg_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_oggvorbis_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_files.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_stream_read_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_netstream_server_test.cpp
            ${LOWLEVEL_TESTS}/net/http_test_server.cpp
            ${LOWLEVEL_TESTS}/tracker/tracker_song_writer.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_mpeg_decoder_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_mpeg_scalar_reference.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_mpeg_test_support.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_tag_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_playlist_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_vqz5_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_vqz5_mpeg_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_wav_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_zadpcm_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_zadpcm_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_wav_bad_input_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_wav_adpcm_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_wav_header_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_downmix_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_vorbis_decoder_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_vorbis_reference.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_vorbis_setup_test.cpp
            ${LOWLEVEL_TESTS}/zevo_test_support.cpp
        LIBS zevo_lowlevel ${ZEVO_VORBISFILE_TEST_LIBS} PkgConfig::ZEVO_MPG123_TEST)
    zevo_add_bench(zevo_codecs_bench SOURCES ${LOWLEVEL_BENCH}/codecs/mpeg_decode_bench.cpp
        ${LOWLEVEL_TESTS}/codecs/zevo_mpeg_test_support.cpp LIBS zevo_lowlevel PkgConfig::ZEVO_MPG123_TEST)
    # The Ogg Vorbis and FLAC codecs beside libvorbisfile and libFLAC alone (benchmark-only links).
    zevo_add_bench(zevo_file_codecs_bench SOURCES ${LOWLEVEL_BENCH}/codecs/file_codecs_bench.cpp
        LIBS zevo_lowlevel PkgConfig::ZEVO_FLAC ${ZEVO_VORBISFILE_TEST_LIBS})
    zevo_add_bench(zevo_midi_bench SOURCES ${LOWLEVEL_BENCH}/codecs/midi_voices_bench.cpp
        ${LOWLEVEL_TESTS}/codecs/zevo_codec_test_support.cpp LIBS zevo_lowlevel GTest::gtest)
    if(TARGET zevo_midi_bench)
        target_include_directories(zevo_midi_bench PRIVATE ${LOWLEVEL_TESTS} ${LOWLEVEL_TESTS}/codecs)
        target_compile_options(zevo_midi_bench PRIVATE -fno-rtti)
    endif()
    if(TARGET zevo_codecs_bench)
        target_include_directories(zevo_codecs_bench PRIVATE ${LOWLEVEL_TESTS}/codecs)
    endif()
    # Engine classes carry no type information; tests that use them must not ask for it.
    if(TARGET zevo_codecs_tests)
        target_compile_options(zevo_codecs_tests PRIVATE -fno-rtti)
        target_include_directories(zevo_codecs_tests PRIVATE ${LOWLEVEL_TESTS} ${LOWLEVEL_TESTS}/codecs)
    endif()
endif()
