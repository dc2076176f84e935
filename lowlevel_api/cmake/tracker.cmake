# Tracker songs (sources of zevo_lowlevel): the shared song player and the MOD, S3M, XM and IT codecs.
if(TARGET zevo_lowlevel)
    target_sources(zevo_lowlevel PRIVATE
        ${LOWLEVEL_SRC}/zevo_music.cpp
        ${LOWLEVEL_SRC}/zevo_sound_music.cpp
        ${LOWLEVEL_SRC}/zevo_codec_mod.cpp
        ${LOWLEVEL_SRC}/zevo_codec_s3m.cpp
        ${LOWLEVEL_SRC}/zevo_codec_xm.cpp
        ${LOWLEVEL_SRC}/zevo_codec_it.cpp
    )

    zevo_add_gtest(zevo_tracker_tests
        SOURCES
            ${LOWLEVEL_TESTS}/tracker/tracker_song_writer.cpp
            ${LOWLEVEL_TESTS}/tracker/tracker_test_support.cpp
            ${LOWLEVEL_TESTS}/tracker/tracker_player_test.cpp
            ${LOWLEVEL_TESTS}/tracker/tracker_length_units_test.cpp
            ${LOWLEVEL_TESTS}/tracker/tracker_mod_test.cpp
            ${LOWLEVEL_TESTS}/tracker/tracker_s3m_test.cpp
            ${LOWLEVEL_TESTS}/tracker/tracker_xm_test.cpp
            ${LOWLEVEL_TESTS}/tracker/tracker_it_sample_test.cpp
            ${LOWLEVEL_TESTS}/tracker/tracker_it_test.cpp
            ${LOWLEVEL_TESTS}/tracker/tracker_output_test.cpp
            ${LOWLEVEL_TESTS}/zevo_test_support.cpp
        LIBS zevo_lowlevel)
    if(TARGET zevo_tracker_tests)
        # The Ogg sample case encodes through the Vorbis reference of the codec tests (same test executable).
        target_include_directories(zevo_tracker_tests PRIVATE ${LOWLEVEL_TESTS} ${LOWLEVEL_TESTS}/tracker
            ${LOWLEVEL_TESTS}/codecs)
    endif()
    if(COMMAND zevo_add_bench)
        zevo_add_bench(zevo_tracker_bench SOURCES ${LOWLEVEL_BENCH}/tracker/tracker_bench.cpp
            ${LOWLEVEL_TESTS}/tracker/tracker_song_writer.cpp LIBS zevo_lowlevel)
        if(TARGET zevo_tracker_bench)
            target_compile_options(zevo_tracker_bench PRIVATE -fno-rtti)
            target_include_directories(zevo_tracker_bench PRIVATE ${LOWLEVEL_TESTS}/tracker)
        endif()
    endif()
endif()
