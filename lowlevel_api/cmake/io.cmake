# Engine I/O (sources of zevo_lowlevel): file layer, codec scan and sound creation, output and driver
# management, per-frame update and channels.
if(TARGET zevo_lowlevel)
    target_sources(zevo_lowlevel PRIVATE
        ${LOWLEVEL_SRC}/zevo_file.cpp
        ${LOWLEVEL_SRC}/zevo_codec_scan.cpp
        ${LOWLEVEL_SRC}/zevo_sound.cpp
        ${LOWLEVEL_SRC}/zevo_sound_create.cpp
        ${LOWLEVEL_SRC}/zevo_sound_data.cpp
        ${LOWLEVEL_SRC}/zevo_output_manager.cpp
        ${LOWLEVEL_SRC}/zevo_systemi_update.cpp
        ${LOWLEVEL_SRC}/zevo_sound_api.cpp
        ${LOWLEVEL_SRC}/zevo_sound_props.cpp
        ${LOWLEVEL_SRC}/zevo_sound_sync.cpp
        ${LOWLEVEL_SRC}/zevo_sound_subsound.cpp
        ${LOWLEVEL_SRC}/zevo_sound_name.cpp
        ${LOWLEVEL_SRC}/zevo_metadata.cpp
        ${LOWLEVEL_SRC}/zevo_async.cpp
    )

    zevo_add_gtest(zevo_io_tests
        SOURCES
            ${LOWLEVEL_TESTS}/io/zevo_file_test.cpp
            ${LOWLEVEL_TESTS}/io/zevo_sound_create_test.cpp
            ${LOWLEVEL_TESTS}/io/zevo_sound_create_damaged_test.cpp
            ${LOWLEVEL_TESTS}/io/zevo_update_test.cpp
            ${LOWLEVEL_TESTS}/io/zevo_sound_api_test.cpp
            ${LOWLEVEL_TESTS}/io/zevo_sound_object_test.cpp
            ${LOWLEVEL_TESTS}/io/zevo_sound_sync_test.cpp
            ${LOWLEVEL_TESTS}/io/zevo_metadata_test.cpp
            ${LOWLEVEL_TESTS}/io/zevo_async_test.cpp
            ${LOWLEVEL_TESTS}/io/zevo_game_file_system_test.cpp
            ${LOWLEVEL_TESTS}/io/zevo_game_file_system_loop_test.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_files.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_mpeg_test_support.cpp
            ${LOWLEVEL_TESTS}/codecs/zevo_codec_test_support.cpp
            ${LOWLEVEL_TESTS}/zevo_test_support.cpp
        LIBS zevo_lowlevel)
    # The tests derive from engine classes, which carry no type information.
    if(TARGET zevo_io_tests)
        target_compile_options(zevo_io_tests PRIVATE -fno-rtti)
        target_include_directories(zevo_io_tests PRIVATE ${LOWLEVEL_TESTS} ${LOWLEVEL_TESTS}/codecs)
    endif()
    # The damaged files that fuzzing found are kept beside the fuzz entries.
    zevo_test_paths(zevo_io_tests FUZZ_REGRESSIONS ${CMAKE_SOURCE_DIR}/fuzz/regressions)
endif()

if(TARGET zevo_lowlevel AND EXISTS ${LOWLEVEL_BENCH}/io/sound_open_bench.cpp)
    zevo_add_bench(zevo_io_bench SOURCES ${LOWLEVEL_BENCH}/io/sound_open_bench.cpp
                   ${LOWLEVEL_BENCH}/io/stream_read_bench.cpp ${LOWLEVEL_BENCH}/io/netstream_bench.cpp
                   ${LOWLEVEL_BENCH}/io/netstream_fetch_bench.cpp
                   ${LOWLEVEL_BENCH}/io/stream_release_bench.cpp
                   ${LOWLEVEL_TESTS}/net/http_test_server.cpp LIBS zevo_lowlevel)
    if(TARGET zevo_io_bench)
        target_include_directories(zevo_io_bench PRIVATE ${LOWLEVEL_TESTS})
    endif()
endif()
