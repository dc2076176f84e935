# The application: entry points, run modes, command line, version record and about box, usage
# statistics, with stand-ins for the areas that start-up calls before they exist. Linked into
# libpalisor.so, which exports only the two entry points, and entered by the two host executables.
find_package(Qt5 5.15 REQUIRED COMPONENTS Network WebSockets Test)

add_library(sarnel_app STATIC
    ${SARNEL_SRC}/AboutBox.cpp
    ${SARNEL_SRC}/Analytics.cpp
    ${SARNEL_SRC}/AppController.cpp
    ${SARNEL_SRC}/Application.cpp
    ${SARNEL_SRC}/BankBuilder.cpp
    ${SARNEL_SRC}/BankBuilderChecks.cpp
    ${SARNEL_SRC}/BankBuilderCommandLine.cpp
    ${SARNEL_SRC}/BankBuilderDialog.cpp
    ${SARNEL_SRC}/BankBuilderEncoder.cpp
    ${SARNEL_SRC}/BankBuilderThread.cpp
    ${SARNEL_SRC}/BuildCommand.cpp
    ${SARNEL_SRC}/Command.cpp
    ${SARNEL_SRC}/CommandLine.cpp
    ${SARNEL_SRC}/CommandLineMessageBoxInterceptor.cpp
    ${SARNEL_SRC}/CommitChangesCommand.cpp
    ${SARNEL_SRC}/ConnectToGameDialog.cpp
    ${SARNEL_SRC}/CrashDump.cpp
    ${SARNEL_SRC}/CrashHandlers.cpp
    ${SARNEL_SRC}/CrashReporter.cpp
    ${SARNEL_SRC}/EditorSettings.cpp
    ${SARNEL_SRC}/EditorView.cpp
    ${SARNEL_SRC}/EmailSender.cpp
    ${SARNEL_SRC}/EmailThread.cpp
    ${SARNEL_SRC}/ExportGUIDsCommand.cpp
    ${SARNEL_SRC}/FileDialogs.cpp
    ${SARNEL_SRC}/IdentifyLocalChangesCommand.cpp
    ${SARNEL_SRC}/InterfaceSettingsWidget.cpp
    ${SARNEL_SRC}/MeteringSettings.cpp
    ${SARNEL_SRC}/OperatingSystemDescription.cpp
    ${SARNEL_SRC}/ProgressDialog.cpp
    ${SARNEL_SRC}/ProjectLoadFinishing.cpp
    ${SARNEL_SRC}/ProjectRecovery.cpp
    ${SARNEL_SRC}/ProjectSaveLocation.cpp
    ${SARNEL_SRC}/ProjectValidator.cpp
    ${SARNEL_SRC}/ProjectValidatorDialog.cpp
    ${SARNEL_SRC}/ReportAttachments.cpp
    ${SARNEL_SRC}/ScriptInput.cpp
    ${SARNEL_SRC}/ScriptInput.h
    ${SARNEL_SRC}/ScriptServer.cpp
    ${SARNEL_SRC}/ScriptSystem.cpp
    ${SARNEL_SRC}/SelectionCommand.cpp
    ${SARNEL_SRC}/SendEmailDialog.cpp
    ${SARNEL_SRC}/SingleInstanceLock.cpp
    ${SARNEL_SRC}/SourceControl/SourceControlMenu.cpp
    ${SARNEL_SRC}/SourceControlCommand.cpp
    ${SARNEL_SRC}/SmtpClient.cpp
    ${SARNEL_SRC}/SquishHelper.cpp
    ${SARNEL_SRC}/ToolSettingsClasses.cpp
    ${SARNEL_SRC}/ValidateProjectCommand.cpp
    ${SARNEL_SRC}/VersionInfo.cpp
    ${SARNEL_SRC}/WebAssetBridge.cpp
    ${SARNEL_SRC}/WorkspaceCommand.cpp
    ${SARNEL_SRC}/WorkspaceDataSet.cpp
    ${SARNEL_SRC}/WorkspaceDataSetSourceControl.cpp
    ${SARNEL_SRC}/SourceControl/ScriptBasedProvider.cpp
    ${SARNEL_SRC}/SourceControl/ScriptBasedProvider.h
    ${SARNEL_SRC}/SourceControl/SourceControlSettings.cpp
    ${SARNEL_SRC}/SourceControl/SourceControlSettings.h
    ${SARNEL_SRC}/SourceControl/DepotWorkspaceOpenDialog.cpp
    ${SARNEL_SRC}/SourceControl/DepotWorkspaceOpenDialog.h
    ${SARNEL_SRC}/WorkspaceLegacyConversion.cpp
    ${SARNEL_SRC}/WorkspaceWindowController.cpp
    ${SARNEL_SRC}/WorkspaceWindowEvent.cpp
    ${SARNEL_RESOURCES}/AboutBox/AboutBox.qrc
)
zevo_warnings(sarnel_app)
zevo_use_pch(sarnel_app sarnel_pch)
target_include_directories(sarnel_app PUBLIC ${SARNEL_SRC})
target_link_libraries(sarnel_app
    PUBLIC sarnel_framework sarnel_audio Qt5::Widgets Qt5::Network
    PRIVATE sarnel_objectmodel sarnel_persistence sarnel_migration sarnel_model sarnel_sourcecontrol sarnel_perforce sarnel_tfs sarnel_schema_resources sarnel_migration_resources zevo_vqzbank Qt5::WebSockets)

# Release notes read by the about box from "documentation" beside the executables.
configure_file(${SARNEL_RESOURCES}/documentation/revision_sarnel.txt
    ${CMAKE_BINARY_DIR}/bin/documentation/revision_sarnel.txt COPYONLY)

# libpalisor.so and the two host executables.
add_library(palisor SHARED ${SARNEL_SRC}/ZEVOSarnelTool.cpp)
zevo_warnings(palisor)
target_compile_definitions(palisor PRIVATE PALISOR_BUILD)
target_include_directories(palisor PUBLIC ${SARNEL_SRC})
target_link_libraries(palisor PRIVATE sarnel_app)
target_link_options(palisor PRIVATE
    -Wl,--version-script=${SARNEL_SRC}/palisor.map ${ZEVO_NO_UNDEFINED})
set_target_properties(palisor PROPERTIES LINK_DEPENDS ${SARNEL_SRC}/palisor.map)

foreach(host zevosarnel zevosarnel-gui)
    if(host STREQUAL "zevosarnel")
        set(_main ${CMAKE_CURRENT_SOURCE_DIR}/host/zevosarnel_main.cpp)
    else()
        set(_main ${CMAKE_CURRENT_SOURCE_DIR}/host/zevosarnel_gui_main.cpp)
    endif()
    add_executable(${host} ${_main})
    zevo_warnings(${host})
    target_link_libraries(${host} PRIVATE palisor)
    # Finds libpalisor.so beside itself.
    set_target_properties(${host} PROPERTIES
        BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH ON)
    target_link_options(${host} PRIVATE -Wl,--enable-new-dtags)
    zevo_use_tool_allocator(${host})
endforeach()

set(_app_tests ${SARNEL_TESTS}/app)
zevo_add_gtest(sarnel_app_tests QT
    SOURCES
        ${_app_tests}/AboutBoxTest.cpp
        ${_app_tests}/AnalyticsTest.cpp
        ${_app_tests}/ApplicationProxyStyleTest.cpp
        ${_app_tests}/AnalyticsTestSupport.h
        ${_app_tests}/AudioSettingsTest.cpp
        ${_app_tests}/BankBuilderDialogTest.cpp
        ${_app_tests}/BankBuilderTest.cpp
        ${_app_tests}/QueuedSignalLog.h
        ${_app_tests}/BuildTestProject.h
        ${_app_tests}/CommandBaseTest.cpp
        ${_app_tests}/CommandLineTest.cpp
        ${_app_tests}/CrashHandlerTest.cpp
        ${_app_tests}/ModalWatcherTest.cpp
        ${_app_tests}/EditorSettingsTest.cpp
        ${_app_tests}/EmailSenderTest.cpp
        ${_app_tests}/ExportGUIDsTest.cpp
        ${_app_tests}/FakeCollectionServer.cpp
        ${_app_tests}/FakeCollectionServer.h
        ${_app_tests}/FakeSmtpServer.cpp
        ${_app_tests}/FakeSmtpServer.h
        ${_app_tests}/FileDialogsTest.cpp
        ${_app_tests}/InterfaceAndConnectTest.cpp
        ${_app_tests}/MeteringSettingsTest.cpp
        ${_app_tests}/ModalWatcher.h
        ${_app_tests}/LegacyConversionTest.cpp
        ${_app_tests}/LegacyRoundTripTest.cpp
        # Its legacy files are written as the import tests write theirs.
        ${SARNEL_TESTS}/legacyimport/LegacyTestFiles.cpp
        ${SARNEL_TESTS}/legacyimport/LegacyTestFiles.h
        ${_app_tests}/MousePressCounterTest.cpp
        ${_app_tests}/ProgressDialogTest.cpp
        ${_app_tests}/ProjectOpeningTest.cpp
        ${_app_tests}/ProjectLoadSequenceTest.cpp
        ${_app_tests}/ProjectRecoveryTest.cpp
        ${_app_tests}/ProjectSaveLocationTest.cpp
        ${_app_tests}/ProjectValidatorTest.cpp
        ${_app_tests}/SendEmailDialogTest.cpp
        ${_app_tests}/SingleInstanceTest.cpp
        ${_app_tests}/VersionInfoTest.cpp
        ${_app_tests}/ProjectTestSupport.h
        ${_app_tests}/ToolSettingsTestSupport.h
        ${_app_tests}/WorkspaceCommandsTest.cpp
        ${_app_tests}/WorkspaceDataSetTest.cpp
    LIBS sarnel_app sarnel_migration sarnel_model sarnel_schema_resources zevo_vqzbank Qt5::Network Qt5::Test)
zevo_test_paths(sarnel_app_tests USAGE_FIXTURE_PATH ${_app_tests}/data/usage.txt)

# Builds the application object itself, so it has a main of its own.
zevo_test_group_selected(sarnel_app_instance_tests _selected)
if(_selected)
    add_executable(sarnel_app_instance_tests ${_app_tests}/ApplicationInstanceTest.cpp ${_app_tests}/CleanExitTest.cpp
        ${_app_tests}/TreeCycleOpenTest.cpp ${_app_tests}/TreeCycleEdits.h ${_app_tests}/DamagedAudioOpenTest.cpp
        ${_app_tests}/ValueCheckOpenTest.cpp ${_app_tests}/WindowedOpenSupport.cpp
        ${_app_tests}/ExampleBrowsingSupport.h)
    zevo_warnings(sarnel_app_instance_tests)
    zevo_test_flags(sarnel_app_instance_tests)
    zevo_use_pch(sarnel_app_instance_tests sarnel_test_pch)
    target_link_libraries(sarnel_app_instance_tests PRIVATE sarnel_example_writer sarnel_app sarnel_model sarnel_schema_resources Qt5::Test GTest::gtest Threads::Threads)
    target_include_directories(sarnel_app_instance_tests PRIVATE ${ZEVO_TESTSUPPORT_DIR})
    # The example's plug-in libraries, which its copies hold for the validation to find their plug-ins.
    zevo_test_paths(sarnel_app_instance_tests EXAMPLE_PROJECT_PATH ${PROJECT_SOURCE_DIR}/examples/Example
        PLUGIN_LIBRARIES ${CMAKE_BINARY_DIR}/tests/plugin_libraries)
    foreach(_plugin zevo_test_plugins_7 zevo_test_plugins_10)
        if(TARGET ${_plugin})
            add_dependencies(sarnel_app_instance_tests ${_plugin})
        endif()
    endforeach()
    set_target_properties(sarnel_app_instance_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    # Every process of this executable claims the same single-instance key (its socket and lock follow
    # the executable's path): its tests run one at a time, or one's second start reaches another's tool.
    gtest_discover_tests(sarnel_app_instance_tests
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS one RESOURCE_LOCK sarnel_app_instance_key
        DISCOVERY_TIMEOUT 60)
    # Whole in one process, shuffled, as every test executable runs (cmake/ZevoTesting.cmake).
    add_test(NAME sarnel_app_instance_tests.whole COMMAND sarnel_app_instance_tests --gtest_shuffle
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(sarnel_app_instance_tests.whole PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS whole TIMEOUT 1800 RESOURCE_LOCK sarnel_app_instance_key)
endif()

# Runs the real host executables as child processes.
zevo_add_gtest(sarnel_app_process_tests QT GROUP sarnel_app_tests
    SOURCES ${_app_tests}/HostProcessTest.cpp ${_app_tests}/ProjectCommandLineTest.cpp
    LIBS sarnel_app sarnel_model sarnel_schema_resources Qt5::Network)
if(TARGET sarnel_app_process_tests)
    add_dependencies(sarnel_app_process_tests zevosarnel zevosarnel-gui)
endif()
zevo_test_paths(sarnel_app_process_tests
    ZEVOSARNEL_CLI_PATH $<TARGET_FILE:zevosarnel>
    ZEVOSARNEL_GUI_PATH $<TARGET_FILE:zevosarnel-gui>
    PALISOR_LIBRARY_PATH $<TARGET_FILE:palisor>)

# The generator of the bundled example project (examples/Example), and the test that
# regenerating it gives the checked-in bytes.
set(_example_generator ${PROJECT_SOURCE_DIR}/examples/generator)
add_library(sarnel_example_writer STATIC ${_example_generator}/ExampleProjectWriter.cpp ${_example_generator}/ExampleProjectWriter.h
    ${_example_generator}/ExampleAudio.cpp ${_example_generator}/ExampleAudio.h
    ${_example_generator}/ExampleContent.cpp ${_example_generator}/ExampleContent.h ${_example_generator}/ExampleValues.h
    ${_example_generator}/ProjectBuilder.cpp ${_example_generator}/ProjectBuilder.h ${_example_generator}/ToolBoxes.h)
zevo_warnings(sarnel_example_writer)
target_include_directories(sarnel_example_writer PUBLIC ${_example_generator})
target_link_libraries(sarnel_example_writer PUBLIC sarnel_app sarnel_model sarnel_schema_resources)
add_executable(make_example_project ${_example_generator}/main.cpp)
zevo_warnings(make_example_project)
target_link_libraries(make_example_project PRIVATE sarnel_example_writer)
set_target_properties(make_example_project PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
# The example uses plug-ins of the engine tests' plug-in library, which it loads from this build.
set(ZEVO_EXAMPLE_PLUGIN_LIBRARIES ${CMAKE_BINARY_DIR}/tests/plugin_libraries)
set(ZEVO_EXAMPLE_PLUGIN_TARGETS zevo_test_plugins_7 zevo_test_plugins_10)
# Its default folder of them, as zevo_test_paths::PLUGIN_LIBRARIES (kept off the compile line, which a clone in
# another folder would not share).
zevo_test_paths(make_example_project PLUGIN_LIBRARIES ${ZEVO_EXAMPLE_PLUGIN_LIBRARIES})
# The sanitizer build runs the tool's code uninstrumented beside Qt's start-up allocations, which its leak check
# would report at every exit: the tool's own tests run in the gcc build only.
if(ZEVO_BUILD_TESTS AND NOT ZEVO_SANITIZE)
    # What the generator cannot do is refused with the reason and exit code 2.
    add_test(NAME make_example_project_refusals
        COMMAND ${PROJECT_SOURCE_DIR}/scripts/tests/make-example-refusals-test.sh $<TARGET_FILE:make_example_project>)
endif()
foreach(_plugin ${ZEVO_EXAMPLE_PLUGIN_TARGETS})
    if(TARGET ${_plugin})
        add_dependencies(make_example_project ${_plugin})
    endif()
endforeach()
# The command-line builds run the host executable, whose path the process tests give.
zevo_add_gtest(sarnel_example_tests QT GROUP sarnel_app_tests
    SOURCES ${_app_tests}/ExampleProjectTest.cpp ${_app_tests}/BuildCommandLineTest.cpp
        ${_app_tests}/TreeCycleCommandLineTest.cpp ${_app_tests}/TreeCycleEdits.h
        ${_app_tests}/DamageNamingCommandLineTest.cpp ${_app_tests}/LargeValueMemoryTest.cpp
        ${_app_tests}/ValueCheckCommandLineTest.cpp ${_app_tests}/ScriptSetCommandLineTest.cpp
        ${_app_tests}/UnreadableFileCommandLineTest.cpp ${_app_tests}/LongTextCommandLineTest.cpp
        ${_app_tests}/PluginCheckCommandLineTest.cpp ${_app_tests}/AudioFileCheckCommandLineTest.cpp ${_app_tests}/WaveHeaderEdits.h
        ${_app_tests}/BuildRefusalTwinCommandLineTest.cpp
        ${_app_tests}/ModelCheckCommandLineTest.cpp ${_app_tests}/SaveKeepsWorkCommandLineTest.cpp
        ${_app_tests}/BuildDuringChangeCommandLineTest.cpp
    LIBS sarnel_large_project sarnel_example_writer sarnel_app sarnel_model sarnel_schema_resources)
if(TARGET sarnel_example_tests)
    add_dependencies(sarnel_example_tests zevosarnel zevo_full_disk_shim)
    # The example's plug-in effect and sound come from the engine tests' plug-in libraries.
    foreach(_plugin ${ZEVO_EXAMPLE_PLUGIN_TARGETS})
        if(TARGET ${_plugin})
            add_dependencies(sarnel_example_tests ${_plugin})
        endif()
    endforeach()
endif()
# Runs the command-line tool as a child of a small process of its own, which reports the tool's peak memory.
add_executable(zevo_peak_memory_launcher EXCLUDE_FROM_ALL ${_app_tests}/PeakMemoryLauncher.cpp)
zevo_warnings(zevo_peak_memory_launcher)
set_target_properties(zevo_peak_memory_launcher PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
if(TARGET sarnel_example_tests)
    add_dependencies(sarnel_example_tests zevo_peak_memory_launcher)
endif()
zevo_test_paths(sarnel_example_tests EXAMPLE_PROJECT_PATH ${PROJECT_SOURCE_DIR}/examples/Example
    PLUGIN_LIBRARIES ${ZEVO_EXAMPLE_PLUGIN_LIBRARIES}
    PEAK_MEMORY_LAUNCHER $<TARGET_FILE:zevo_peak_memory_launcher>
    FULL_DISK_SHIM $<TARGET_FILE:zevo_full_disk_shim>)

# Under the thread sanitizer: the tool opens the example and a script reads every object of it, without a report.
if(ZEVO_BUILD_TESTS AND ZEVO_SANITIZE MATCHES "thread")
    add_test(NAME example_open_thread_sanitizer
        COMMAND ${PROJECT_SOURCE_DIR}/scripts/tests/example-open-tsan-test.sh $<TARGET_FILE:zevosarnel>
            ${PROJECT_SOURCE_DIR}/examples/Example ${ZEVO_EXAMPLE_PLUGIN_LIBRARIES}
            ${PROJECT_SOURCE_DIR}/testsupport/tsan.supp)
endif()

# Saves and builds of the command-line tool on a disk that fills up: a preloaded library cuts the writes
# below a folder short once they took a given number of bytes.
add_library(zevo_full_disk_shim SHARED EXCLUDE_FROM_ALL ${_app_tests}/FullDiskShim.cpp)
zevo_warnings(zevo_full_disk_shim)
target_link_libraries(zevo_full_disk_shim PRIVATE ${CMAKE_DL_LIBS})
set_target_properties(zevo_full_disk_shim PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
zevo_add_gtest(sarnel_save_failure_tests QT
    SOURCES ${_app_tests}/SaveWriteFailureTest.cpp ${_app_tests}/UnsavedWorkTest.cpp ${_app_tests}/SaveLockWaitTest.cpp
        ${_app_tests}/EncodingCacheTest.cpp ${_app_tests}/WindowedSaveFailureTest.cpp ${_app_tests}/WriterFailureTest.cpp
        ${_app_tests}/WindowedOutsideChangeTest.cpp ${_app_tests}/WindowedBuildFailureTest.cpp
        ${_app_tests}/WindowedLastCloseTest.cpp ${_app_tests}/WindowedSaveFocusTest.cpp
        ${_app_tests}/ProfilerSaveFailureTest.cpp
    LIBS sarnel_example_writer sarnel_app sarnel_model sarnel_schema_resources Qt5::Test)
if(TARGET sarnel_save_failure_tests)
    add_dependencies(sarnel_save_failure_tests zevosarnel zevo_full_disk_shim)
    foreach(_plugin ${ZEVO_EXAMPLE_PLUGIN_TARGETS})
        if(TARGET ${_plugin})
            add_dependencies(sarnel_save_failure_tests ${_plugin})
        endif()
    endforeach()
endif()
zevo_test_paths(sarnel_save_failure_tests EXAMPLE_PROJECT_PATH ${PROJECT_SOURCE_DIR}/examples/Example
    PLUGIN_LIBRARIES ${ZEVO_EXAMPLE_PLUGIN_LIBRARIES}
    ZEVOSARNEL_CLI_PATH $<TARGET_FILE:zevosarnel>
    FULL_DISK_SHIM $<TARGET_FILE:zevo_full_disk_shim>
    SARNEL_SOURCES ${PROJECT_SOURCE_DIR}/sarnel/src
    SCREENSHOT_FOLDER ${CMAKE_BINARY_DIR})

zevo_add_bench(sarnel_app_bench QT
    SOURCES ${SARNEL_BENCH}/app/ProjectValidationBenchmark.cpp
    LIBS sarnel_app sarnel_model sarnel_schema_resources)
# Command-line bank builds against the sample-bank library alone; runs the host executable.
zevo_add_bench(sarnel_bank_build_bench QT
    SOURCES ${SARNEL_BENCH}/app/BankBuildBenchmark.cpp
    LIBS sarnel_example_writer sarnel_app sarnel_model sarnel_schema_resources zevo_vqzbank)
if(TARGET sarnel_bank_build_bench)
    add_dependencies(sarnel_bank_build_bench zevosarnel vqzvorbis64)
endif()
zevo_test_paths(sarnel_bank_build_bench ZEVOSARNEL_CLI_PATH $<TARGET_FILE:zevosarnel>)

# The generator of large projects, for measuring how the tool's steps grow with a project's size:
# make_large_project <empty folder> <events>.
set(_large_generator ${SARNEL_BENCH}/generator)
add_library(sarnel_large_project STATIC ${_large_generator}/LargeProject.cpp ${_large_generator}/LargeProject.h)
zevo_warnings(sarnel_large_project)
target_include_directories(sarnel_large_project PUBLIC ${_large_generator})
target_link_libraries(sarnel_large_project PUBLIC sarnel_example_writer)
add_executable(make_large_project ${_large_generator}/main.cpp)
zevo_warnings(make_large_project)
target_link_libraries(make_large_project PRIVATE sarnel_large_project)
# Qt's start-up bracketed for the leak checker of a sanitized build (testsupport/qt_start_up_leaks.h).
target_include_directories(make_large_project PRIVATE ${PROJECT_SOURCE_DIR}/testsupport)
set_target_properties(make_large_project PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
if(ZEVO_BUILD_TESTS)
    # What the generator cannot parse is refused with the reason and exit code 2, what it cannot do with code 1.
    add_test(NAME make_large_project_refusals
        COMMAND ${PROJECT_SOURCE_DIR}/scripts/tests/make-large-refusals-test.sh $<TARGET_FILE:make_large_project>)
endif()
# The command line's steps on generated projects of growing size; runs the host executable.
zevo_add_bench(sarnel_project_growth_bench QT
    SOURCES ${SARNEL_BENCH}/app/ProjectGrowthBenchmark.cpp
    LIBS sarnel_large_project sarnel_app sarnel_model sarnel_schema_resources)
# Opening, loading and editing every event of generated projects in the process itself.
zevo_add_bench(sarnel_large_project_edit_bench QT
    SOURCES ${SARNEL_BENCH}/app/LargeProjectEditBenchmark.cpp
    LIBS sarnel_large_project sarnel_app sarnel_model sarnel_schema_resources Qt5::Test)
# A save of every event of a generated project against writing the same files through QSaveFile.
zevo_add_bench(sarnel_large_project_save_bench QT
    SOURCES ${SARNEL_BENCH}/persistence/LargeProjectSaveBenchmark.cpp
    LIBS sarnel_large_project sarnel_app sarnel_model sarnel_schema_resources)
# Loading every event in the windows (through real input) against the command line's -script run.
zevo_add_bench(sarnel_windowed_load_bench QT
    SOURCES ${SARNEL_BENCH}/app/WindowedLoadBenchmark.cpp
    LIBS sarnel_large_project sarnel_app sarnel_model sarnel_schema_resources Qt5::Test)
# The GUI thread's processor time while a big event plays with a large mixer's window open, against
# the example's events, in the example project's windows.
zevo_add_bench(sarnel_playing_redraw_bench QT
    SOURCES ${SARNEL_BENCH}/eventeditor/PlayingEventRedrawBenchmark.cpp
    LIBS sarnel_app sarnel_model sarnel_schema_resources Qt5::Test)
# The example project's path comes from the profiler recording benchmark's paths, in the same executable.
zevo_test_paths(sarnel_playing_redraw_bench SCREENSHOT_FOLDER ${CMAKE_BINARY_DIR})
# The host executable's path comes from the bank build benchmark's paths, in the same executable.
foreach(_bench sarnel_project_growth_bench sarnel_windowed_load_bench)
    if(TARGET ${_bench})
        add_dependencies(${_bench} zevosarnel)
    endif()
endforeach()
