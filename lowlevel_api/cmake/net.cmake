# Socket layer and profiler transport (zevo_net): TCP through the OS layer, the profiler server and clients.

add_library(zevo_net STATIC
    ${LOWLEVEL_SRC}/zevo_net.h
    ${LOWLEVEL_SRC}/zevo_net.cpp
    ${LOWLEVEL_SRC}/zevo_profile.h
    ${LOWLEVEL_SRC}/zevo_profile.cpp
    ${LOWLEVEL_SRC}/zevo_profile_client.cpp
    ${LOWLEVEL_SRC}/zevo_net_connection.h
    ${LOWLEVEL_SRC}/zevo_net_connection.cpp
    ${LOWLEVEL_SRC}/zevo_file_net.h
    ${LOWLEVEL_SRC}/zevo_file_net.cpp
    ${LOWLEVEL_PLATFORM_SRC}/zevo_os_net.h
    ${LOWLEVEL_PLATFORM_SRC}/zevo_os_net_posix.cpp)
target_include_directories(zevo_net PUBLIC ${LOWLEVEL_INC} ${LOWLEVEL_SRC} ${LOWLEVEL_PLATFORM_SRC})
zevo_engine_flags(zevo_net)
# TLS of "https" streams.
find_package(OpenSSL REQUIRED)
target_link_libraries(zevo_net PUBLIC OpenSSL::SSL OpenSSL::Crypto)

# The logger, memory pool and OS layer come from the engine core.
if(TARGET zevo_lowlevel)
    target_link_libraries(zevo_net PUBLIC zevo_lowlevel)

    zevo_add_gtest(zevo_net_tests
        SOURCES
            ${LOWLEVEL_TESTS}/net/net_test_support.h
            ${LOWLEVEL_TESTS}/net/net_test_support.cpp
            ${LOWLEVEL_TESTS}/net/os_net_test.cpp
            ${LOWLEVEL_TESTS}/net/net_helpers_test.cpp
            ${LOWLEVEL_TESTS}/net/profile_test.cpp
            ${LOWLEVEL_TESTS}/net/profile_read_budget_test.cpp
            ${LOWLEVEL_TESTS}/net/http_test_server.h
            ${LOWLEVEL_TESTS}/net/http_test_server.cpp
            ${LOWLEVEL_TESTS}/net/netfile_test.cpp
            ${LOWLEVEL_TESTS}/zevo_test_support.cpp
        LIBS zevo_net)
    # The tests derive from engine classes, which carry no type information.
    if(TARGET zevo_net_tests)
        target_compile_options(zevo_net_tests PRIVATE -fno-rtti)
        target_include_directories(zevo_net_tests PRIVATE ${LOWLEVEL_TESTS})
    endif()
endif()
