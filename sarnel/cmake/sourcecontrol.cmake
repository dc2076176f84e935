# The project's source-control face: file types, the file classifier, the provider interface
# and file states, the file operator that puts source control around project file work, and
# the source-control work (unit of work, work states, submit list, prompts).
set(_sc_sources
    SourceControl/ProjectFileTypes
    SourceControl/ProjectFileClassifier
    SourceControl/SourceControlFileStat
    SourceControl/SourceControlOperation
    SourceControl/SourceControlOperations
    SourceControl/SourceControlOperationDelegate
    SourceControl/SourceControlProvider
    SourceControl/SourceControlSettingsWidget
    SourceControl/ModifyGuard
    SourceControl/SourceControlReloader
    SourceControl/SourceControlFileOperator
    SourceControl/SourceControlFileState
    SourceControl/SyncConflictHandler
    SourceControl/WorkspaceBasedProviders
    SourceControl/SubmitItem
    SourceControl/SourceControlUserInputDelegate
    SourceControl/SourceControlState
    SourceControl/SourceControlUnitOfWork
    SourceControl/ChangeDescription
    SourceControl/SubmitChangeListGenerator
    SourceControl/SubmitStates
    SourceControl/SyncStates
    SourceControl/WorkspaceMappingVerifier
    SourceControl/WorkspaceSourceControlUserInputDelegate
    SourceControl/SubmitItemTreeWidget
    SourceControl/SourceControlWidgets
    SourceControl/NoteEntryWidget
    SourceControl/SubmitItemRevert
    SourceControl/ConflictResolutionDialog
    SourceControl/SubmitDialog
    WorkspaceUnitOfWork
)
set(_sc_files)
foreach(_name ${_sc_sources})
    list(APPEND _sc_files ${SARNEL_SRC}/${_name}.cpp ${SARNEL_SRC}/${_name}.h)
endforeach()

add_library(sarnel_sourcecontrol STATIC ${_sc_files} ${SARNEL_RESOURCES}/NoteEntryIcons.qrc ${SARNEL_SRC}/SourceControl/SourceControlProviderRequests.cpp ${SARNEL_SRC}/SourceControl/SourceControlDataSet.h)
zevo_warnings(sarnel_sourcecontrol)
zevo_use_pch(sarnel_sourcecontrol sarnel_pch)
target_include_directories(sarnel_sourcecontrol PUBLIC ${SARNEL_SRC})
target_link_libraries(sarnel_sourcecontrol PUBLIC sarnel_framework sarnel_objectmodel PRIVATE sarnel_migration sarnel_model sarnel_audio)

set(_sc_tests ${SARNEL_TESTS}/sourcecontrol)
zevo_add_gtest(sarnel_sourcecontrol_tests QT
    SOURCES
        ${_sc_tests}/ProjectFileTypesTest.cpp
        ${_sc_tests}/ProjectFileClassifierTest.cpp
        ${_sc_tests}/ModifyGuardTest.cpp
        ${_sc_tests}/FakeSourceControlProvider.h
        ${_sc_tests}/SourceControlFileOperatorTest.cpp
        ${_sc_tests}/SourceControlReloaderTest.cpp
        ${_sc_tests}/SourceControlFileStateTest.cpp
        ${_sc_tests}/SyncConflictHandlerTest.cpp
        ${_sc_tests}/SubmitItemTest.cpp
        ${_sc_tests}/ChangeDescriptionTest.cpp
        ${_sc_tests}/SourceControlFileStatTest.cpp
    LIBS sarnel_sourcecontrol sarnel_persistence sarnel_schema_resources Qt5::Test)

# The growing note field of the submit dialog and the event properties pane.
zevo_add_gtest(sarnel_note_entry_tests QT GROUP sarnel_sourcecontrol_tests
    SOURCES ${_sc_tests}/NoteEntryWidgetTest.cpp
    LIBS sarnel_sourcecontrol Qt5::Test)

# The operation thread and the provider's queues stand alone, so that a ThreadSanitizer or
# AddressSanitizer build needs no more than this target.
zevo_add_gtest(sarnel_sourcecontrol_thread_tests QT
    GROUP sarnel_sourcecontrol_thread_tests
    SOURCES
        ${_sc_tests}/FakeSourceControlProvider.h
        ${_sc_tests}/SourceControlOperationTest.cpp
        ${_sc_tests}/SourceControlProviderTest.cpp
    LIBS sarnel_sourcecontrol sarnel_persistence sarnel_schema_resources Qt5::Test)

# The project data set's side of source control, on real projects.
zevo_add_gtest(sarnel_sourcecontrol_project_tests QT GROUP sarnel_sourcecontrol_tests
    SOURCES
        ${_sc_tests}/FakeSourceControlProvider.h
        ${_sc_tests}/SourceControlProjectTestSupport.h
        ${_sc_tests}/WorkspaceDataSetSourceControlTest.cpp
        ${_sc_tests}/SourceControlWorkTest.cpp
        ${_sc_tests}/WorkspaceMappingVerifierTest.cpp
        ${_sc_tests}/SourceControlDialogTestSupport.h
        ${_sc_tests}/ConflictResolutionDialogTest.cpp
        ${_sc_tests}/SubmitDialogTest.cpp
        ${_sc_tests}/SubmitItemTreeTest.cpp
        ${_sc_tests}/SubmitChangeListGeneratorTest.cpp
        ${_sc_tests}/WorkspaceUnitOfWorkTest.cpp
        ${_sc_tests}/SourceControlCommandTest.cpp
        ${_sc_tests}/ScriptBasedProviderTest.cpp
    LIBS sarnel_app sarnel_sourcecontrol sarnel_migration sarnel_model sarnel_schema_resources Qt5::Test)
if(TARGET sarnel_sourcecontrol_project_tests)
    # The script provider's tests share the scripting tests' project fixture.
    target_include_directories(sarnel_sourcecontrol_project_tests PRIVATE ${SARNEL_TESTS}/app)
endif()
zevo_test_paths(sarnel_sourcecontrol_tests SCREENSHOT_FOLDER ${CMAKE_BINARY_DIR})

# The submit tree's rows for a large change list.
zevo_add_bench(sarnel_sourcecontrol_bench QT
    SOURCES ${SARNEL_BENCH}/sourcecontrol/SubmitTreeBenchmark.cpp
    LIBS sarnel_app sarnel_sourcecontrol sarnel_model sarnel_schema_resources)

# The version-control provider on the tool's own client-kit layer, which opens no connection
# unless a back-end is installed (the tests install a scripted server).
set(_p4_sources P4Kit P4Connection P4CmdClientUser P4FileCmdClientUser P4FileSignalClientUsers
    P4CollectorClientUsers P4ClientSpec PerforceOperation PerforceQueryOperations
    PerforceFileOperations PerforceCheckinOperations PerforceDepotOperations
    PerforceSyncFilesOperation P4PasswordProtection P4WorkspaceForm PerforceProvider
    PerforceSettingsPanel)
set(_p4_files)
foreach(_name ${_p4_sources})
    list(APPEND _p4_files ${SARNEL_SRC}/SourceControl/Perforce/${_name}.cpp ${SARNEL_SRC}/SourceControl/Perforce/${_name}.h)
endforeach()
add_library(sarnel_perforce STATIC ${_p4_files})
zevo_warnings(sarnel_perforce)
zevo_use_pch(sarnel_perforce sarnel_pch)
find_package(OpenSSL REQUIRED)
target_link_libraries(sarnel_perforce PUBLIC sarnel_sourcecontrol PRIVATE OpenSSL::Crypto)

set(_p4_tests ${SARNEL_TESTS}/sourcecontrol/perforce)
zevo_add_gtest(sarnel_perforce_tests QT
    SOURCES
        ${_p4_tests}/ScriptedP4Server.h
        ${_p4_tests}/ScriptedP4Server.cpp
        ${_p4_tests}/PerforceTestSupport.h
        ${_p4_tests}/P4ConnectionTest.cpp
        ${_p4_tests}/P4ResultHandlerTest.cpp
        ${_p4_tests}/P4ClientSpecTest.cpp
        ${_p4_tests}/PerforceQueryOperationsTest.cpp
        ${_p4_tests}/PerforceFileOperationsTest.cpp
        ${_p4_tests}/PerforceCheckinOperationsTest.cpp
        ${_p4_tests}/PerforceDepotOperationsTest.cpp
        ${_p4_tests}/PerforceSyncFilesOperationTest.cpp
        ${_p4_tests}/P4SettingsTest.cpp
        ${_p4_tests}/PerforceProviderSupport.h
        ${_p4_tests}/PerforceProviderTest.cpp
        ${_p4_tests}/PerforceSettingsPanelTest.cpp
        ${_p4_tests}/PerforceProjectTest.cpp
    LIBS sarnel_app sarnel_perforce sarnel_migration sarnel_model sarnel_schema_resources Qt5::Test)
zevo_test_paths(sarnel_perforce_tests SCREENSHOT_FOLDER ${CMAKE_BINARY_DIR})

# A status query of 20,000 files against parsing its records alone.
zevo_add_bench(sarnel_perforce_bench QT GROUP sarnel_perforce_bench
    SOURCES ${SARNEL_BENCH}/sourcecontrol/PerforceFstatBenchmark.cpp
        ${_p4_tests}/ScriptedP4Server.h ${_p4_tests}/ScriptedP4Server.cpp
    LIBS sarnel_app sarnel_perforce sarnel_model sarnel_schema_resources)
target_include_directories(sarnel_perforce_bench PRIVATE ${_p4_tests})
