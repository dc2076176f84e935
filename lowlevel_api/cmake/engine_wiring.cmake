# Wiring of the engine instance to the profiler transport (zevo_net): the server's life in init, update
# and close. zevo_net itself uses the engine core, so the two static libraries link each other.
target_sources(zevo_lowlevel PRIVATE ${LOWLEVEL_SRC}/zevo_systemi_profile.cpp ${LOWLEVEL_SRC}/zevo_profile_dsp.cpp
    ${LOWLEVEL_SRC}/zevo_profile_stats.cpp)
target_link_libraries(zevo_lowlevel PUBLIC zevo_net)

zevo_add_gtest(zevo_engine_profile_tests
    SOURCES
        ${LOWLEVEL_TESTS}/engine_profile/engine_profile_test.cpp
        ${LOWLEVEL_TESTS}/engine_profile/engine_settings_test.cpp
        ${LOWLEVEL_TESTS}/engine_profile/profile_dsp_test.cpp
        ${LOWLEVEL_TESTS}/engine_profile/profile_stats_test.cpp
        ${LOWLEVEL_TESTS}/net/net_test_support.cpp
        ${LOWLEVEL_TESTS}/zevo_test_support.cpp
    LIBS zevo_lowlevel)
# The tests derive from engine classes, which carry no type information.
if(TARGET zevo_engine_profile_tests)
    target_compile_options(zevo_engine_profile_tests PRIVATE -fno-rtti)
    if(ZEVO_SANITIZE)
        target_compile_options(zevo_engine_profile_tests PRIVATE -fno-sanitize=vptr)
    endif()
    target_include_directories(zevo_engine_profile_tests PRIVATE ${LOWLEVEL_TESTS} ${LOWLEVEL_TESTS}/net)
endif()
