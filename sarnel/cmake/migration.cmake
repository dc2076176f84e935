# Migration between schema versions (the step, its context, file processor and generic
# policies), the global settings files and object-file operations outside a loaded project
# (sarnel_migration). registerMigrationServices() installs them into the model manager.
set(_migration_classes
    EncodingMethodMigrationPolicy GlobalSettingsFiles LightWeightMigrationPolicy ManagedObjectChange
    BuildEncoding MigrationContext MigrationFileObjects MigrationFileProcessor MigrationServices MigrationStep ObjectDocument
    ObjectFileComparison ObjectFileMerge ObjectFileOperations
    # the policies of the upgrade steps
    AddEncodingSettingToAudioTablePolicy AdjustAutomationPointForSoundVolumePolicy AudioBinItemToEncodableAssetPolicy ConvertZEVOPluginEffectToBuiltInPolicy
    EventAutomatablePropertiesVoiceStealingBoolToIntPolicy InitializeAutoPitchAtMinimumPolicy MigrateFolderSubtypesPolicy
    MixerInputFoldInMigrationPolicy
    ModuleStartOffsetSecondsToPercentagePolicy PatchUnconnectedSidechainModulatorPolicy RemapAsyncCutoffAndLoopingPolicy
    RemapVoiceStealingBehaviourEnumPolicy RemoveParameterAutomationScaleMigrationPolicy
    Sarnel1DP0ToSarnel131BuildSettingsPolicy Sarnel1DP0ToSarnel131PluginEffectPolicy WorkspacePlatformsFromBanksPolicy)
set(_migration_files)
foreach(_name ${_migration_classes})
    list(APPEND _migration_files ${SARNEL_SRC}/${_name}.cpp ${SARNEL_SRC}/${_name}.h)
endforeach()

add_library(sarnel_migration STATIC ${_migration_files})
zevo_warnings(sarnel_migration)
zevo_use_pch(sarnel_migration sarnel_pch)
target_include_directories(sarnel_migration PUBLIC ${SARNEL_SRC})
# The upgrade policies read the encoding tables of the project model.
target_link_libraries(sarnel_migration PUBLIC sarnel_persistence sarnel_model sarnel_objectmodel sarnel_schemamodel Qt5::Core Qt5::Xml)

set(_migration_tests ${SARNEL_TESTS}/migration)
zevo_add_gtest(sarnel_migration_tests QT
    SOURCES
        ${_migration_tests}/MigrationTestSupport.h
        ${_migration_tests}/MigrationTestSupport.cpp
        ${_migration_tests}/AudioBinAssetsTest.cpp
        ${_migration_tests}/BuildEncodingTest.cpp
        ${_migration_tests}/BuiltInMigrationModelsTest.cpp
        ${_migration_tests}/MigrationPartsTest.cpp
        ${_migration_tests}/DevPreviewPolicyTest.cpp
        ${_migration_tests}/FirstReleaseSchemaTest.cpp
        ${_migration_tests}/MigrationFileOrderTest.cpp
        ${_migration_tests}/MixerInputFoldInTest.cpp
        ${_migration_tests}/MigrationStepTest.cpp
        ${_migration_tests}/ObjectFileComparisonTest.cpp
        ${_migration_tests}/ObjectFileMergeTest.cpp
        ${_migration_tests}/ObjectFileOperationsTest.cpp
        ${_migration_tests}/ObjectFileText.h
        ${_migration_tests}/OlderProject.h
        ${_migration_tests}/OlderProjectFiles.h
        ${_migration_tests}/OlderVersionsTest.cpp
        ${_migration_tests}/PlatformsFromBanksTest.cpp
        ${_migration_tests}/SchemaChainTest.cpp
        ${_migration_tests}/SchemaPairProject.h
        ${_migration_tests}/SettingsFilesTest.cpp
        ${_migration_tests}/StartOffsetPolicyTest.cpp
        ${_migration_tests}/UpgradeFrom0107Test.cpp
        ${_migration_tests}/UpgradeFrom0108Test.cpp
        ${_migration_tests}/VersionPolicyTest.cpp
        ${_migration_tests}/migration_fixtures.qrc
    LIBS sarnel_migration sarnel_migration_resources sarnel_schema_resources Qt5::Test)

zevo_add_bench(sarnel_migration_bench QT
    SOURCES
        ${SARNEL_BENCH}/migration/BenchObjectFiles.h
        ${SARNEL_BENCH}/migration/MigrationBenchmark.cpp
        ${SARNEL_BENCH}/migration/UpgradeFrom0107Benchmark.cpp
        ${_migration_tests}/migration_fixtures.qrc
    LIBS sarnel_migration sarnel_migration_resources sarnel_schema_resources)
