# Stream channels and the stream service (sources of zevo_lowlevel and their tests).
if(TARGET zevo_lowlevel)
    set(_zevo_streams_sources "")
    foreach(_src zevo_channel_stream.cpp zevo_systemi_stream.cpp)
        if(EXISTS ${LOWLEVEL_SRC}/${_src})
            list(APPEND _zevo_streams_sources ${LOWLEVEL_SRC}/${_src})
        endif()
    endforeach()
    target_sources(zevo_lowlevel PRIVATE ${_zevo_streams_sources})

    set(ZEVO_STREAMS_TESTS ${LOWLEVEL_TESTS}/streams)
    set(_zevo_streams_test_sources "")
    foreach(_src streams_test_support.cpp stream_fill_test.cpp stream_channel_test.cpp stream_playback_test.cpp
                 netstream_playback_test.cpp stream_group_release_test.cpp stream_file_traffic_test.cpp
                 stream_voice_steal_test.cpp)
        if(EXISTS ${ZEVO_STREAMS_TESTS}/${_src})
            list(APPEND _zevo_streams_test_sources ${ZEVO_STREAMS_TESTS}/${_src})
        endif()
    endforeach()
    if(_zevo_streams_test_sources)
        zevo_add_gtest(zevo_streams_tests
            SOURCES ${_zevo_streams_test_sources} ${LOWLEVEL_TESTS}/zevo_test_support.cpp
                    ${LOWLEVEL_TESTS}/net/http_test_server.cpp
            LIBS zevo_lowlevel)
        if(TARGET zevo_streams_tests)
            # The tests use engine classes, which carry no type information.
            target_compile_options(zevo_streams_tests PRIVATE -fno-rtti)
            if(ZEVO_SANITIZE)
                target_compile_options(zevo_streams_tests PRIVATE -fno-sanitize=vptr)
            endif()
            target_include_directories(zevo_streams_tests PRIVATE ${LOWLEVEL_TESTS} ${ZEVO_STREAMS_TESTS})
        endif()
    endif()
endif()
