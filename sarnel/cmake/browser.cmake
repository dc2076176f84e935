# The browser panes' tree model, row content, widgets and controllers (in sarnel_app; the tree
# model itself beside the source-control trees). Their tests form one program.
target_sources(sarnel_app PRIVATE
    ${SARNEL_SRC}/Browser/ObjectDragData.cpp
    ${SARNEL_SRC}/Browser/ObjectDragData.h
    ${SARNEL_SRC}/Browser/ObjectHelpers.cpp
    ${SARNEL_SRC}/Browser/ObjectHelpers.h
    ${SARNEL_SRC}/Browser/EditorPaneLayout.cpp
    ${SARNEL_SRC}/Browser/EditorPaneLayout.h
    ${SARNEL_SRC}/Browser/EventsBrowserController.cpp
    ${SARNEL_SRC}/Browser/EventsBrowserController.h
    ${SARNEL_SRC}/Browser/TriggerableMenu.cpp
    ${SARNEL_SRC}/Browser/TriggerableMenu.h
    ${SARNEL_SRC}/Browser/WorkspaceBrowserController.cpp
    ${SARNEL_SRC}/Browser/WorkspaceBrowserController.h)

zevo_add_gtest(sarnel_browser_model_tests QT GROUP sarnel_browser_tests
    SOURCES
        ${SARNEL_TESTS}/browser/BrowserWidgetTest.cpp
        ${SARNEL_TESTS}/browser/EditorPaneLayoutTest.cpp
        ${SARNEL_TESTS}/browser/EventsBrowserTest.cpp
        ${SARNEL_TESTS}/browser/FilterDelegateTest.cpp
        ${SARNEL_TESTS}/browser/ObjectHelpersTest.cpp
        ${SARNEL_TESTS}/browser/TreeModelTest.cpp
        ${SARNEL_TESTS}/browser/WorkspaceBrowserTest.cpp
    LIBS sarnel_app sarnel_audio sarnel_model sarnel_schema_resources Qt5::WebChannel Qt5::Test)
if(TARGET sarnel_browser_model_tests)
    target_include_directories(sarnel_browser_model_tests PRIVATE ${SARNEL_TESTS}/browser ${SARNEL_TESTS}/app ${SARNEL_TESTS}/audio
        ${SARNEL_TESTS}/commands)
endif()
zevo_test_paths(sarnel_browser_model_tests SCREENSHOT_FOLDER ${CMAKE_BINARY_DIR})

# The events pane's filter and row building against Qt's standard models over 10,000 events; a rename
# and the load's sort in folders of 1,000 to 16,000 events.
zevo_add_bench(sarnel_browser_bench QT
    SOURCES ${SARNEL_BENCH}/browser/BrowserPaneBenchmark.cpp ${SARNEL_BENCH}/browser/FolderOrderBenchmark.cpp
    LIBS sarnel_app sarnel_model sarnel_schema_resources Qt5::Test)
