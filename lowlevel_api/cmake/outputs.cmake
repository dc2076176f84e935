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
        ${LOWLEVEL_PLATFORM_SRC}/zevo_atmos_state.cpp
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
            ${LOWLEVEL_TESTS}/outputs/zevo_atmos_state_test.cpp
            ${LOWLEVEL_TESTS}/zevo_test_support.cpp
        LIBS zevo_lowlevel)
    if(TARGET zevo_outputs_tests)
        # The tests derive from engine classes, which carry no type information.
        target_compile_options(zevo_outputs_tests PRIVATE -fno-rtti)
        target_include_directories(zevo_outputs_tests PRIVATE ${LOWLEVEL_TESTS} ${LOWLEVEL_PLATFORM_SRC})

        # Stand-ins for the Atmos encoder library, in a folder of their own that only these tests name.
        set(_atmos_fakes ${CMAKE_BINARY_DIR}/tests/atmos_fakes)
        foreach(_variant full partial)
            set(_name zevo_fake_atmos_${_variant})
            add_library(${_name} MODULE ${LOWLEVEL_TESTS}/outputs/atmos/zevo_fake_atmos_library.cpp)
            if(_variant STREQUAL "partial")
                target_compile_definitions(${_name} PRIVATE ZEVO_FAKE_ATMOS_PARTIAL=1)
                set_target_properties(${_name} PROPERTIES OUTPUT_NAME zevo_fake_atmos_partial)
            else()
                set_target_properties(${_name} PROPERTIES OUTPUT_NAME zevo_fake_atmos)
            endif()
            set_target_properties(${_name} PROPERTIES PREFIX "lib" LIBRARY_OUTPUT_DIRECTORY ${_atmos_fakes})
            # The real library is C, whose functions carry no C++ type for the sanitizer to compare with the
            # engine's declarations; the stand-in's records are its own types, so it goes unchecked alike.
            if(ZEVO_SANITIZE MATCHES "undefined")
                target_compile_options(${_name} PRIVATE -fno-sanitize=function)
            endif()
            add_dependencies(zevo_outputs_tests ${_name})
            if(TARGET ${ZEVO_TEST_GROUP})
                add_dependencies(${ZEVO_TEST_GROUP} ${_name})
            endif()
        endforeach()
        file(WRITE ${_atmos_fakes}/libzevo_fake_atmos_text.so "This is not a shared library.\n")
        zevo_test_paths(zevo_outputs_tests ATMOS_FAKES ${_atmos_fakes})
    endif()

    # The DirectSound tests are a program of their own, in a folder of their own beside the stand-in for the
    # DirectSound library, which the output looks for beside the program. Built without RTTI and as a plain
    # executable, it cannot share the test code's precompiled headers.
    zevo_add_gtest(zevo_dsound_tests GROUP zevo_dsound_tests PCH NONE
        SOURCES
            ${LOWLEVEL_TESTS}/outputs/dsound/zevo_output_dsound_test.cpp
            ${LOWLEVEL_TESTS}/outputs/zevo_output_test_support.cpp
            ${LOWLEVEL_TESTS}/zevo_test_support.cpp
        LIBS zevo_lowlevel)
    if(TARGET zevo_dsound_tests)
        set(_dsound_dir ${CMAKE_BINARY_DIR}/tests/dsound)
        set_target_properties(zevo_dsound_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${_dsound_dir})
        target_compile_options(zevo_dsound_tests PRIVATE -fno-rtti)
        target_include_directories(zevo_dsound_tests PRIVATE ${LOWLEVEL_TESTS} ${LOWLEVEL_PLATFORM_SRC})
        target_link_libraries(zevo_dsound_tests PRIVATE ${CMAKE_DL_LIBS})
        add_library(zevo_fake_dsound MODULE ${LOWLEVEL_TESTS}/outputs/dsound/zevo_fake_dsound_library.cpp)
        target_include_directories(zevo_fake_dsound PRIVATE ${LOWLEVEL_INC} ${LOWLEVEL_PLATFORM_SRC})
        set_target_properties(zevo_fake_dsound PROPERTIES PREFIX "lib" OUTPUT_NAME dsound
                                                           LIBRARY_OUTPUT_DIRECTORY ${_dsound_dir})
        add_dependencies(zevo_dsound_tests zevo_fake_dsound)
    endif()
endif()
