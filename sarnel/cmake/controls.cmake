# The graphics controls of the editors, decks and mixer: dials, faders, meters, number boxes,
# labels and buttons, with the drag tracker, the control context and the control base they
# share. Its own test program drives them through an offscreen graphics view.
set(_controls ${SARNEL_SRC}/Controls)
set(_controls_files
    BusMeters ButtonGroup ButtonGroupGraphicsWidget ControlContext ControlGraphicsWidget CurveDragStepper
    DialGraphicsWidget EditableSimpleLabelGraphicsItem EffectMeters FaderBase FaderHandles MeterChannels
    MeterDelegate MinMaxFaderControl MouseDragTracker MultiplePropertyControlGraphicsWidget NumberBoxGraphicsWidget PropertyAccessorPopupLineEdit
    SimpleButtonGraphicsWidget SimpleLabelGraphicsItem SinglePropertyControlGraphicsWidget StylePainting)
set(_controls_sources ${_controls}/ControlSurfaceRenderer.h
    ${SARNEL_SRC}/AudioBin/PixmapGraphicsWidget.cpp ${SARNEL_SRC}/AudioBin/PixmapGraphicsWidget.h)

foreach(_file ${_controls_files})
    list(APPEND _controls_sources ${_controls}/${_file}.cpp ${_controls}/${_file}.h)
endforeach()
add_library(sarnel_controls STATIC ${_controls_sources} ${SARNEL_RESOURCES}/ControlsIcons.qrc)
zevo_warnings(sarnel_controls)
zevo_use_pch(sarnel_controls sarnel_pch)
target_include_directories(sarnel_controls PUBLIC ${SARNEL_SRC})
target_link_libraries(sarnel_controls PUBLIC sarnel_app sarnel_model sarnel_audio sarnel_framework Qt5::Widgets)

set(_controls_tests ${SARNEL_TESTS}/controls)
zevo_add_gtest(sarnel_controls_tests QT
    SOURCES
        ${_controls_tests}/ButtonTest.cpp
        ${_controls_tests}/ControlsTestSupport.h
        ${_controls_tests}/CurveShapeTest.cpp
        ${_controls_tests}/DeckSceneScreenshotTest.cpp
        ${_controls_tests}/DialTest.cpp
        ${_controls_tests}/FaderTest.cpp
        ${_controls_tests}/LabelTest.cpp
        ${_controls_tests}/MeterTest.cpp
        ${_controls_tests}/MouseDragTrackerTest.cpp
        ${_controls_tests}/NumberBoxTest.cpp
        ${_controls_tests}/PixmapGraphicsWidgetTest.cpp
        ${_controls_tests}/StyleTest.cpp
    LIBS sarnel_controls sarnel_app sarnel_model sarnel_schema_resources Qt5::Test)
if(TARGET sarnel_controls_tests)
    target_include_directories(sarnel_controls_tests PRIVATE ${SARNEL_TESTS}/app ${SARNEL_TESTS}/controls)
endif()

# Painting costs of the meters and faders against drawing their cached pictures alone.
zevo_add_bench(sarnel_controls_bench QT GROUP sarnel_controls_bench
    SOURCES ${SARNEL_BENCH}/controls/ControlPaintingBenchmark.cpp
    LIBS sarnel_controls sarnel_app sarnel_model sarnel_schema_resources)
if(TARGET sarnel_controls_bench)
    target_include_directories(sarnel_controls_bench PRIVATE ${SARNEL_TESTS}/app)
endif()
