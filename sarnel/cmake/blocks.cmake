# Building blocks of the editors, decks and forms: graphics layouts and expanding views, the
# drop-down and data drop, the fading overlay, clone painter and callout popup (in
# sarnel_controls), the path field (in sarnel_app), the object connector (in sarnel_framework)
# and the tree model's header item (beside the model). Their tests join the controls' test program.
target_sources(sarnel_app PRIVATE
    ${SARNEL_SRC}/Controls/PathLineEdit.cpp
    ${SARNEL_SRC}/Controls/PathLineEdit.h)

set(_blocks ${SARNEL_SRC}/Controls)
set(_blocks_files ClonePainter DataDropWidget DropdownGraphicsWidget ExpandingGraphicsViewWithLinearLayout
    ExpandingSceneGraphicsViews FadingGraphicsItem GraphicsLinearLayout ListGraphicsLayout PopupWidget
    TwoColumnGraphicsLayout)
set(_blocks_sources)
foreach(_file ${_blocks_files})
    list(APPEND _blocks_sources ${_blocks}/${_file}.cpp ${_blocks}/${_file}.h)
endforeach()
target_sources(sarnel_controls PRIVATE ${_blocks_sources})
target_sources(sarnel_framework PRIVATE
    ${SARNEL_SRC}/Framework/ObjectConnectorHelper.cpp
    ${SARNEL_SRC}/Framework/ObjectConnectorHelper.h)
# The tree model of every tree pane and its items, low enough for the assets' tree to stand on.
target_sources(sarnel_framework PRIVATE
    ${SARNEL_SRC}/Browser/TreeItem.cpp
    ${SARNEL_SRC}/Browser/TreeItem.h
    ${SARNEL_SRC}/Browser/TreeModel.cpp
    ${SARNEL_SRC}/Browser/TreeModel.h)

set(_blocks_tests ${SARNEL_TESTS}/controls)
zevo_add_gtest(sarnel_blocks_tests QT GROUP sarnel_controls_tests
    SOURCES
        ${_blocks_tests}/AnimationAndPaintingTest.cpp
        ${_blocks_tests}/BlocksScreenshotTest.cpp
        ${_blocks_tests}/DropdownAndDataDropTest.cpp
        ${_blocks_tests}/ExpandingViewsTest.cpp
        ${_blocks_tests}/GraphicsLayoutsTest.cpp
        ${_blocks_tests}/GraphicsTestItems.h
        ${SARNEL_TESTS}/framework/ObjectConnectorHelperTest.cpp
        ${_blocks_tests}/PathLineEditTest.cpp
        ${_blocks_tests}/PopupWidgetTest.cpp
    LIBS sarnel_controls sarnel_app sarnel_model sarnel_schema_resources Qt5::Test)
if(TARGET sarnel_blocks_tests)
    target_include_directories(sarnel_blocks_tests PRIVATE ${SARNEL_TESTS}/app ${SARNEL_TESTS}/audio ${SARNEL_TESTS}/controls)
endif()

# The flashing clock in a process of its own: its first instance must be made by the test.
zevo_add_gtest(sarnel_flashing_timer_tests QT
    SOURCES ${SARNEL_TESTS}/workspace/FlashingTimerTest.cpp
    LIBS sarnel_app Qt5::Test)

# GraphicsLinearLayout's geometry pass against Qt's linear layout over the visible items.
zevo_add_bench(sarnel_blocks_bench QT GROUP sarnel_controls_bench
    SOURCES ${SARNEL_BENCH}/controls/GraphicsLinearLayoutBenchmark.cpp
    LIBS sarnel_controls)
