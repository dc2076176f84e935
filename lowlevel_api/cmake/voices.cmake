# Software voices (sources of zevo_lowlevel): speaker-level matrices, pan, resampler, DSP codec and wave table
# units, software channels, samples and the software output layer.
if(TARGET zevo_lowlevel)
    set(_zevo_voices_sources "")
    foreach(_src zevo_speakerlevels.cpp zevo_dsp_resampler.cpp zevo_dsp_wavetable.cpp zevo_dsp_pan.cpp
            zevo_dsp_codecpool.cpp zevo_channel_software.cpp zevo_sample_software.cpp
            zevo_output_software.cpp)
        if(EXISTS ${LOWLEVEL_SRC}/${_src})
            list(APPEND _zevo_voices_sources ${LOWLEVEL_SRC}/${_src})
        endif()
    endforeach()
    target_sources(zevo_lowlevel PRIVATE ${_zevo_voices_sources})

    set(ZEVO_VOICES_TESTS ${LOWLEVEL_TESTS}/voices)
    set(_zevo_voices_test_sources "")
    foreach(_src voices_test_support.cpp speakerlevels_test.cpp panmath_test.cpp resampler_test.cpp
            resampler_quality_test.cpp wavetable_test.cpp pan_test.cpp voice_chain_test.cpp codecpool_test.cpp
            channel_software_test.cpp wavwriter_e2e_test.cpp sample_software_test.cpp sound_release_test.cpp
            graph_edits_while_mixing_test.cpp)
        if(EXISTS ${ZEVO_VOICES_TESTS}/${_src})
            list(APPEND _zevo_voices_test_sources ${ZEVO_VOICES_TESTS}/${_src})
        endif()
    endforeach()
    if(_zevo_voices_test_sources)
        zevo_add_gtest(zevo_voices_tests
            SOURCES ${_zevo_voices_test_sources} ${LOWLEVEL_TESTS}/zevo_test_support.cpp
            LIBS zevo_lowlevel)
        # The tests use engine classes, which carry no type information.
        target_compile_options(zevo_voices_tests PRIVATE -fno-rtti)
        if(ZEVO_SANITIZE)
            target_compile_options(zevo_voices_tests PRIVATE -fno-sanitize=vptr)
        endif()
        target_include_directories(zevo_voices_tests PRIVATE ${LOWLEVEL_TESTS} ${ZEVO_VOICES_TESTS})
    endif()

    if(EXISTS ${LOWLEVEL_BENCH}/voices/voices_bench.cpp AND COMMAND zevo_add_bench)
        zevo_add_bench(zevo_voices_bench SOURCES ${LOWLEVEL_BENCH}/voices/voices_bench.cpp LIBS zevo_lowlevel)
        target_compile_options(zevo_voices_bench PRIVATE -fno-rtti)
    endif()
endif()

# Our software mix beside the system's OpenAL, in an executable of its own so that the engine's benchmarks
# (and the engine) never link the peer; built only where its development package is installed.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
    pkg_check_modules(ZEVO_PEER_OPENAL QUIET IMPORTED_TARGET openal)
endif()
if(TARGET zevo_lowlevel AND ZEVO_PEER_OPENAL_FOUND AND COMMAND zevo_add_bench)
    zevo_add_bench(zevo_peer_mix_bench GROUP zevo_peer_bench
        SOURCES ${LOWLEVEL_BENCH}/peer/peer_mix_bench.cpp
        LIBS zevo_lowlevel PkgConfig::ZEVO_PEER_OPENAL)
    target_compile_options(zevo_peer_mix_bench PRIVATE -fno-rtti)
    # The peer's back-ends leave nothing of a desktop's sound servers behind (its exit test runs in the test
    # run's own folders; this one also without a runtime folder, and watches /dev/shm).
    if(ZEVO_BUILD_BENCH AND ZEVO_BUILD_TESTS)
        add_test(NAME zevo_peer_bench_leaves_nothing
            COMMAND ${PROJECT_SOURCE_DIR}/scripts/tests/peer-bench-folders-test.sh $<TARGET_FILE:zevo_peer_bench>)
        set_tests_properties(zevo_peer_bench_leaves_nothing PROPERTIES LABELS bench TIMEOUT 300)
    endif()
endif()
