# The deck: the property controls bound to accessors, the deck's panels, stack and decks, the
# effect and modulator panel bases and the meters placed on them (sarnel_deck). Its own test
# program drives them through an offscreen graphics view.
set(_deck ${SARNEL_SRC}/Deck)
# The commands of the property controls' context menus, which the control base adds.
target_sources(sarnel_controls PRIVATE ${_deck}/PropertyMenuCommands.cpp ${_deck}/PropertyMenuCommands.h)
# The control-surface side of bindable controls.
set(_controls ${SARNEL_SRC}/Controls)
target_sources(sarnel_controls PRIVATE
    ${_controls}/ControlSurfaceBindableSource.cpp ${_controls}/ControlSurfaceBindableSource.h)
set(_deck_files AutoHideScrollBar BusMeterPanel DataDropControl DeckButtonIcons DeckControls DeckFaderControl DeckGridLayout
    ADSRModulatorPanel BuiltInEffectPanels ConvolutionReverbEffectPanel LoudnessMeterPanel MultibandEqEffectPanel DeckDrawerSections DeckUnitGraphicsWidget LogicDeckWidget PluginIssueOverlay DeckPanel DeckPanelGroupWidget DeckPanelsLayout DeckStackWidget TriggerBehaviourPanels DeckWidget DialControl EffectMeterGraphicsWidget
    EffectsDeckTab EffectsUnitPanel ModulationDeckWidget
    EventMacrosDeckUnitGraphicsWidget SoundTriggerControls VerticalGraphicsLayout)
set(_deck_sources)
foreach(_file ${_deck_files})
    list(APPEND _deck_sources ${_deck}/${_file}.cpp ${_deck}/${_file}.h)
endforeach()
add_library(sarnel_deck STATIC ${_deck_sources} ${SARNEL_RESOURCES}/DeckIcons.qrc)
zevo_warnings(sarnel_deck)
zevo_use_pch(sarnel_deck sarnel_pch)
target_include_directories(sarnel_deck PUBLIC ${SARNEL_SRC})
target_link_libraries(sarnel_deck PUBLIC sarnel_controls sarnel_app sarnel_model Qt5::Widgets)
# The envelope editor's points are the event editor's curve points.
target_link_libraries(sarnel_deck PUBLIC sarnel_eventeditor)

set(_deck_tests ${SARNEL_TESTS}/deck)
zevo_add_gtest(sarnel_deck_tests QT
    SOURCES
        ${_deck_tests}/AHDSREditorTest.cpp
        ${_deck_tests}/BuiltInEffectPanelsTest.cpp
        ${_deck_tests}/ControlContextTest.cpp
        ${_deck_tests}/ConvolutionReverbPanelTest.cpp
        ${_deck_tests}/DeckButtonIconsTest.cpp
        ${_deck_tests}/DeckControlsTest.cpp
        ${_deck_tests}/DeckPanelTest.cpp
        ${_deck_tests}/DeckReopenTest.cpp
        ${_deck_tests}/DeckRuntimeTest.cpp
        ${_deck_tests}/DeckStackTest.cpp
        ${_deck_tests}/DescribedObject.h
        ${_deck_tests}/DropZoneAndFaderTest.cpp
        ${_deck_tests}/DeckTestSupport.h
        ${_deck_tests}/DeckUnitsAndDrawersTest.cpp
        ${_deck_tests}/EditProtocolTest.cpp
        ${_deck_tests}/EffectPanelScreenshotTest.cpp
        ${_deck_tests}/EffectPanelsAndMetersTest.cpp
        ${_deck_tests}/LoudnessMeterPanelTest.cpp
        ${_deck_tests}/MultibandEqPanelTest.cpp
        ${_deck_tests}/MultiplePropertyControlTest.cpp
        ${_deck_tests}/PropertyMenuTest.cpp
        ${_deck_tests}/SoundTriggerControlsTest.cpp
        ${_deck_tests}/TriggerBehaviourPanelsTest.cpp
        ${_deck_tests}/UniqueNamesTest.cpp
    LIBS sarnel_deck sarnel_controls sarnel_app sarnel_model sarnel_schema_resources Qt5::Test)
if(TARGET sarnel_deck_tests)
    target_include_directories(sarnel_deck_tests PRIVATE ${SARNEL_TESTS}/app ${SARNEL_TESTS}/controls
        ${SARNEL_TESTS}/model/Runtime)
endif()
# The plug-in libraries the engine's tests build fill the effects deck's plug-in menu.
zevo_test_paths(sarnel_deck_tests SCREENSHOT_FOLDER ${CMAKE_BINARY_DIR}
    PLUGIN_LIBRARIES ${CMAKE_BINARY_DIR}/tests/plugin_libraries)
foreach(_variant 7 9)
    if(TARGET sarnel_deck_tests AND TARGET zevo_test_plugins_${_variant})
        add_dependencies(sarnel_deck_tests zevo_test_plugins_${_variant})
    endif()
endforeach()

# A deck dial's drag heard through the audition's WAV writer.
zevo_add_gtest(sarnel_deck_wav_tests QT
    SOURCES ${_deck_tests}/DeckWavRenderTest.cpp ${SARNEL_TESTS}/model/ToolSettingsBinding.cpp
    LIBS sarnel_deck sarnel_controls sarnel_app sarnel_model sarnel_persistence sarnel_schema_resources Qt5::Test)
if(TARGET sarnel_deck_wav_tests)
    target_include_directories(sarnel_deck_wav_tests PRIVATE ${SARNEL_TESTS}/app ${SARNEL_TESTS}/model
        ${SARNEL_TESTS}/model/Runtime ${SARNEL_TESTS}/persistence)
endif()

# What a drag on a deck control costs against a bare property write.
zevo_add_bench(sarnel_deck_bench QT
    SOURCES ${SARNEL_BENCH}/deck/DeckEditBenchmark.cpp ${SARNEL_BENCH}/deck/MultibandEqDragBenchmark.cpp
    LIBS sarnel_deck sarnel_controls sarnel_app sarnel_model sarnel_schema_resources)
if(TARGET sarnel_deck_bench)
    target_include_directories(sarnel_deck_bench PRIVATE ${SARNEL_TESTS}/app)
endif()

target_sources(sarnel_deck PRIVATE ${_deck}/DeckItemHelpers.h)

# The effects deck: its units, placeholders, panel factory and menus, the generic plug-in panels
# and the panels drawn for known plug-ins of other firms, with the fader panel and the images
# they show.
set(_effects_deck_files AudioGamingPanels CustomPluginPanelBinding CustomPluginPanelControls DearVRPanels
    DehumaniserPanels DirectivityPatternGraph EffectsDeckWidget EffectsDummyPlaceHolder EffectsUnitGraphicsWidget
    GoogleVRPanels McDSPLimiterEffectPanel PluginEffectPanel PluginLogoGraphicsWidget PluginPanelSelection
    PluginSoundPanel SpatialiserPluginAccessors SpatialiserPluginPanels)
foreach(_file ${_effects_deck_files})
    target_sources(sarnel_deck PRIVATE ${_deck}/${_file}.cpp ${_deck}/${_file}.h)
endforeach()
target_sources(sarnel_deck PRIVATE ${_deck}/EffectsDeckMenus.cpp ${_deck}/EffectsDeckPanelFactory.cpp
    ${SARNEL_SRC}/Panels/MixerFaderPanel.cpp ${SARNEL_SRC}/Panels/MixerFaderPanel.h
    ${SARNEL_RESOURCES}/EffectsDeckIcons.qrc)

# Built into the deck's test program, so its libraries are linked once.
zevo_add_gtest(sarnel_effectsdeck_tests QT GROUP sarnel_deck_tests
    SOURCES
        ${_deck_tests}/EffectsDeckTestSupport.h
        ${_deck_tests}/CustomPluginPanelBindingTest.cpp
        ${_deck_tests}/CustomPluginPanelsTest.cpp
        ${_deck_tests}/DistanceAttenuationGraphTest.cpp
        ${_deck_tests}/EffectsDeckWidgetTest.cpp
        ${_deck_tests}/EffectsDeckMenusTest.cpp
        ${_deck_tests}/PluginEffectPanelTest.cpp
        ${_deck_tests}/SpatialiserPluginPanelsTest.cpp
    LIBS sarnel_deck sarnel_controls sarnel_app sarnel_model sarnel_schema_resources Qt5::Test)
if(TARGET sarnel_effectsdeck_tests)
    target_include_directories(sarnel_effectsdeck_tests PRIVATE ${SARNEL_TESTS}/app ${SARNEL_TESTS}/controls
        ${SARNEL_TESTS}/deck ${SARNEL_TESTS}/model/Runtime)
endif()

# "Zevo Lowpass" added from the rack's menu, heard through the audition's WAV writer.
zevo_add_gtest(sarnel_effectsdeck_wav_tests QT GROUP sarnel_deck_wav_tests
    SOURCES ${_deck_tests}/EffectsDeckWavRenderTest.cpp ${SARNEL_TESTS}/model/ToolSettingsBinding.cpp
    LIBS sarnel_deck sarnel_controls sarnel_app sarnel_model sarnel_persistence sarnel_schema_resources Qt5::Test)
if(TARGET sarnel_effectsdeck_wav_tests)
    target_include_directories(sarnel_effectsdeck_wav_tests PRIVATE ${SARNEL_TESTS}/app ${SARNEL_TESTS}/model
        ${SARNEL_TESTS}/model/Runtime ${SARNEL_TESTS}/persistence ${SARNEL_TESTS}/controls ${SARNEL_TESTS}/deck)
endif()

# Showing a bus against building its panels and units directly.
zevo_add_bench(sarnel_effectsdeck_bench QT
    SOURCES ${SARNEL_BENCH}/deck/EffectsDeckBenchmark.cpp
    LIBS sarnel_deck sarnel_controls sarnel_app sarnel_model sarnel_schema_resources)
if(TARGET sarnel_effectsdeck_bench)
    target_include_directories(sarnel_effectsdeck_bench PRIVATE ${SARNEL_TESTS}/app)
endif()

# The example project's event editor window with a bus's effects deck and an instrument's deck shown,
# built into the mixer window's test program, which opens the example's windows too.
zevo_add_gtest(sarnel_event_editor_decks_tests QT GROUP sarnel_mixer_tests
    SOURCES ${_deck_tests}/EventEditorDecksWindowTest.cpp ${SARNEL_TESTS}/controls/TypedNumberForms.h
    LIBS sarnel_app sarnel_audio sarnel_deck sarnel_model sarnel_schema_resources Qt5::Test)
if(TARGET sarnel_event_editor_decks_tests)
    target_include_directories(sarnel_event_editor_decks_tests PRIVATE ${SARNEL_TESTS}/app ${SARNEL_TESTS}/controls
        ${SARNEL_TESTS}/workspace)
endif()
