# The window shell of an open project (part of sarnel_app): workspace windows and their list,
# request actions and menus, the status bar and its indicators, the project commands the
# windows bind (save, revert, undo and redo); their tests have an executable of their own.
set(_workspace_sources
    BusyIndication CreateMenu CrashMenu EditMenu FileMenu FlashingTimer HelpMenu LiveUpdateIndicator MenuBarScriptable
    ModalDimmingOverlay PaneFocusNavigator PlatformsSelectorComboBox PreferencesDialog RevertToSavedCommand SaveCommand
    ScriptsMenu StatusBarIndicator TallixMenu ToggleBoolPropertyCommand UndoRedoCommand ValidationIndicator
    ViewMenu WindowMenu WindowStacking WorkspaceMenu WorkspaceMenuBar WorkspaceStatusBar WorkspaceWindow WorkspaceWindowArea
    WorkspaceWindowEventAction)
set(_workspace_files)
foreach(_name ${_workspace_sources})
    list(APPEND _workspace_files ${SARNEL_SRC}/Workspace/${_name}.cpp ${SARNEL_SRC}/Workspace/${_name}.h)
endforeach()
target_sources(sarnel_app PRIVATE ${_workspace_files})
# The X server's stacking of the windows, asked through the toolkit's own connection.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(sarnel_app PRIVATE PkgConfig::XCB)
# The preference pages the dialog hosts.
target_sources(sarnel_app PRIVATE
    ${SARNEL_SRC}/AudioBin/AudioBinSettings.cpp ${SARNEL_SRC}/AudioBin/AudioBinSettings.h
    ${SARNEL_SRC}/BuildSettingsWidget.cpp ${SARNEL_SRC}/BuildSettingsWidget.h
    ${SARNEL_SRC}/PlatformsEditor.cpp ${SARNEL_SRC}/PlatformsEditor.h)

set(_workspace_tests ${SARNEL_TESTS}/workspace)
zevo_add_gtest(sarnel_workspace_tests QT
    SOURCES
        ${_workspace_tests}/CrashMenuTest.cpp
        ${_workspace_tests}/ExampleBrowsingTest.cpp
        ${_workspace_tests}/ExampleEditorTest.cpp
        ${_workspace_tests}/WorkspaceWindowSizeAndBusyTest.cpp
        ${_workspace_tests}/LegibilityTest.cpp
        ${_workspace_tests}/LoadEveryEventTest.cpp
        ${_workspace_tests}/PaneFocusTest.cpp
        ${_workspace_tests}/WorkspaceEndToEndTest.cpp
        ${_workspace_tests}/WorkspaceMenuTest.cpp
        ${_workspace_tests}/WorkspaceStatusBarTest.cpp
        ${_workspace_tests}/WorkspaceTestSupport.h
        ${_workspace_tests}/WorkspaceWindowEventMapTest.cpp
        ${_workspace_tests}/WorkspaceWindowTest.cpp
    LIBS sarnel_app sarnel_audio sarnel_model sarnel_schema_resources sarnel_example_writer sarnel_large_project Qt5::Test)
if(TARGET sarnel_workspace_tests)
    target_include_directories(sarnel_workspace_tests PRIVATE ${SARNEL_TESTS}/app)
    # The example's copy gets its plug-ins, as a designer's has them, from the engine tests' plug-in libraries.
    foreach(_plugin zevo_test_plugins_7 zevo_test_plugins_10)
        if(TARGET ${_plugin})
            add_dependencies(sarnel_workspace_tests ${_plugin})
        endif()
    endforeach()
endif()
# The example project is the end-to-end test's fixture; window screenshots go into the build folder.
zevo_test_paths(sarnel_workspace_tests
    EXAMPLE_PROJECT_PATH ${PROJECT_SOURCE_DIR}/examples/Example
    PLUGIN_LIBRARIES ${CMAKE_BINARY_DIR}/tests/plugin_libraries
    SCREENSHOT_FOLDER ${CMAKE_BINARY_DIR})

zevo_add_bench(sarnel_workspace_bench QT
    SOURCES ${SARNEL_BENCH}/workspace/WorkspaceRoutingBenchmark.cpp ${SARNEL_BENCH}/workspace/ProjectCloseBenchmark.cpp
    LIBS sarnel_app sarnel_model sarnel_schema_resources)
