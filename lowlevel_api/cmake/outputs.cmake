# Output framework and back-ends (sources of zevo_lowlevel): the output base with its mixer thread and mix step,
# the no-sound and WAV writer outputs, the platform's default-output choice and the audio-endpoint output over ALSA.
if(TARGET zevo_lowlevel)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)

    target_sources(zevo_lowlevel PRIVATE
        ${LOWLEVEL_SRC}/zevo_output_mix.cpp
        ${LOWLEVEL_SRC}/zevo_output_emulated.cpp
        ${LOWLEVEL_SRC}/zevo_output_ringbuffer.cpp
        ${LOWLEVEL_SRC}/zevo_output_record.cpp
        ${LOWLEVEL_SRC}/zevo_output_nosound.cpp
        ${LOWLEVEL_SRC}/zevo_output_nosound_nrt.cpp
        ${LOWLEVEL_SRC}/zevo_output_wavwriter.cpp
        ${LOWLEVEL_SRC}/zevo_output_wavwriter_nrt.cpp
        ${LOWLEVEL_PLATFORM_SRC}/zevo_os_audio_endpoint.cpp
        ${LOWLEVEL_PLATFORM_SRC}/zevo_os_output.cpp
        ${LOWLEVEL_PLATFORM_SRC}/zevo_output_wasapi.cpp
        ${LOWLEVEL_PLATFORM_SRC}/zevo_os_wave.cpp
        ${LOWLEVEL_PLATFORM_SRC}/zevo_output_winmm.cpp
        ${LOWLEVEL_PLATFORM_SRC}/zevo_os_asio.cpp
        ${LOWLEVEL_PLATFORM_SRC}/zevo_output_asio.cpp
        ${LOWLEVEL_PLATFORM_SRC}/zevo_output_dsound.cpp
        ${LOWLEVEL_PLATFORM_SRC}/zevo_output_atmos.cpp
    )
    target_include_directories(zevo_lowlevel PRIVATE ${LOWLEVEL_PLATFORM_SRC})
    target_link_libraries(zevo_lowlevel PUBLIC PkgConfig::ALSA)

    zevo_add_gtest(zevo_outputs_tests
        SOURCES
            ${LOWLEVEL_TESTS}/outputs/zevo_output_test_support.cpp
            ${LOWLEVEL_TESTS}/outputs/zevo_output_base_test.cpp
            ${LOWLEVEL_TESTS}/outputs/zevo_output_nosound_test.cpp
            ${LOWLEVEL_TESTS}/outputs/zevo_output_wavwriter_test.cpp
            ${LOWLEVEL_TESTS}/outputs/zevo_output_endpoint_test.cpp
            ${LOWLEVEL_TESTS}/outputs/zevo_output_signal_test.cpp
            ${LOWLEVEL_TESTS}/outputs/zevo_output_emulated_test.cpp
            ${LOWLEVEL_TESTS}/outputs/zevo_output_record_test.cpp
            ${LOWLEVEL_TESTS}/outputs/zevo_output_pump_test.cpp
            ${LOWLEVEL_TESTS}/outputs/zevo_output_winmm_test.cpp
            ${LOWLEVEL_TESTS}/outputs/zevo_output_asio_test.cpp
            ${LOWLEVEL_TESTS}/outputs/zevo_output_platform_test.cpp
            ${LOWLEVEL_TESTS}/zevo_test_support.cpp
        LIBS zevo_lowlevel)
    if(TARGET zevo_outputs_tests)
        # The tests derive from engine classes, which carry no type information.
        target_compile_options(zevo_outputs_tests PRIVATE -fno-rtti)
        target_include_directories(zevo_outputs_tests PRIVATE ${LOWLEVEL_TESTS} ${LOWLEVEL_PLATFORM_SRC})
    endif()
endif()
