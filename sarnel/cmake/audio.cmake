# The tool's runtime owner (sound system), the helpers around engine calls, the audio settings
# it follows and the audio assets (sarnel_audio). Links the event runtime and the engine.
find_package(Qt5 5.15 REQUIRED COMPONENTS Test)

add_library(sarnel_audio STATIC
    ${SARNEL_SRC}/AudioSettings.cpp
    ${SARNEL_SRC}/AudioSettings.h
    ${SARNEL_SRC}/GlobalSingleton.cpp
    ${SARNEL_SRC}/GlobalSingleton.h
    ${SARNEL_SRC}/SoundSystem.cpp
    ${SARNEL_SRC}/SoundSystem.h
    ${SARNEL_SRC}/SoundSystemInstrumentation.h
    ${SARNEL_SRC}/SoundSystemMetering.h
    ${SARNEL_SRC}/SoundSystemProfiler.h
    ${SARNEL_SRC}/WorkspacePlugins.h
    ${SARNEL_SRC}/ZevoErrors.cpp
    ${SARNEL_SRC}/ZevoErrors.h
)
zevo_warnings(sarnel_audio)
zevo_use_pch(sarnel_audio sarnel_pch)
target_include_directories(sarnel_audio PUBLIC ${SARNEL_SRC})
target_link_libraries(sarnel_audio
    PUBLIC sarnel_framework sarnel_objectmodel sarnel_persistence zevo_runtime Qt5::Core Qt5::Widgets)

set(_audio_tests ${SARNEL_TESTS}/audio)
zevo_add_gtest(sarnel_audio_tests QT
    SOURCES
        ${_audio_tests}/SoundSystemTest.cpp
        ${_audio_tests}/ZevoErrorsTest.cpp
    LIBS sarnel_audio sarnel_app sarnel_migration sarnel_model sarnel_schema_resources Qt5::Test)
# The settings and project fixtures of the application's tests.
if(TARGET sarnel_audio_tests)
    target_include_directories(sarnel_audio_tests PRIVATE ${SARNEL_TESTS}/app)
endif()
