# The asset browser (part of sarnel_app): the browser panes, the asset commands with their undo
# steps, drops on the asset tree and the assets window; their tests join the application's
# test program.
target_sources(sarnel_app PRIVATE
    ${SARNEL_SRC}/AssetBrowser/AssetBrowserController.cpp
    ${SARNEL_SRC}/AssetBrowser/AssetBrowserController.h
    ${SARNEL_SRC}/AssetBrowser/AssetCommands.cpp
    ${SARNEL_SRC}/AssetBrowser/AssetCommands.h
    ${SARNEL_SRC}/AssetBrowser/AssetDropJob.cpp
    ${SARNEL_SRC}/AssetBrowser/AssetDropJob.h
    ${SARNEL_SRC}/AssetBrowser/AssetEdits.cpp
    ${SARNEL_SRC}/AssetBrowser/AssetEdits.h
    ${SARNEL_SRC}/AssetBrowser/EventCreationDialog.cpp
    ${SARNEL_SRC}/AssetBrowser/EventCreationDialog.h
    ${SARNEL_SRC}/AssetBrowser/AssetRename.cpp
    ${SARNEL_SRC}/AssetBrowser/AssetRename.h
    ${SARNEL_SRC}/AssetBrowser/AudioFilesView.cpp
    ${SARNEL_SRC}/AssetBrowser/AudioFilesView.h
    ${SARNEL_SRC}/Browser/BrowserItemAdapter.cpp
    ${SARNEL_SRC}/Browser/BrowserItemAdapter.h
    ${SARNEL_SRC}/Browser/BrowserItemRefreshTracker.cpp
    ${SARNEL_SRC}/Browser/BrowserItemRefreshTracker.h
    ${SARNEL_SRC}/Browser/BrowserWidget.cpp
    ${SARNEL_SRC}/Browser/BrowserWidget.h
    ${SARNEL_SRC}/Browser/FilteringTreeView.cpp
    ${SARNEL_SRC}/Browser/FilteringTreeView.h
    ${SARNEL_SRC}/Browser/SearchBox.cpp
    ${SARNEL_SRC}/Browser/SearchBox.h
    ${SARNEL_SRC}/Browser/FileNameValidator.cpp
    ${SARNEL_SRC}/Browser/FileNameValidator.h
    ${SARNEL_SRC}/Browser/ManagedObjectBrowserController.cpp
    ${SARNEL_SRC}/Browser/ManagedObjectBrowserController.h
    ${SARNEL_SRC}/Browser/FilterDelegate.h
    ${SARNEL_SRC}/Browser/ManagedObjectFilterDelegate.cpp
    ${SARNEL_SRC}/Browser/ManagedObjectFilterDelegate.h
    ${SARNEL_SRC}/Browser/ManagedObjectItemDelegate.cpp
    ${SARNEL_SRC}/Browser/ManagedObjectItemDelegate.h
    ${SARNEL_SRC}/Browser/SourceControlItemDelegate.cpp
    ${SARNEL_SRC}/Browser/SourceControlItemDelegate.h
    ${SARNEL_SRC}/EncodingSettingWidget.cpp
    ${SARNEL_SRC}/EncodingSettingWidget.h
    ${SARNEL_SRC}/Editor/EncodingSettingPanels.cpp
    ${SARNEL_SRC}/Editor/EncodingSettingPanels.h
    ${SARNEL_SRC}/WorkspaceWindowEventMap.cpp
    ${SARNEL_SRC}/WorkspaceWindowEventMap.h
    ${SARNEL_RESOURCES}/BrowserIcons.qrc)

zevo_add_gtest(sarnel_assetbrowser_tests QT GROUP sarnel_app_tests
    SOURCES
        ${SARNEL_TESTS}/app/AssetBrowserControllerTest.cpp
        ${SARNEL_TESTS}/app/AssetBrowserTestSupport.h
        ${SARNEL_TESTS}/app/WindowRequestsTestSupport.h
        ${SARNEL_TESTS}/app/AssetCommandsTest.cpp
        ${SARNEL_TESTS}/app/AssetRenameTest.cpp
        ${SARNEL_TESTS}/app/AudioFilesViewTest.cpp
        ${SARNEL_TESTS}/app/EncodingSettingWidgetTest.cpp
        ${SARNEL_TESTS}/app/EventCreationDialogTest.cpp
        ${SARNEL_TESTS}/app/FileNameValidatorTest.cpp
        ${SARNEL_TESTS}/app/ImportAudioFilesCommandTest.cpp
        ${SARNEL_TESTS}/app/SourceControlItemDelegateTest.cpp
        ${SARNEL_TESTS}/app/WorkspaceWindowEventMapTest.cpp
    LIBS sarnel_app sarnel_audio sarnel_model sarnel_schema_resources Qt5::Test)
if(TARGET sarnel_assetbrowser_tests)
    target_include_directories(sarnel_assetbrowser_tests PRIVATE ${SARNEL_TESTS}/app ${SARNEL_TESTS}/audio)
endif()
zevo_test_paths(sarnel_assetbrowser_tests SCREENSHOT_FOLDER ${CMAKE_BINARY_DIR})
