# Application services shared by the whole tool: log, per-user folders, path, text and
# file utilities, message boxes, the style property table and a project's files on disk.
find_package(Qt5 5.15 REQUIRED COMPONENTS DBus Script Test)

add_library(sarnel_framework STATIC
    ${SARNEL_SRC}/Framework/Log.cpp
    ${SARNEL_SRC}/Framework/ApplicationStyle.cpp
    ${SARNEL_SRC}/Framework/MousePressCounter.cpp
    ${SARNEL_SRC}/Framework/WindowedStartUp.cpp
    ${SARNEL_SRC}/Framework/KeyboardContextMenu.cpp
    ${SARNEL_SRC}/Framework/KeyboardContextMenu.h
    ${SARNEL_SRC}/Framework/LoggingHistory.cpp
    ${SARNEL_SRC}/Framework/CommandLineOutput.cpp
    ${SARNEL_SRC}/Framework/UserDataPath.cpp
    ${SARNEL_SRC}/Framework/ElidedPathLabel.cpp
    ${SARNEL_SRC}/Framework/ElidedPathLabel.h
    ${SARNEL_SRC}/Framework/PaintedIcon.cpp
    ${SARNEL_SRC}/Framework/PaintedIcon.h
    ${SARNEL_SRC}/Framework/SimpleButton.cpp
    ${SARNEL_SRC}/Framework/SimpleButton.h
    ${SARNEL_SRC}/Framework/PathUtilities.cpp
    ${SARNEL_SRC}/Framework/FileStamp.cpp
    ${SARNEL_SRC}/Framework/MakeUniqueName.cpp
    ${SARNEL_SRC}/Framework/TextUtilities.cpp
    ${SARNEL_SRC}/Framework/Environment.cpp
    ${SARNEL_SRC}/Framework/ValueUtilities.cpp
    ${SARNEL_SRC}/Framework/Timer.cpp
    ${SARNEL_SRC}/Framework/SignalCompressor.cpp
    ${SARNEL_SRC}/Framework/ScopedLoadTimer.cpp
    ${SARNEL_SRC}/Framework/QIODeviceStream.cpp
    ${SARNEL_SRC}/Framework/RegExpInputDialog.cpp
    ${SARNEL_SRC}/Framework/RegExpInputDialog.h
    ${SARNEL_SRC}/Framework/WidgetUtilities.cpp
    ${SARNEL_SRC}/Framework/SelectionTint.cpp
    ${SARNEL_SRC}/Framework/TextContrast.cpp
    ${SARNEL_SRC}/Framework/DirectoryChangeSignaler.h
    ${SARNEL_SRC}/Framework/GraphCycles.h
    ${SARNEL_SRC}/Framework/RecursiveFileSystemScanner.cpp
    ${SARNEL_SRC}/Framework/RecursiveFileSystemScanner.h
    ${SARNEL_SRC}/Framework/RecursiveFileSystemScannerImpl.cpp
    ${SARNEL_SRC}/Framework/RecursiveFileSystemScannerImpl.h
    ${SARNEL_SRC}/MessageBoxInterceptor.cpp
    ${SARNEL_SRC}/ExtendedMessageBox.cpp
    ${SARNEL_SRC}/ScriptMessageBoxInterceptor.cpp
    ${SARNEL_SRC}/AppStyleProperties.cpp
    ${SARNEL_SRC}/EmailSettings.cpp
    ${SARNEL_SRC}/Framework/FileOperator.cpp
    ${SARNEL_SRC}/Framework/DurableFile.cpp
    ${SARNEL_SRC}/Framework/DurableFileDevice.cpp
    ${SARNEL_SRC}/Framework/TemporaryDirectory.cpp
    ${SARNEL_SRC}/ContentFolder.cpp
    ${SARNEL_SRC}/ContentFile.cpp
    ${SARNEL_SRC}/FileSystem.cpp
    ${SARNEL_RESOURCES}/AppStyle/AppStyle.qrc
)
zevo_warnings(sarnel_framework)
zevo_use_pch(sarnel_framework sarnel_pch)
target_include_directories(sarnel_framework PUBLIC ${SARNEL_SRC} ${SARNEL_SRC}/Framework)
target_link_libraries(sarnel_framework PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets Qt5::Script PRIVATE Qt5::DBus)
# The main of every Qt test executable starts the windows as the tool does (initializeWindowing).
set_property(GLOBAL PROPERTY ZEVO_TEST_QT_START_UP sarnel_framework)

set(_fw_tests ${SARNEL_TESTS}/framework)
zevo_add_gtest(sarnel_framework_tests QT
    SOURCES
        ${_fw_tests}/LogTest.cpp
        ${_fw_tests}/UserDataPathTest.cpp
        ${_fw_tests}/PathUtilitiesTest.cpp
        ${_fw_tests}/GraphCyclesTest.cpp
        ${_fw_tests}/TextUtilitiesTest.cpp
        ${_fw_tests}/TimerTest.cpp
        ${_fw_tests}/MessageBoxTest.cpp
        ${_fw_tests}/AppStylePropertiesTest.cpp
        ${_fw_tests}/FileOperatorTest.cpp
        ${_fw_tests}/FileSystemTest.cpp
        ${_fw_tests}/FileStampTest.cpp
        ${_fw_tests}/FolderScannerTest.cpp
        ${_fw_tests}/QIODeviceStreamTest.cpp
        ${_fw_tests}/RegExpInputDialogTest.cpp
        ${_fw_tests}/WidgetUtilitiesTest.cpp
        ${_fw_tests}/SelectionTintTest.cpp
        ${_fw_tests}/PaintedIconTest.cpp
        ${_fw_tests}/SimpleButtonTest.cpp
        ${_fw_tests}/WindowedStartUpTest.cpp
    LIBS sarnel_framework Qt5::Test)
