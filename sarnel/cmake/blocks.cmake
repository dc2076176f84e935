# Building blocks of the editors, decks and forms: graphics layouts and expanding views, the
# drop-down and data drop, the fading overlay, clone painter and object connector (in
# sarnel_controls); the path field, progress dialog and callout popup (in sarnel_app). Their
# tests join the controls' test program.
target_sources(sarnel_app PRIVATE
    ${SARNEL_SRC}/Controls/PathLineEdit.cpp
    ${SARNEL_SRC}/Controls/PathLineEdit.h)

set(_blocks ${SARNEL_SRC}/Controls)
set(_blocks_files DataDropWidget DropdownGraphicsWidget ExpandingGraphicsViewWithLinearLayout ExpandingSceneGraphicsViews GraphicsLinearLayout TwoColumnGraphicsLayout)
set(_blocks_sources)
foreach(_file ${_blocks_files})
    list(APPEND _blocks_sources ${_blocks}/${_file}.cpp ${_blocks}/${_file}.h)
endforeach()
target_sources(sarnel_controls PRIVATE ${_blocks_sources})

set(_blocks_tests ${SARNEL_TESTS}/controls)
zevo_add_gtest(sarnel_blocks_tests QT GROUP sarnel_controls_tests
    SOURCES
        ${_blocks_tests}/DropdownAndDataDropTest.cpp
        ${_blocks_tests}/ExpandingViewsTest.cpp
        ${_blocks_tests}/GraphicsLayoutsTest.cpp
        ${_blocks_tests}/PathLineEditTest.cpp
    LIBS sarnel_controls sarnel_app sarnel_model sarnel_schema_resources Qt5::Test)
if(TARGET sarnel_blocks_tests)
    target_include_directories(sarnel_blocks_tests PRIVATE ${SARNEL_TESTS}/app ${SARNEL_TESTS}/audio ${SARNEL_TESTS}/controls)
endif()

# GraphicsLinearLayout's geometry pass against Qt's linear layout over the visible items.
zevo_add_bench(sarnel_blocks_bench QT GROUP sarnel_controls_bench
    SOURCES ${SARNEL_BENCH}/controls/GraphicsLinearLayoutBenchmark.cpp
    LIBS sarnel_controls)
