# Channels and voices (sources of zevo_lowlevel): channel control base, voices, channel groups, real and
# emulated channels, the channel pool, and the fader and channel mix units.
if(TARGET zevo_lowlevel)
    target_sources(zevo_lowlevel PRIVATE
        ${LOWLEVEL_SRC}/zevo_channel_emulated.cpp
        ${LOWLEVEL_SRC}/zevo_channel_real.cpp
        ${LOWLEVEL_SRC}/zevo_channelcontroli.cpp
        ${LOWLEVEL_SRC}/zevo_channelgroupi.cpp
        ${LOWLEVEL_SRC}/zevo_channelpool.cpp
        ${LOWLEVEL_SRC}/zevo_dsp_channelmix.cpp
        ${LOWLEVEL_SRC}/zevo_dsp_fader.cpp
    )

    set(ZEVO_CHANNELS_TESTS ${LOWLEVEL_TESTS}/channels)
    set(_zevo_channels_test_sources "")
    foreach(_src channel_test_support.cpp fader_test.cpp channelmix_test.cpp channel_real_test.cpp
            channelcontrol_test.cpp channel_test.cpp channelgroup_test.cpp channel_mix_e2e_test.cpp
            channel_public_test.cpp channel_wav_e2e_test.cpp group_tree_render_test.cpp)
        if(EXISTS ${ZEVO_CHANNELS_TESTS}/${_src})
            list(APPEND _zevo_channels_test_sources ${ZEVO_CHANNELS_TESTS}/${_src})
        endif()
    endforeach()
    if(_zevo_channels_test_sources)
        zevo_add_gtest(zevo_channels_tests
            SOURCES ${_zevo_channels_test_sources} ${LOWLEVEL_TESTS}/zevo_test_support.cpp
            LIBS zevo_lowlevel)
    endif()
    # The tests derive from engine classes, which carry no type information.
    if(TARGET zevo_channels_tests)
        target_compile_options(zevo_channels_tests PRIVATE -fno-rtti)
        target_include_directories(zevo_channels_tests PRIVATE ${LOWLEVEL_TESTS} ${ZEVO_CHANNELS_TESTS})
    endif()

    if(EXISTS ${LOWLEVEL_BENCH}/channels/fader_bench.cpp)
        zevo_add_bench(zevo_channels_bench SOURCES ${LOWLEVEL_BENCH}/channels/fader_bench.cpp LIBS zevo_lowlevel)
    endif()
endif()
