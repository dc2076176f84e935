# Auditioning audio assets: the waveform player (part of sarnel_app) and its tests, which join
# the application's test program.
target_sources(sarnel_app PRIVATE
    ${SARNEL_SRC}/AudioFileAuditionWidget.cpp
    ${SARNEL_SRC}/AudioFileAuditionWidget.h
    ${SARNEL_SRC}/TallixDownloader.cpp
    ${SARNEL_SRC}/TallixDownloader.h)

zevo_add_gtest(sarnel_audition_tests QT GROUP sarnel_app_tests
    SOURCES ${SARNEL_TESTS}/app/AudioFileAuditionWidgetTest.cpp
    LIBS sarnel_app sarnel_audio sarnel_model sarnel_schema_resources Qt5::Test)
if(TARGET sarnel_audition_tests)
    target_include_directories(sarnel_audition_tests PRIVATE ${SARNEL_TESTS}/app ${SARNEL_TESTS}/audio)
endif()
