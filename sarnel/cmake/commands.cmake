# The browser commands (part of sarnel_app): create, convert, delete, open, mixer-view,
# snapshot-scope and packaging commands; their tests have an executable of their own.
set(_commands_sources
    CreateCommands CreatePrivateEventCommand EntityKind FolderPlacement MixerStripPlacement MixerViewCommands OpenCommands
    CopyCommands DuplicateCommand EffectCommands FindSendsCommand PackageProject SendCommands TagCommands PasteCommand PasteDestination PasteReport SnapshotScopeCommands)
set(_commands_files)
foreach(_name ${_commands_sources})
    list(APPEND _commands_files ${SARNEL_SRC}/Commands/${_name}.cpp ${SARNEL_SRC}/Commands/${_name}.h)
endforeach()
target_sources(sarnel_app PRIVATE ${_commands_files})
# The timeline item commands with their move-to dialogs, and the time code field they type in.
target_sources(sarnel_app PRIVATE
    ${SARNEL_SRC}/Commands/MoveToDialog.cpp ${SARNEL_SRC}/Commands/MoveToDialog.h
    ${SARNEL_SRC}/Commands/SplitCommands.cpp ${SARNEL_SRC}/Commands/SplitCommands.h
    ${SARNEL_SRC}/Commands/TimelineCommands.cpp ${SARNEL_SRC}/Commands/TimelineCommands.h
    ${SARNEL_SRC}/Transport/TimeCodeLabel.cpp ${SARNEL_SRC}/Transport/TimeCodeLabel.h)
# Packages are written with Qt's zip writer, which Qt keeps in its private headers.
target_include_directories(sarnel_app PRIVATE ${Qt5Gui_PRIVATE_INCLUDE_DIRS})

set(_commands_tests ${SARNEL_TESTS}/commands)
zevo_add_gtest(sarnel_commands_tests QT
    SOURCES
        ${_commands_tests}/CommandsTestSupport.h
        ${_commands_tests}/BulkEditEquivalentsTest.cpp
        ${_commands_tests}/CopyCommandsTest.cpp
        ${_commands_tests}/CreateCommandsTest.cpp
        ${_commands_tests}/CreatePrivateEventCommandTest.cpp
        ${_commands_tests}/DeleteCommandTest.cpp
        ${_commands_tests}/DuplicateCommandTest.cpp
        ${_commands_tests}/AutomationCommandsTest.cpp
        ${_commands_tests}/BulkEditCommandsTestSupport.h
        ${_commands_tests}/EffectCommandsTest.cpp
        ${_commands_tests}/IdentifyLocalChangesCommandTest.cpp
        ${_commands_tests}/SendCommandsTest.cpp
        ${_commands_tests}/MergeConflictingAssetsTest.cpp
        ${_commands_tests}/MixerViewCommandsTest.cpp
        ${_commands_tests}/OpenCommandsTest.cpp
        ${_commands_tests}/PackageProjectTest.cpp
        ${_commands_tests}/PasteCommandTest.cpp
        ${_commands_tests}/PasteMergeTest.cpp
        ${_commands_tests}/PasteRulesTest.cpp
        ${_commands_tests}/PasteTestSupport.h
        ${_commands_tests}/SnapshotScopeCommandsTest.cpp
        ${_commands_tests}/TagCommandsTest.cpp
        ${SARNEL_TESTS}/app/WindowRequestsTestSupport.h
        ${_commands_tests}/TimelineTestSupport.h
        ${_commands_tests}/MoveToDialogTest.cpp
        ${_commands_tests}/SplitCommandsTest.cpp
        ${_commands_tests}/TimelineCommandsTest.cpp
        ${SARNEL_TESTS}/transport/TimeCodeLabelTest.cpp
    LIBS sarnel_app sarnel_controls sarnel_audio sarnel_model sarnel_schema_resources sarnel_large_project Qt5::Test)
if(TARGET sarnel_commands_tests)
    target_include_directories(sarnel_commands_tests PRIVATE ${SARNEL_TESTS}/app ${SARNEL_TESTS}/audio
                               ${Qt5Gui_PRIVATE_INCLUDE_DIRS})
endif()
zevo_test_paths(sarnel_commands_tests SCREENSHOT_FOLDER ${CMAKE_BINARY_DIR})

zevo_add_bench(sarnel_commands_bench QT
    SOURCES ${SARNEL_BENCH}/commands/PackageBenchmark.cpp ${SARNEL_BENCH}/commands/PasteBenchmark.cpp
    LIBS sarnel_app sarnel_model sarnel_schema_resources)
if(TARGET sarnel_commands_bench)
    target_include_directories(sarnel_commands_bench PRIVATE ${Qt5Gui_PRIVATE_INCLUDE_DIRS})
endif()
