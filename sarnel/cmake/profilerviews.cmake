# The profiler's views: the graph metrics and painters with the session rows of the event editor
# and the deck (sarnel_eventeditor, beside the track items and panels they extend), and the session
# browser (in sarnel_app).
# The profiler window, the command list, the radars and the snapshot list are listed with the
# editor and the panels.
target_sources(sarnel_eventeditor PRIVATE
    ${SARNEL_SRC}/Profiler/ProfilerDeckWidget.cpp ${SARNEL_SRC}/Profiler/ProfilerDeckWidget.h
    ${SARNEL_SRC}/Profiler/ProfilerGraphMetrics.cpp ${SARNEL_SRC}/Profiler/ProfilerGraphMetrics.h
    ${SARNEL_SRC}/Profiler/ProfilerGraphPainters.cpp ${SARNEL_SRC}/Profiler/ProfilerGraphPainters.h
    ${SARNEL_SRC}/Profiler/ProfilerTrackItems.cpp ${SARNEL_SRC}/Profiler/ProfilerTrackItems.h)
target_sources(sarnel_app PRIVATE
    ${SARNEL_SRC}/Profiler/ProfilerBrowserController.cpp ${SARNEL_SRC}/Profiler/ProfilerBrowserController.h)

set(_profiler_view_tests ${SARNEL_TESTS}/profiler)
zevo_add_gtest(sarnel_profiler_view_tests QT
    SOURCES
        ${_profiler_view_tests}/ProfilerRecords.h
        ${_profiler_view_tests}/ProfilerViewTestSupport.h
        ${_profiler_view_tests}/ProfilerMetricsTest.cpp
        ${_profiler_view_tests}/ProfilerPaintersTest.cpp
        ${_profiler_view_tests}/ProfilerViewsTest.cpp
        ${_profiler_view_tests}/ProfilerReplayTest.cpp
        ${_profiler_view_tests}/ProfilerTransportEndTest.cpp
    LIBS sarnel_app sarnel_deck sarnel_eventeditor sarnel_audio sarnel_model sarnel_schema_resources Qt5::Test)
if(TARGET sarnel_profiler_view_tests)
    target_include_directories(sarnel_profiler_view_tests PRIVATE ${SARNEL_TESTS}/app ${SARNEL_TESTS}/audio
        ${SARNEL_TESTS}/commands ${SARNEL_TESTS}/workspace)
endif()
zevo_test_paths(sarnel_profiler_view_tests
    EXAMPLE_PROJECT_PATH ${PROJECT_SOURCE_DIR}/examples/Example
    SCREENSHOT_FOLDER ${CMAKE_BINARY_DIR})

# The processor share of a recording in the profiler window, fed a game's stream at its pace.
zevo_add_bench(sarnel_profiler_recording_bench QT
    SOURCES ${SARNEL_BENCH}/profiler/ProfilerRecordingBenchmark.cpp
    LIBS sarnel_app sarnel_deck sarnel_eventeditor sarnel_audio sarnel_model sarnel_schema_resources Qt5::Test)

# A game on the example's built banks that the tool links to over live update, to measure the tool against a
# real monitoring stream.
add_executable(zevo_example_game ${SARNEL_BENCH}/profiler/ExampleGame.cpp)
zevo_warnings(zevo_example_game)
target_link_libraries(zevo_example_game PRIVATE zevo_runtime)
set_target_properties(zevo_example_game PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
if(ZEVO_BUILD_TESTS)
    # Folders and banks the game cannot use are refused with their reason.
    add_test(NAME example_game_refusals
        COMMAND ${PROJECT_SOURCE_DIR}/scripts/tests/example-game-refusals-test.sh $<TARGET_FILE:zevo_example_game>)
endif()
if(TARGET sarnel_profiler_recording_bench)
    add_dependencies(sarnel_profiler_recording_bench zevosarnel zevo_example_game make_example_project)
endif()
zevo_test_paths(sarnel_profiler_recording_bench EXAMPLE_PROJECT_PATH ${PROJECT_SOURCE_DIR}/examples/Example
    COMMAND_LINE_TOOL_PATH $<TARGET_FILE:zevosarnel> MAKE_EXAMPLE_PROJECT_PATH $<TARGET_FILE:make_example_project>
    EXAMPLE_GAME_PATH $<TARGET_FILE:zevo_example_game>)
