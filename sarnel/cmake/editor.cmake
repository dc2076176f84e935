# The editor frame (part of sarnel_app): the editor context, the editor stack and the central
# views of the editor windows. The popup line edit joins the framework, since the tab widget
# below the editors opens it, and so do the pictures of the style table, which the framework
# registers with the table (drawn by resources/make_browser_icons.py).
target_sources(sarnel_framework PRIVATE
    ${SARNEL_SRC}/Editor/PopupLineEdit.cpp
    ${SARNEL_SRC}/Editor/PopupLineEdit.h
    ${SARNEL_RESOURCES}/AppStyleIcons.qrc)

target_sources(sarnel_app PRIVATE
    ${SARNEL_SRC}/Editor/AudioTableSourceEditor.cpp
    ${SARNEL_SRC}/Editor/AudioTableSourceEditor.h
    ${SARNEL_SRC}/Editor/AudioTableView.cpp
    ${SARNEL_SRC}/Editor/AudioTableView.h
    ${SARNEL_SRC}/Editor/BirdsEyeGraphicsView.cpp
    ${SARNEL_SRC}/Editor/BirdsEyeGraphicsView.h
    ${SARNEL_SRC}/Editor/BreadcrumbsWidget.cpp
    ${SARNEL_SRC}/Editor/BreadcrumbsWidget.h
    ${SARNEL_SRC}/Editor/EditorContext.cpp
    ${SARNEL_SRC}/Editor/EditorContext.h
    ${SARNEL_SRC}/Editor/EditorViewsTabWidget.cpp
    ${SARNEL_SRC}/Editor/EditorViewsTabWidget.h
    ${SARNEL_SRC}/Editor/EditorWidget.cpp
    ${SARNEL_SRC}/Editor/EditorWidget.h
    ${SARNEL_SRC}/Editor/EditorWidgetEventFilter.cpp
    ${SARNEL_SRC}/Editor/EditorWidgetEventFilter.h
    ${SARNEL_SRC}/Editor/EventBrowserView.cpp
    ${SARNEL_SRC}/Editor/EventBrowserView.h
    ${SARNEL_SRC}/Editor/EventsView.cpp
    ${SARNEL_SRC}/Editor/EventsView.h
    ${SARNEL_SRC}/Editor/MixerStripFilter.cpp
    ${SARNEL_SRC}/Editor/MixerStripFilter.h
    ${SARNEL_SRC}/Editor/MixerStripPropertyFlipLogic.cpp
    ${SARNEL_SRC}/Editor/MixerStripPropertyFlipLogic.h
    ${SARNEL_SRC}/Editor/MixerView.cpp
    ${SARNEL_SRC}/Editor/MixerView.h
    ${SARNEL_SRC}/Editor/ProfilerView.cpp
    ${SARNEL_SRC}/Editor/ProfilerView.h
    ${SARNEL_SRC}/Editor/RoutingBrowserView.cpp
    ${SARNEL_SRC}/Editor/RoutingBrowserView.h
    ${SARNEL_SRC}/Editor/SandboxView.cpp
    ${SARNEL_SRC}/Editor/SandboxView.h
    ${SARNEL_SRC}/Editor/SelectionGraphicsItem.cpp
    ${SARNEL_SRC}/Editor/SelectionGraphicsItem.h
    ${SARNEL_SRC}/Mixer/MixerBirdsEyeGraphicsView.cpp
    ${SARNEL_SRC}/Mixer/MixerBirdsEyeGraphicsView.h
    ${SARNEL_SRC}/Mixer/MixerBreadcrumbsWidget.cpp
    ${SARNEL_SRC}/Mixer/MixerBreadcrumbsWidget.h
    ${SARNEL_SRC}/Mixer/MixerDeskLayoutWidgets.cpp
    ${SARNEL_SRC}/Mixer/MixerDeskLayoutWidgets.h
    ${SARNEL_SRC}/Mixer/MixerFaderGraphicsWidget.cpp
    ${SARNEL_SRC}/Mixer/MixerFaderGraphicsWidget.h
    ${SARNEL_SRC}/Mixer/MixerMasterGraphicsWidget.cpp
    ${SARNEL_SRC}/Mixer/MixerMasterGraphicsWidget.h
    ${SARNEL_SRC}/Mixer/MixerStripGraphicsWidget.cpp
    ${SARNEL_SRC}/Mixer/MixerStripGraphicsWidget.h
    ${SARNEL_SRC}/Mixer/MixerStripSections.cpp
    ${SARNEL_SRC}/Mixer/MixerStripSections.h
    # The strips' solo, mute and equaliser power images, drawn by resources/icons_mixerstrip.py.
    ${SARNEL_RESOURCES}/MixerStripIcons.qrc
    ${SARNEL_SRC}/Mixer/MixerViewsTabWidget.cpp
    ${SARNEL_SRC}/Mixer/MixerViewsTabWidget.h
    ${SARNEL_SRC}/Mixer/MeteringSettingsWidget.cpp
    ${SARNEL_SRC}/Mixer/MeteringSettingsWidget.h
    ${SARNEL_SRC}/ControlSurfaces/ControlSurfacesSettings.cpp
    ${SARNEL_SRC}/ControlSurfaces/ControlSurfacesSettings.h
    ${SARNEL_SRC}/EventEditor/MultiTrackBirdsEyeGraphicsView.cpp
    ${SARNEL_SRC}/EventEditor/MultiTrackBirdsEyeGraphicsView.h)

# Editors, panes and browser controllers of other subsystems that the editor window places.
target_sources(sarnel_app PRIVATE
    ${SARNEL_SRC}/ControlSurfaces/ControlSurfaceViewDelegate.cpp
    ${SARNEL_SRC}/ControlSurfaces/ControlSurfaceViewDelegate.h
    ${SARNEL_SRC}/Mixer/MixingDeskViewController.cpp
    ${SARNEL_SRC}/Mixer/MixingDeskViewController.h
    ${SARNEL_SRC}/Profiler/ProfilerCommandDataWidget.cpp
    ${SARNEL_SRC}/Profiler/ProfilerCommandDataWidget.h)

# The event editor window places the deck stack and its title tab.
target_link_libraries(sarnel_app PUBLIC sarnel_deck sarnel_eventeditor)

set(_editor_tests ${SARNEL_TESTS}/editor)
zevo_add_gtest(sarnel_editor_tests QT
    SOURCES
        ${_editor_tests}/AudioTableEditorTest.cpp
        ${_editor_tests}/BirdsEyeTest.cpp
        ${_editor_tests}/BreadcrumbsTest.cpp
        ${_editor_tests}/EditorContextTest.cpp
        ${_editor_tests}/EditorKeysAndDropsTest.cpp
        ${_editor_tests}/EditorStackTest.cpp
        ${_editor_tests}/EditorViewTest.cpp
        ${_editor_tests}/EditorWindowPartsTest.cpp
        ${_editor_tests}/EventsViewTest.cpp
        ${_editor_tests}/LazyEventSelectionTest.cpp
        ${_editor_tests}/PopupLineEditTest.cpp
        ${_editor_tests}/StyleTableTest.cpp
        ${_editor_tests}/TabWidgetTest.cpp
        ${SARNEL_TESTS}/model/Runtime/RuntimeEventTestSupport.h
        ${SARNEL_TESTS}/model/Runtime/RuntimeEditRecorder.h
    LIBS sarnel_app sarnel_deck sarnel_model sarnel_persistence sarnel_schema_resources Qt5::Test)
if(TARGET sarnel_editor_tests)
    target_include_directories(sarnel_editor_tests PRIVATE ${SARNEL_TESTS}/model ${SARNEL_TESTS}/app ${SARNEL_TESTS}/audio
        ${SARNEL_TESTS}/workspace)
endif()
zevo_test_paths(sarnel_editor_tests SCREENSHOT_FOLDER ${CMAKE_BINARY_DIR}
    EXAMPLE_PROJECT_PATH ${PROJECT_SOURCE_DIR}/examples/Example)

# The editor stacks' event filters on unrelated events, and an overview repaint from its cache.
zevo_add_bench(sarnel_editor_bench QT
    SOURCES ${SARNEL_BENCH}/editor/AudioTableBenchmark.cpp ${SARNEL_BENCH}/editor/EditorFrameBenchmark.cpp
    LIBS sarnel_app sarnel_deck sarnel_model sarnel_schema_resources)

# The mixing desk, its strips, the mixer window and the preferences pages, over real projects.
set(_mixer_tests ${SARNEL_TESTS}/mixer)
zevo_add_gtest(sarnel_mixer_tests QT
    SOURCES
        ${_mixer_tests}/MixerDeskTest.cpp
        ${_mixer_tests}/MixerTestSupport.h
        ${_mixer_tests}/MixerWindowTest.cpp
        ${_mixer_tests}/PreferencesTest.cpp
    LIBS sarnel_app sarnel_audio sarnel_model sarnel_schema_resources Qt5::Test)
if(TARGET sarnel_mixer_tests)
    target_include_directories(sarnel_mixer_tests PRIVATE ${SARNEL_TESTS}/app ${SARNEL_TESTS}/workspace ${SARNEL_TESTS}/audio
        ${SARNEL_TESTS}/controls)
endif()
zevo_test_paths(sarnel_mixer_tests
    EXAMPLE_PROJECT_PATH ${PROJECT_SOURCE_DIR}/examples/Example
    SCREENSHOT_FOLDER ${CMAKE_BINARY_DIR})
# The strips' macro band (3-EQ strip, sends, macro dials) and solo and mute pair.
zevo_add_gtest(sarnel_mixer_strip_sections_tests QT GROUP sarnel_mixer_tests
    SOURCES ${_mixer_tests}/MixerStripSectionsTest.cpp
    LIBS sarnel_app sarnel_deck sarnel_model sarnel_schema_resources Qt5::Test)
if(TARGET sarnel_mixer_strip_sections_tests)
    target_include_directories(sarnel_mixer_strip_sections_tests PRIVATE ${SARNEL_TESTS}/app ${SARNEL_TESTS}/controls
        ${SARNEL_TESTS}/deck)
endif()

# The mixing desk on a large mixer against plain widgets, and re-filtering a selection.
zevo_add_bench(sarnel_mixer_bench QT
    SOURCES ${SARNEL_BENCH}/mixer/MixingDeskBenchmark.cpp
    LIBS sarnel_app sarnel_deck sarnel_model sarnel_schema_resources)
