# Per-frame update services: DSP voices, metering, CPU meters, FFT objects, sound groups (sources of zevo_lowlevel and their tests).
if(TARGET zevo_lowlevel)
    set(_zevo_update_sources "")
    foreach(_src zevo_systemi_channel.cpp zevo_systemi_fft.cpp zevo_fft.cpp zevo_soundgroupi.cpp)
        if(EXISTS ${LOWLEVEL_SRC}/${_src})
            list(APPEND _zevo_update_sources ${LOWLEVEL_SRC}/${_src})
        endif()
    endforeach()
    target_sources(zevo_lowlevel PRIVATE ${_zevo_update_sources})

    set(ZEVO_UPDATE_TESTS ${LOWLEVEL_TESTS}/update)
    set(_zevo_update_test_sources "")
    foreach(_src update_test_support.cpp playdsp_test.cpp cpu_meter_test.cpp metering_test.cpp fft_test.cpp
            soundgroup_test.cpp update_steps_test.cpp update_pace_test.cpp voice_sequence_test.cpp
            voice_swap_restore_test.cpp)
        if(EXISTS ${ZEVO_UPDATE_TESTS}/${_src})
            list(APPEND _zevo_update_test_sources ${ZEVO_UPDATE_TESTS}/${_src})
        endif()
    endforeach()
    if(_zevo_update_test_sources)
        zevo_add_gtest(zevo_update_tests
            SOURCES ${_zevo_update_test_sources} ${LOWLEVEL_TESTS}/zevo_test_support.cpp
            LIBS zevo_lowlevel)
        if(TARGET zevo_update_tests)
            # The tests use engine classes, which carry no type information.
            target_compile_options(zevo_update_tests PRIVATE -fno-rtti)
            if(ZEVO_SANITIZE)
                target_compile_options(zevo_update_tests PRIVATE -fno-sanitize=vptr)
            endif()
            target_include_directories(zevo_update_tests PRIVATE ${LOWLEVEL_TESTS} ${ZEVO_UPDATE_TESTS})
        endif()
    endif()

    if(EXISTS ${LOWLEVEL_BENCH}/update/fft_bench.cpp AND COMMAND zevo_add_bench)
        zevo_add_bench(zevo_update_bench SOURCES ${LOWLEVEL_BENCH}/update/fft_bench.cpp
            ${LOWLEVEL_BENCH}/update/update_bench.cpp LIBS zevo_lowlevel)
        if(TARGET zevo_update_bench)
            target_compile_options(zevo_update_bench PRIVATE -fno-rtti)
        endif()
    endif()
endif()
