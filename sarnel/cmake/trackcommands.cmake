# The track, mixer and profiler commands (part of sarnel_app): VCAs, snapshot instruments,
# colours, profiler tracks, track creation, routing, heights and copying, session import and
# recovery; their tests join the commands' test executable.
set(_trackcommands_sources
    ColourCommands ProfilerCommands ProfilerImport SnapshotCommands TrackCommands TrackHeightCommands VCACommands)
set(_trackcommands_files)
foreach(_name ${_trackcommands_sources})
    list(APPEND _trackcommands_files ${SARNEL_SRC}/Commands/${_name}.cpp ${SARNEL_SRC}/Commands/${_name}.h)
endforeach()
# The menu icons are drawn by resources/icons_menu.py.
# The refresh command is a command of the model's instruments, built with the commands.
target_sources(sarnel_app PRIVATE ${_trackcommands_files} ${SARNEL_RESOURCES}/MenuIcons.qrc
    ${SARNEL_SRC}/Model/RefreshEventSoundParametersCommand.cpp ${SARNEL_SRC}/Model/RefreshEventSoundParametersCommand.h)

# The profiler's model classes, as far as the commands need them, with the session (an event)
# and its track functions; they join the model library, whose class registration names them.
target_sources(sarnel_model PRIVATE
    ${SARNEL_SRC}/ProfilerSession.cpp ${SARNEL_SRC}/ProfilerSession.h
    ${SARNEL_SRC}/Model/Runtime/RuntimeProfilerSession.cpp ${SARNEL_SRC}/Model/Runtime/RuntimeProfilerSession.h
    ${SARNEL_SRC}/Commands/ProjectOf.cpp ${SARNEL_SRC}/Commands/ProjectOf.h
    ${SARNEL_SRC}/Profiler/ProfilerFolder.h
    ${SARNEL_SRC}/Profiler/ProfilerGraph.cpp ${SARNEL_SRC}/Profiler/ProfilerGraph.h
    ${SARNEL_SRC}/Profiler/ProfilerSessionRecording.cpp
    ${SARNEL_SRC}/Profiler/ProfilerSessionTracks.cpp
    ${SARNEL_SRC}/Profiler/ProfilerTrack.cpp ${SARNEL_SRC}/Profiler/ProfilerTrack.h)

# The check of profiler session packages needs only the object files' decoder, so that its fuzz
# target links the persistence library alone.
target_sources(sarnel_persistence PRIVATE
    ${SARNEL_SRC}/Commands/ProfilerPackage.cpp ${SARNEL_SRC}/Commands/ProfilerPackage.h)

set(_trackcommands_tests ${SARNEL_TESTS}/commands)
zevo_add_gtest(sarnel_trackcommands_tests QT GROUP sarnel_commands_tests
    SOURCES
        ${_trackcommands_tests}/CommandsTestSupport.h
        ${_trackcommands_tests}/MenuEntries.h
        ${_trackcommands_tests}/ColourCommandsTest.cpp
        ${_trackcommands_tests}/MixerStripPlacementTest.cpp
        ${_trackcommands_tests}/ProfilerCommandsTest.cpp
        ${_trackcommands_tests}/ProfilerImportTest.cpp
        ${_trackcommands_tests}/RecoverAndRefreshCommandsTest.cpp
        ${_trackcommands_tests}/SnapshotCommandsTest.cpp
        ${_trackcommands_tests}/TrackCommandsTest.cpp
        ${_trackcommands_tests}/TrackHeightCommandsTest.cpp
        ${_trackcommands_tests}/VCACommandsTest.cpp
    LIBS sarnel_app sarnel_audio sarnel_model sarnel_schema_resources Qt5::Test)
if(TARGET sarnel_trackcommands_tests)
    target_include_directories(sarnel_trackcommands_tests PRIVATE ${SARNEL_TESTS}/app ${SARNEL_TESTS}/audio
                               ${Qt5Gui_PRIVATE_INCLUDE_DIRS})
endif()

zevo_add_bench(sarnel_trackcommands_bench QT
    SOURCES ${SARNEL_BENCH}/commands/ProfilerImportBenchmark.cpp
    LIBS sarnel_app sarnel_model sarnel_schema_resources)
if(TARGET sarnel_trackcommands_bench)
    target_include_directories(sarnel_trackcommands_bench PRIVATE ${Qt5Gui_PRIVATE_INCLUDE_DIRS})
endif()
