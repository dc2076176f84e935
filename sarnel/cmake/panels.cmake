# The editor's side panels (part of sarnel_deck, above the controls they are clients of): the
# properties overview with the 3D audition radar, the event properties pane (tags, user
# properties, note), the macros panels and the graphics list view.
set(_panels_sources
    AuditionControl Event3DAudition EventPropertiesEditor EventPropertiesHeader FlowLayout KeyValueEntryWidget
    ListViewGraphicsWidget MacrosPanels NoteEditor PropertiesOverviewWidget PropertyEntryWidget RadarWidget
    ScrollAreaLayout TagCompleter TagEditor UserPropertyEditor
    DialGridDeckPanel DistanceAttenuationGraph LFEControl PanelLayouts PannerPanels ProfilerSnapshotsWidget ProfilerWorldRadar
    RandomModulationDeckWidget SeekDeckPanel SendEffectPanel
    SFXReverbEffectPanel SidechainModulationDeckWidget SpatialiserEffectControlsWidget SurroundPanControl ThreeEQEffectPanel
    MarkerDeckWidget TransceiverPanel TransitionRegionDeckUnit VCADeckWidget)
set(_panels_files ${SARNEL_SRC}/Panels/BulkEditObjects.h)
foreach(_name ${_panels_sources})
    list(APPEND _panels_files ${SARNEL_SRC}/Panels/${_name}.cpp ${SARNEL_SRC}/Panels/${_name}.h)
endforeach()
target_sources(sarnel_deck PRIVATE ${_panels_files} ${SARNEL_RESOURCES}/PanelsIcons.qrc)
# The deck unit, the conditions panel and the quantization panel the transition region's unit is
# made of, at their least until the deck's units and drawers list them in deck.cmake.
foreach(_name DeckUnitGraphicsWidget LogicDeckWidget TriggerBehaviourPanels)
    target_sources(sarnel_deck PRIVATE ${SARNEL_SRC}/Deck/${_name}.cpp ${SARNEL_SRC}/Deck/${_name}.h)
endforeach()

set(_panels_tests ${SARNEL_TESTS}/panels)
zevo_add_gtest(sarnel_panels_tests QT
    SOURCES
        ${_panels_tests}/PanelsTestSupport.h
        ${_panels_tests}/FlowLayoutTest.cpp
        ${_panels_tests}/PropertyEntryWidgetTest.cpp
        ${_panels_tests}/TagEditorTest.cpp
        ${_panels_tests}/UserPropertyEditorTest.cpp
        ${_panels_tests}/EventPropertiesEditorTest.cpp
        ${_panels_tests}/AuditionControlTest.cpp
        ${_panels_tests}/MacrosPanelsTest.cpp
        ${_panels_tests}/ListViewTest.cpp
        ${_panels_tests}/PannerTestSupport.h
        ${_panels_tests}/SurroundPanControlTest.cpp
        ${_panels_tests}/PannerPanelsTest.cpp
        ${_panels_tests}/DeckPanelsTest.cpp
        ${_panels_tests}/ReverbPresetsTest.cpp
        ${_panels_tests}/SpatialiserPanelTest.cpp
        ${_panels_tests}/SidechainPanelsTest.cpp
        ${_panels_tests}/RadarWidgetTest.cpp
        ${_panels_tests}/PropertiesOverviewModesTest.cpp
        ${_panels_tests}/TransitionRegionDeckUnitTest.cpp
        ${_panels_tests}/SpatialiserPopupTintTest.cpp
        ${_panels_tests}/VCADeckTest.cpp
    LIBS sarnel_deck sarnel_controls sarnel_app sarnel_model sarnel_schema_resources Qt5::Test)
if(TARGET sarnel_panels_tests)
    target_include_directories(sarnel_panels_tests PRIVATE ${SARNEL_TESTS}/app ${SARNEL_TESTS}/controls
        ${SARNEL_TESTS}/deck)
endif()
zevo_test_paths(sarnel_panels_tests SCREENSHOT_FOLDER ${CMAKE_BINARY_DIR})

zevo_add_bench(sarnel_panels_bench QT GROUP sarnel_panels_bench
    SOURCES ${SARNEL_BENCH}/panels/TagCompleterBenchmark.cpp
    LIBS sarnel_deck sarnel_app sarnel_model sarnel_schema_resources)
