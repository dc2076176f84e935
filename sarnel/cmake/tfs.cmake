# The team-server provider: the tool's own small component-object layer, the access component's
# interface, the operations that call it, the provider and its settings panel. No component is
# registered on this platform; the tests register a fake one.
set(_tfs_sources TfsCom TfsAccess TfsWorkspaceDescription TfsOperations TfsSyncFilesOperation TfsProvider
    TfsSettingsPanel)
set(_tfs_files ${SARNEL_SRC}/SourceControl/Tfs/TfsSession.h)
foreach(_name ${_tfs_sources})
    list(APPEND _tfs_files ${SARNEL_SRC}/SourceControl/Tfs/${_name}.cpp ${SARNEL_SRC}/SourceControl/Tfs/${_name}.h)
endforeach()
add_library(sarnel_tfs STATIC ${_tfs_files})
zevo_warnings(sarnel_tfs)
zevo_use_pch(sarnel_tfs sarnel_pch)
target_link_libraries(sarnel_tfs PUBLIC sarnel_sourcecontrol)

set(_tfs_tests ${SARNEL_TESTS}/sourcecontrol/tfs)
# The component layer, the values and the operations need no project; they also make the
# ThreadSanitizer run.
zevo_add_gtest(sarnel_tfs_tests QT
    SOURCES
        ${_tfs_tests}/FakeTfsAccess.h
        ${_tfs_tests}/FakeTfsAccess.cpp
        ${_tfs_tests}/TfsTestSupport.h
        ${_tfs_tests}/TfsComTest.cpp
        ${_tfs_tests}/TfsWorkspaceDescriptionTest.cpp
        ${_tfs_tests}/TfsOperationsTest.cpp
        ${_tfs_tests}/TfsSyncFilesOperationTest.cpp
    LIBS sarnel_tfs Qt5::Test)

# The provider and its panel on a project model.
zevo_add_gtest(sarnel_tfs_provider_tests QT
    SOURCES
        ${_tfs_tests}/FakeTfsAccess.h
        ${_tfs_tests}/FakeTfsAccess.cpp
        ${_tfs_tests}/TfsTestSupport.h
        ${_tfs_tests}/TfsProviderSupport.h
        ${_tfs_tests}/TfsProviderTest.cpp
        ${_tfs_tests}/TfsSettingsPanelTest.cpp
    LIBS sarnel_app sarnel_tfs sarnel_migration sarnel_model sarnel_schema_resources Qt5::Test)
zevo_test_paths(sarnel_tfs_provider_tests SCREENSHOT_FOLDER ${CMAKE_BINARY_DIR})

# The source-control settings page and the depot browser, over the fake team-server component
# and script-defined providers, and over the scripted Perforce server.
set(_sc_tests ${SARNEL_TESTS}/sourcecontrol)
zevo_add_gtest(sarnel_sourcecontrol_settings_tests QT
    SOURCES
        ${_tfs_tests}/FakeTfsAccess.h
        ${_tfs_tests}/FakeTfsAccess.cpp
        ${_sc_tests}/perforce/ScriptedP4Server.h
        ${_sc_tests}/perforce/ScriptedP4Server.cpp
        ${SARNEL_TESTS}/app/FakeCollectionServer.h
        ${SARNEL_TESTS}/app/FakeCollectionServer.cpp
        ${_sc_tests}/SourceControlSettingsTest.cpp
        ${_sc_tests}/DepotWorkspaceOpenDialogTest.cpp
    LIBS sarnel_app sarnel_tfs sarnel_perforce sarnel_migration sarnel_model sarnel_schema_resources Qt5::Test Qt5::Network)
if(TARGET sarnel_sourcecontrol_settings_tests)
    target_include_directories(sarnel_sourcecontrol_settings_tests PRIVATE ${SARNEL_TESTS}/app)
endif()
zevo_test_paths(sarnel_sourcecontrol_settings_tests SCREENSHOT_FOLDER ${CMAKE_BINARY_DIR})

# The depot browser's listing of a large repository against a plain item model.
zevo_add_bench(sarnel_depot_bench QT GROUP sarnel_depot_bench
    SOURCES ${SARNEL_BENCH}/sourcecontrol/DepotListingBenchmark.cpp
    LIBS sarnel_app sarnel_tfs sarnel_model sarnel_schema_resources)
