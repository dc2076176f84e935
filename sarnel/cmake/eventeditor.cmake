# The multitrack event editor (sarnel_eventeditor): the editor frame with its tabs, track views,
# rows, instrument items, rulers, parameter bar, track heads and cursor follower. It stands on the
# graphics controls, which stand on the application library, so it is a library of its own.
set(_eventeditor_sources
    AudioAutomationPairGraphicsWidget AudioAutomationTrackHeadPairGraphicsWidget AudioTrackHeadGraphicsWidget AudioTrackHeadLabel
    AudioTrackGraphicsView BulkEquivalents BusTrackHeadGraphicsWidget CurvePointGraphicsItem FadeCurveGraphicsWidget MarkerTrackGraphicsView
    ModuleGraphicsWidget ModuleLabelGraphicsWidget MultiTrackEditor MultiTrackItem
    ParameterBar ParameterRulerWidget TrackGraphicsView TrackHeadsGraphicsView TrackMeter)
# The logic tracks' items, the rule lines, the automation lanes and the other track-area items.
list(APPEND _eventeditor_sources AutomationLanes MarkerItems RuleLines SoundGraphicsWidget TransitionItems)
# The tiled cache under the profiler's graph painters.
list(APPEND _eventeditor_sources TrackPainterGraphicsWidget)
# The nested-event display of the instrument deck's sound panel.
list(APPEND _eventeditor_sources EventSoundDeckWidget)
# The grip tree of curve editors and the drag-to-value mapping of the graphics controls.
target_sources(sarnel_controls PRIVATE ${SARNEL_SRC}/Deck/GrippableItem.cpp ${SARNEL_SRC}/Deck/GrippableItem.h
    ${SARNEL_SRC}/Controls/ValueDragMapper.cpp ${SARNEL_SRC}/Controls/ValueDragMapper.h)
set(_eventeditor_files ${SARNEL_SRC}/EventEditor/Retained.h ${SARNEL_SRC}/EventEditor/AudioTrackGraphicsViewMenu.cpp
    # The audio-table drag, which the lanes accept, until the audio-table pane brings it.
    ${SARNEL_SRC}/AudioBin/AudioTableMimeData.cpp ${SARNEL_SRC}/AudioBin/AudioTableMimeData.h)
foreach(_name ${_eventeditor_sources})
    list(APPEND _eventeditor_files ${SARNEL_SRC}/EventEditor/${_name}.cpp ${SARNEL_SRC}/EventEditor/${_name}.h)
endforeach()
# The cursor and editor images are drawn by resources/icons_eventeditor.py.
# The marker images come from resources/icons_eventeditor_markers.py.
add_library(sarnel_eventeditor STATIC ${_eventeditor_files} ${SARNEL_RESOURCES}/EventEditorIcons.qrc
    ${SARNEL_RESOURCES}/EventEditorMarkerIcons.qrc)
zevo_warnings(sarnel_eventeditor)
zevo_use_pch(sarnel_eventeditor sarnel_pch)
target_include_directories(sarnel_eventeditor PUBLIC ${SARNEL_SRC})
# The lanes take web-asset drags, whose mime data lives with the web asset channel.
find_package(Qt5 5.15 REQUIRED COMPONENTS WebChannel)
# The head controls are the deck's property controls.
target_link_libraries(sarnel_eventeditor PUBLIC sarnel_controls sarnel_deck sarnel_app sarnel_model sarnel_audio Qt5::Widgets
    PRIVATE Qt5::WebChannel)

set(_eventeditor_tests ${SARNEL_TESTS}/eventeditor)
zevo_add_gtest(sarnel_eventeditor_tests QT
    SOURCES
        ${_eventeditor_tests}/EventEditorTestSupport.h
        ${_eventeditor_tests}/CurvePointItemsTest.cpp
        ${_eventeditor_tests}/EditorRuntimeTest.cpp
        ${_eventeditor_tests}/EventSoundDeckWidgetTest.cpp
        ${_eventeditor_tests}/FadeCurvesTest.cpp
        ${_eventeditor_tests}/HeadControlsTest.cpp
        ${_eventeditor_tests}/InstrumentLabelTest.cpp
        ${_eventeditor_tests}/LaneDropsTest.cpp
        ${_eventeditor_tests}/MarkerTracksTest.cpp
        ${_eventeditor_tests}/AutomationLanesTest.cpp
        ${_eventeditor_tests}/SoundItemsTest.cpp
        ${_eventeditor_tests}/MultiTrackEditorTest.cpp
        ${_eventeditor_tests}/OverviewPictureTest.cpp
        ${_eventeditor_tests}/ParameterBarTest.cpp
        ${_eventeditor_tests}/TrackItemsTest.cpp
        ${_eventeditor_tests}/TrackPainterTest.cpp
        ${_eventeditor_tests}/TrackRowsTest.cpp
        ${_eventeditor_tests}/TransitionRulerTest.cpp
        ${_eventeditor_tests}/TransitionsTest.cpp
        ${_eventeditor_tests}/ViewMenuTest.cpp
    LIBS sarnel_eventeditor sarnel_app sarnel_audio sarnel_model sarnel_schema_resources Qt5::Test)
if(TARGET sarnel_eventeditor_tests)
    target_include_directories(sarnel_eventeditor_tests PRIVATE ${SARNEL_TESTS}/commands ${SARNEL_TESTS}/app
                               ${SARNEL_TESTS}/audio ${SARNEL_TESTS}/model ${SARNEL_TESTS}/controls
                               ${Qt5Gui_PRIVATE_INCLUDE_DIRS})
endif()
zevo_test_paths(sarnel_eventeditor_tests SCREENSHOT_FOLDER ${CMAKE_BINARY_DIR})

zevo_add_bench(sarnel_eventeditor_bench QT
    SOURCES ${SARNEL_BENCH}/eventeditor/RulerRelayoutBenchmark.cpp ${SARNEL_BENCH}/eventeditor/TrackAreaBenchmark.cpp
        ${SARNEL_BENCH}/eventeditor/TrackPainterBenchmark.cpp ${SARNEL_BENCH}/eventeditor/DragStepBenchmark.cpp
        ${SARNEL_BENCH}/eventeditor/OverviewRepaintBenchmark.cpp
        ${SARNEL_BENCH}/eventeditor/MarqueeStepBenchmark.cpp
    LIBS sarnel_eventeditor sarnel_model sarnel_schema_resources)
# The marquee step drives the tool's window with QTest's mouse input.
target_link_libraries(sarnel_eventeditor_bench PUBLIC Qt5::Test)
