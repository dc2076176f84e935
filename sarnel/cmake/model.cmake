# Selection, observer nodes, bulk editing, property accessors and value curves
# (sarnel_propertyaccess); automatable objects, property descriptors, automation and
# audio tracks with their runtime twins (sarnel_model).
set(_pa_sources
    BulkEditEvaluator BulkEditModel BulkEditResult BulkEditWatcher CurveDrawing CurveSegment CurveStrategy CurveText EmptyMatcher
    FixedListMatcher LinearCurveSegment LinearCurveStrategy LinearPiecewiseCurveStrategy
    ManagedObjectSelectionModel Matcher MusicalTime ObserverNode PassThroughMatcher PiecewiseCurveStrategy SegmentCurveStrategy TypedNumber
    PropertyAccessor PropertyDescriptorSet PropertyObserverNode PropertyValueMatcher RelationshipObserverNode
    RelationshipPathMatcher RootObserverNode ToOneMatcher)
set(_pa_files
    ${SARNEL_SRC}/PropertyAccessorInterface.h
    # The descriptor base is what accessors call; its kinds live in sarnel_model.
    ${SARNEL_SRC}/Model/PropertyDescriptor.cpp
    ${SARNEL_SRC}/Model/PropertyDescriptor.h)
foreach(_name ${_pa_sources})
    list(APPEND _pa_files ${SARNEL_SRC}/${_name}.h)
    if(EXISTS ${SARNEL_SRC}/${_name}.cpp)
        list(APPEND _pa_files ${SARNEL_SRC}/${_name}.cpp)
    endif()
endforeach()

add_library(sarnel_propertyaccess STATIC ${_pa_files})
zevo_warnings(sarnel_propertyaccess)
zevo_use_pch(sarnel_propertyaccess sarnel_pch)
target_include_directories(sarnel_propertyaccess PUBLIC ${SARNEL_SRC})
target_link_libraries(sarnel_propertyaccess PUBLIC Qt5::Core Qt5::Gui)
if(TARGET sarnel_objectmodel)
    target_link_libraries(sarnel_propertyaccess PUBLIC sarnel_objectmodel)
endif()

set(_model_sources
    AnglePropertyDescriptor BoolPropertyDescriptor DataPropertyDescriptor DecibelPropertyDescriptor
    EnumPropertyDescriptor FlagsPropertyDescriptor FloatPropertyDescriptor FrequencyPropertyDescriptor
    IntPropertyDescriptor LabelledPercentagePropertyDescriptor MillisecondPropertyDescriptor
    NumericPropertyDescriptor PercentagePropertyDescriptor PlainNumberPropertyDescriptor RatioPropertyDescriptor
    SemitonePropertyDescriptor TextPropertyDescriptor TimelinePropertyDescriptor UnitPropertyDescriptor
    AudioTrack AutomatableObject AutomationCurve AutomationModelClasses AutomationPoint AutomationTrack
    GameParameter Module Modulator Parameter ParameterProperty RandomizerModulator SidechainModulator Snapshot SnapshotGroup SnapshotModule SnapshotProperty SnapshotTrack Track
    AudioTable Bank BankAudioTable BankFolder EventFolder Folder MasterBank MasterBankFolder MasterEventFolder NewObject WorkspaceItem
    Tag TagFolder WorkspaceChangelist WorkspaceModelClasses Mixer MixerBus MixerGroup MixerInput MixerMaster
    MixerReturn MixerStrip MixerVCA UiMixerView UiMonitorController
    Encodable EncodingSetting NewProjectContent Platform ProjectSettings
    BuiltInEffect BuiltInEffectScales ChannelMixEffect ConvolutionReverbEffect DelayEffects EffectChain EffectModelClasses FilterEffects
    FilterPropertyAccessor LevelEffects LoudnessMeter ModulationEffects MultibandEqEffect OfflineImpulseProcessor Plugin PluginEffect PluginParameters PluginSound PanBlendPropertyDescriptor
    SFXReverbEffect SpatialPropertyAccessors ThreeEQEffect MixerBusEffectChain MixerBusFader MixerBusMeterData MixerBusPanner MixerEffect MixerSend Sidechain Runtime/RuntimeEffect
    Runtime/RuntimeAutomationScale Runtime/RuntimeBank Runtime/RuntimePathSource Runtime/RuntimeBuiltInAutomationScales
    Runtime/RuntimeBuiltInEffect Runtime/RuntimeBuiltInParameterMap Runtime/RuntimeBusPanner Runtime/RuntimeEffectPlugins
    Runtime/RuntimeSendEffect Runtime/RuntimeSidechain
    Runtime/RuntimeStrip Runtime/RuntimeVCA
    Runtime/RuntimeAutomatableObjectProperty Runtime/RuntimeAutomationCurve Runtime/RuntimeAutomationTrack
    Runtime/RuntimeLink Runtime/ValidMemberSet Runtime/RuntimeObject Runtime/RuntimeValidityWatcher Runtime/RuntimeGuid
    Runtime/RuntimeAutomatableObject Runtime/RuntimeAudioTrack Runtime/RuntimeParameterCondition
    Runtime/RuntimeBusEffectChain
    # Events: parameters, timeline, tracks and the event mixer, markers, instruments.
    BuiltInParameters Event EventAutomatableProperties EventCopy EventMixer EventModelClasses FadeCurve
    GroupTrack Marker MarkerTrack ParameterCondition Quantization Ruler Sound SpatialEffects Timeline TimelineRuler UserProperty
    ADSRModulator AutopitchModulator GameParameterDescriptors IntensityCurve ModulationDepthPropertyDescriptor
    ModuleUiLabelPropertyAccessor OrderedDescriptorTable ParameterMatcher SwitchedPropertyAccessors GameParameterRuler
    VoiceStealingBehavior MultiSound PlayPercentage SoundScatterer EventSound ParameterRange
    TransitionMarker TransitionSounds TransitionTimeline
    EventBulkEditEvaluator EventMatchers
    # The check of stored values against their schema types and descriptor ranges.
    PropertyValueCheck
    Runtime/RuntimeAutomationScale Runtime/RuntimeModulator Runtime/RuntimeADSRModulator
    Runtime/RuntimeAutopitchModulator Runtime/RuntimeRandomizerModulator
    Runtime/RuntimeSidechainModulator Runtime/RuntimeSoundContainer Runtime/RuntimeMultiSound Runtime/RuntimeSoundScatterer
    Runtime/RuntimeParameterProperty Runtime/RuntimeParameterAutoMapping Runtime/RuntimeTransitionMarker
    Runtime/RuntimeTransitionModule Runtime/RuntimeTransitionTimeline
    Runtime/RuntimeEvent Runtime/RuntimeEventAutomatableProperties Runtime/RuntimeEventMasterBus
    Runtime/RuntimeMarker Runtime/RuntimeModule Runtime/RuntimeParameter Runtime/RuntimeTimeline
    # Instrument, sound and audio file twins.
    Runtime/RuntimeSound Runtime/RuntimeSingleSound Runtime/RuntimeProgrammerSound Runtime/RuntimeAudioFile
    Runtime/RuntimeEventSound Runtime/RuntimePlugin Runtime/RuntimePluginSound
    # Snapshot twins.
    Runtime/RuntimeSnapshot Runtime/RuntimeSnapshotModule Runtime/RuntimeSnapshotProperty
    Runtime/RuntimeUserProperty)
set(_model_files
    ${SARNEL_SRC}/AssetBulkEditEvaluator.cpp
    ${SARNEL_SRC}/AssetBulkEditEvaluator.h
    ${SARNEL_SRC}/PlatformEncodingSettingMatcher.cpp
    ${SARNEL_SRC}/PlatformEncodingSettingMatcher.h
    # Compiled here because it reaches into the automation classes.
    ${SARNEL_SRC}/AutomatablePropertyAccessor.cpp
    ${SARNEL_SRC}/AutomatablePropertyAccessor.h
    ${SARNEL_SRC}/LivePropertyObserver.cpp
    ${SARNEL_SRC}/LivePropertyObserver.h
    ${SARNEL_SRC}/LivePropertyPoller.cpp
    ${SARNEL_SRC}/LivePropertyPoller.h
    ${SARNEL_SRC}/RangePropertyAccessor.cpp
    ${SARNEL_SRC}/RangePropertyAccessor.h
    ${SARNEL_SRC}/CurveShape.cpp
    ${SARNEL_SRC}/CurveShape.h
    ${SARNEL_SRC}/TimeDisplay.cpp
    ${SARNEL_SRC}/TimeDisplay.h
    # The parameter twins' shared poll clock.
    ${SARNEL_SRC}/TimerWithTimeElapsed.cpp
    ${SARNEL_SRC}/TimerWithTimeElapsed.h
    # The event's 3D state and instrument check, split from Event.cpp.
    ${SARNEL_SRC}/Model/Event3DResponse.cpp
    # What PluginInfo and WorkspacePlugins make and compare of plug-in records.
    ${SARNEL_SRC}/Model/PluginInfoModel.cpp
    # A game parameter's instrument placement, split from RuntimeParameter.cpp.
    ${SARNEL_SRC}/Model/Runtime/RuntimeGameParameterModules.cpp
    # An event twin's audition transport, split from RuntimeEvent.cpp.
    ${SARNEL_SRC}/Model/Runtime/RuntimeEventTransport.cpp)
foreach(_name ${_model_sources})
    list(APPEND _model_files ${SARNEL_SRC}/Model/${_name}.h)
    if(EXISTS ${SARNEL_SRC}/Model/${_name}.cpp)
        list(APPEND _model_files ${SARNEL_SRC}/Model/${_name}.cpp)
    endif()
endforeach()

add_library(sarnel_model STATIC ${_model_files})
zevo_warnings(sarnel_model)
zevo_use_pch(sarnel_model sarnel_pch)
target_include_directories(sarnel_model PUBLIC ${SARNEL_SRC})
target_link_libraries(sarnel_model PUBLIC sarnel_propertyaccess Qt5::Core Qt5::Gui)

find_package(Qt5 5.15 COMPONENTS Test)
set(_model_tests ${SARNEL_TESTS}/model)
zevo_add_gtest(sarnel_model_tests QT
    SOURCES
        ${_model_tests}/AudioTrackTest.cpp
        ${_model_tests}/AutomatableAccessorTest.cpp
        ${_model_tests}/AutomationCurveTest.cpp
        ${_model_tests}/AutomationTestObjects.cpp
        ${_model_tests}/AutomationTrackTest.cpp
        ${_model_tests}/EventFolderOrderTest.cpp
        ${_model_tests}/AutomationTestObjects.h
        ${_model_tests}/AutomationTestSupport.h
        ${_model_tests}/DescriptorFixtures.cpp
        ${_model_tests}/DescriptorFixtures.h
        ${_model_tests}/PropertyDescriptorTest.cpp
        ${_model_tests}/TimeDisplayTest.cpp
        ${_model_tests}/ToolSettingsBinding.cpp
    LIBS sarnel_model Qt5::Test)
zevo_test_paths(sarnel_model_tests MODEL_TEST_DATA ${_model_tests}/data)

set(_pa_tests ${SARNEL_TESTS}/propertyaccess)
zevo_add_gtest(sarnel_propertyaccess_tests QT
    SOURCES
        ${_pa_tests}/AccessTestObjects.cpp
        ${_pa_tests}/AccessTestObjects.h
        ${_pa_tests}/AccessTestSupport.h
        ${_pa_tests}/BulkEditTest.cpp
        ${_pa_tests}/CurveStrategyTest.cpp
        ${_pa_tests}/MusicalTimeTest.cpp
        ${_pa_tests}/ObserverNodeTest.cpp
        ${_pa_tests}/PropertyAccessorTest.cpp
        ${_pa_tests}/SelectionModelTest.cpp
        ${_pa_tests}/TypedNumberTest.cpp
    LIBS sarnel_model Qt5::Test)
zevo_test_paths(sarnel_propertyaccess_tests PROPERTYACCESS_TEST_DATA ${_pa_tests}/data)

# The automation classes against the tool's own schema.
if(TARGET sarnel_schema_resources)
    zevo_add_gtest(sarnel_model_schema_tests QT GROUP sarnel_model_tests
        SOURCES ${_model_tests}/ToolSchemaAutomationTest.cpp
        LIBS sarnel_model sarnel_schema_resources)
    # The project tree, mixer and settings classes in open projects of the tool's schema.
    zevo_add_gtest(sarnel_project_model_tests QT GROUP sarnel_model_tests
        SOURCES
            ${_model_tests}/ProjectModelTestSupport.h
            ${_model_tests}/AudioTableTest.cpp
            ${_model_tests}/BankBuildTest.cpp
            ${_model_tests}/BuiltInEffectsTest.cpp
            ${_model_tests}/BusFormatTest.cpp
            ${_model_tests}/BusPannerTest.cpp
            ${_model_tests}/ChannelMixEffectTest.cpp
            ${_model_tests}/ConvolutionReverbTest.cpp
            ${_model_tests}/EffectChainTest.cpp
            ${_model_tests}/EncodingSettingTest.cpp
            ${_model_tests}/MasterBankTest.cpp
            ${_model_tests}/MixerBusMeterDataTest.cpp
            ${_model_tests}/MixerRoutingTest.cpp
            ${_model_tests}/MixerStripTest.cpp
            ${_model_tests}/MonitoringTest.cpp
            ${_model_tests}/NewProjectTest.cpp
            ${_model_tests}/PluginLibrariesTest.cpp
            ${_model_tests}/PluginTestSupport.h
            ${_model_tests}/PluginRecordsTest.cpp
            ${_model_tests}/PluginSoundTest.cpp
            ${_model_tests}/PlatformActivationTest.cpp
            ${_model_tests}/SendTest.cpp
            ${_model_tests}/TagTest.cpp
            ${_model_tests}/WorkspaceTreeTest.cpp
            ${_model_tests}/TreeCycleWalkTest.cpp
            ${_model_tests}/ModelCheckTest.cpp
        LIBS sarnel_model sarnel_persistence sarnel_schema_resources Qt5::Test)
    # The plug-in libraries the engine's tests build, loaded through the sound system.
    zevo_test_paths(sarnel_project_model_tests PLUGIN_LIBRARIES ${CMAKE_BINARY_DIR}/tests/plugin_libraries)
    foreach(_variant 1 7 8 9 10)
        if(TARGET zevo_test_plugins_${_variant})
            add_dependencies(sarnel_model_tests zevo_test_plugins_${_variant})
        endif()
    endforeach()
    # Events, parameters, timeline, tracks and instruments in open projects.
    zevo_add_gtest(sarnel_event_model_tests QT GROUP sarnel_model_tests
        SOURCES
            ${_model_tests}/EventDescriptorTest.cpp
            ${_model_tests}/EventModelTestSupport.h
            ${_model_tests}/AssetBulkEditTest.cpp
            ${_model_tests}/BankRuntimeLinksTest.cpp
            ${_model_tests}/BusPannerAutomationTest.cpp
            ${_model_tests}/EventResponseTest.cpp
            ${_model_tests}/EventTest.cpp
            ${_model_tests}/InstrumentTest.cpp
            ${_model_tests}/ModulatorTest.cpp
            ${_model_tests}/ModulatedSoundTestSupport.h
            ${_model_tests}/ContainerSoundTestSupport.h
            ${_model_tests}/MultiSoundTest.cpp
            ${_model_tests}/EventSoundTest.cpp
            ${_model_tests}/TransitionTest.cpp
            ${_model_tests}/EventContentsPersistenceTest.cpp
            ${_model_tests}/EventBulkEditTest.cpp
            ${_model_tests}/SoundScattererTest.cpp
            ${_model_tests}/ParameterMatcherTest.cpp
            ${_model_tests}/ParameterRangeTest.cpp
            ${_model_tests}/RulerDrawingTest.cpp
            ${_model_tests}/SnapshotAccessorTest.cpp
            ${_model_tests}/SnapshotTest.cpp
            ${_model_tests}/UserPropertyTest.cpp
            ${_model_tests}/TempoPointSupport.h
            ${_model_tests}/TimelineRulerTest.cpp
        LIBS sarnel_model sarnel_persistence sarnel_schema_resources Qt5::Test)
    # The runtime twins in open projects with a running sound system.
    zevo_add_gtest(sarnel_runtime_twin_tests QT GROUP sarnel_model_tests
        SOURCES
            ${_model_tests}/Runtime/RuntimeTwinTestSupport.h
            ${_model_tests}/Runtime/RuntimeObjectTest.cpp
            ${_model_tests}/Runtime/RuntimeEditRecorder.h
            ${_model_tests}/Runtime/RuntimeAutomatableObjectPropertyTest.cpp
            ${_model_tests}/Runtime/RuntimeStripTest.cpp
            ${_model_tests}/Runtime/RuntimeParameterTest.cpp
            ${_model_tests}/Runtime/RuntimeAutomationCurveTest.cpp
            ${_model_tests}/Runtime/RuntimeEventTestSupport.h
            ${_model_tests}/Runtime/RuntimeEventTest.cpp
            ${_model_tests}/Runtime/RuntimeEventTransportTest.cpp
            ${_model_tests}/Runtime/RuntimeEventAuditionAudioTest.cpp
            ${_model_tests}/Runtime/RuntimeGameParameterAuditionTest.cpp
            ${_model_tests}/Runtime/RuntimeTimelineTest.cpp
            ${_model_tests}/Runtime/RuntimeTransitionTimelineTest.cpp
            ${_model_tests}/Runtime/InstrumentEditRecorder.h
            ${_model_tests}/Runtime/InstrumentTwinTestSupport.h
            ${_model_tests}/Runtime/RuntimeAudioFileTest.cpp
            ${_model_tests}/Runtime/RuntimeBuiltInAutomationScalesTest.cpp
            ${_model_tests}/Runtime/RuntimeModuleTest.cpp
            ${_model_tests}/Runtime/RuntimeNestedSoundTest.cpp
            ${_model_tests}/Runtime/RuntimeSingleSoundTest.cpp
            ${_model_tests}/Runtime/RuntimeContainerSoundTest.cpp
            ${_model_tests}/Runtime/RuntimeMarkerTest.cpp
            ${_model_tests}/Runtime/RuntimeMarkerPlaybackTest.cpp
            ${_model_tests}/Runtime/RuntimeMarkerTestSupport.h
            ${_model_tests}/Runtime/RuntimeConditionTest.cpp
            ${_model_tests}/Runtime/SoundModelTwinTest.cpp
            ${_model_tests}/Runtime/RuntimeModulatorTest.cpp
            ${_model_tests}/Runtime/EffectTwinTestSupport.h
            ${_model_tests}/Runtime/RuntimeEffectTest.cpp
            ${_model_tests}/Runtime/RuntimeBuiltInParameterMapTest.cpp
            ${_model_tests}/Runtime/RuntimeSendEffectTest.cpp
            ${_model_tests}/Runtime/RuntimePluginEffectTest.cpp
        LIBS sarnel_model sarnel_persistence sarnel_schema_resources Qt5::Test)
    zevo_add_gtest(sarnel_timer_with_time_elapsed_tests QT GROUP sarnel_model_tests
        SOURCES ${_model_tests}/TimerWithTimeElapsedTest.cpp
        LIBS sarnel_model Qt5::Test)
    # The audition heard in WAV files: panners, effects, containers, envelopes, VCAs, snapshots,
    # markers and sends in a running project.
    zevo_add_gtest(sarnel_audition_wav_tests QT GROUP sarnel_model_tests
        SOURCES
            ${_model_tests}/Runtime/AuditionWavTestSupport.h
            ${_model_tests}/Runtime/RuntimeBusPannerAudioTest.cpp
            ${_model_tests}/Runtime/RuntimeMixerAudioTest.cpp
            ${_model_tests}/Runtime/RuntimeLiveValueTest.cpp
            ${_model_tests}/Runtime/RuntimeInstrumentAudioTest.cpp
            ${_model_tests}/Runtime/RuntimeMarkerAudioTest.cpp
        LIBS sarnel_model sarnel_persistence sarnel_schema_resources Qt5::Test)
    # 1,000 instrument twins built and torn down, against the same through the runtime's handles.
    zevo_add_bench(sarnel_instrument_twin_bench QT
        SOURCES
            ${SARNEL_BENCH}/model/InstrumentTwinBenchmark.cpp
            ${SARNEL_BENCH}/model/TwinBenchSupport.h ${SARNEL_BENCH}/model/TwinBenchProject.h
            ${SARNEL_TESTS}/persistence/ProjectGraph.cpp
            ${SARNEL_TESTS}/persistence/ProjectGraph.h
        LIBS sarnel_model sarnel_persistence sarnel_schema_resources PkgConfig::PUGIXML)
    # A 256-entry multi sound built in index order through its twins, against the handles.
    zevo_add_bench(sarnel_container_twin_bench QT
        SOURCES
            ${SARNEL_BENCH}/model/ContainerTwinBenchmark.cpp
            ${SARNEL_BENCH}/model/TwinBenchSupport.h ${SARNEL_BENCH}/model/TwinBenchProject.h
            ${SARNEL_TESTS}/persistence/ProjectGraph.cpp
            ${SARNEL_TESTS}/persistence/ProjectGraph.h
        LIBS sarnel_model sarnel_persistence sarnel_schema_resources PkgConfig::PUGIXML)
    # Creating, saving and opening a project of 1,000 events.
    zevo_add_bench(sarnel_event_model_bench QT
        SOURCES
            ${SARNEL_BENCH}/model/EventModelBenchmark.cpp
            ${SARNEL_BENCH}/model/ConvolutionReverbBenchmark.cpp
            ${SARNEL_TESTS}/persistence/ProjectGraph.cpp
            ${SARNEL_TESTS}/persistence/ProjectGraph.h
        LIBS sarnel_model sarnel_persistence sarnel_schema_resources PkgConfig::PUGIXML)
    # A built-in effect property set through its twin, against the runtime parameter's handle.
    zevo_add_bench(sarnel_effect_twin_bench QT
        SOURCES
            ${SARNEL_BENCH}/model/EffectTwinBenchmark.cpp
            ${SARNEL_BENCH}/model/TwinBenchProject.h
            ${SARNEL_TESTS}/persistence/ProjectGraph.cpp
            ${SARNEL_TESTS}/persistence/ProjectGraph.h
        LIBS sarnel_model sarnel_persistence sarnel_schema_resources)
    # 1,000 events built and torn down through their twins, against the runtime's handles.
    zevo_add_bench(sarnel_runtime_twin_bench QT
        SOURCES
            ${SARNEL_BENCH}/model/RuntimeEventTwinBenchmark.cpp
            ${SARNEL_TESTS}/persistence/ProjectGraph.cpp
            ${SARNEL_TESTS}/persistence/ProjectGraph.h
        LIBS sarnel_model sarnel_persistence sarnel_schema_resources)
endif()
