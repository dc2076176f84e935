# Built-in effect units (sources of zevo_lowlevel and their tests).
if(TARGET zevo_lowlevel)
    set(_zevo_effects_sources "")
    foreach(_src zevo_dsp_filter_simple.cpp zevo_dsp_lowpass_simple.cpp zevo_dsp_highpass_simple.cpp
             zevo_dsp_distortion.cpp zevo_dsp_biquad.cpp zevo_dsp_convolution_service.cpp
             zevo_dsp_effect_params.cpp zevo_dsp_echo.cpp zevo_dsp_delay.cpp
             zevo_dsp_compressor.cpp zevo_dsp_envelopefollower.cpp zevo_base64.cpp
             zevo_dsp_limiter.cpp zevo_dsp_oscillator.cpp zevo_dsp_tremolo.cpp zevo_dsp_chorus.cpp
             zevo_dsp_modline.cpp zevo_dsp_flange.cpp zevo_dsp_itecho.cpp zevo_dsp_fft.cpp
             zevo_dsp_sfxreverb.cpp external/dsps/sfx/foreverb/aSfxDsp.cpp
             zevo_dsp_lowpass2.cpp zevo_dsp_lowpass.cpp zevo_dsp_highpass.cpp
             zevo_dsp_parameq.cpp zevo_dsp_normalize.cpp zevo_dsp_multiband_eq.cpp
             zevo_dsp_three_eq.cpp zevo_dsp_convolution_delayline.cpp zevo_dsp_convolutionreverb.cpp
             zevo_dsp_kweighting.cpp zevo_dsp_loudness_stats.cpp zevo_dsp_loudness_meter.cpp
             zevo_dsp_pitchshift.cpp)
        if(EXISTS ${LOWLEVEL_SRC}/${_src})
            list(APPEND _zevo_effects_sources ${LOWLEVEL_SRC}/${_src})
        endif()
    endforeach()
    target_sources(zevo_lowlevel PRIVATE ${_zevo_effects_sources})

    set(ZEVO_EFFECTS_TESTS ${LOWLEVEL_TESTS}/effects)
    file(GLOB _zevo_effects_test_sources CONFIGURE_DEPENDS ${ZEVO_EFFECTS_TESTS}/*.cpp)
    if(_zevo_effects_test_sources)
        zevo_add_gtest(zevo_effects_tests
            SOURCES ${_zevo_effects_test_sources} ${LOWLEVEL_TESTS}/zevo_test_support.cpp
            LIBS zevo_lowlevel)
        # The tests use engine classes, which carry no type information.
        target_compile_options(zevo_effects_tests PRIVATE -fno-rtti)
        if(ZEVO_SANITIZE)
            target_compile_options(zevo_effects_tests PRIVATE -fno-sanitize=vptr)
        endif()
        target_include_directories(zevo_effects_tests PRIVATE ${LOWLEVEL_TESTS} ${ZEVO_EFFECTS_TESTS})
    endif()

    if(EXISTS ${LOWLEVEL_BENCH}/effects/effects_bench.cpp AND COMMAND zevo_add_bench)
        zevo_add_bench(zevo_effects_bench SOURCES ${LOWLEVEL_BENCH}/effects/effects_bench.cpp
                       ${LOWLEVEL_BENCH}/effects/builtin_effects_bench.cpp
                       ${LOWLEVEL_BENCH}/effects/convolution_bench.cpp LIBS zevo_lowlevel)
        target_compile_options(zevo_effects_bench PRIVATE -fno-rtti)
    endif()
endif()
