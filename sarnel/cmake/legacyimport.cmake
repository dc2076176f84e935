# Reading legacy projects and workspaces (the decoder lives in sarnel_objectmodel) and what it
# makes of them, against the embedded legacy models.
# The policies of the legacy conversion step, beside the other migration policies.
target_sources(sarnel_migration PRIVATE
    ${SARNEL_SRC}/MorvikToWorkspaceMigrationPolicy.cpp ${SARNEL_SRC}/MorvikToWorkspaceMigrationPolicy.h
    ${SARNEL_SRC}/MorvikEventEnvelopeToAutomationCurvePolicy.cpp ${SARNEL_SRC}/MorvikEventEnvelopeToAutomationCurvePolicy.h
    ${SARNEL_SRC}/MorvikMigrationObjects.cpp ${SARNEL_SRC}/MorvikMigrationObjects.h)

set(_legacy_tests ${SARNEL_TESTS}/legacyimport)
zevo_add_gtest(sarnel_legacyimport_tests QT
    SOURCES
        ${_legacy_tests}/LegacyConversionFixtures.cpp
        ${_legacy_tests}/LegacyConversionFixtures.h
        ${_legacy_tests}/EnvelopeConversionTest.cpp
        ${_legacy_tests}/LegacyConversionTest.cpp
        ${_legacy_tests}/LegacyFixtures.cpp
        ${_legacy_tests}/LegacyFixtures.h
        ${_legacy_tests}/LegacyTestFiles.cpp
        ${_legacy_tests}/LegacyTestFiles.h
        ${_legacy_tests}/MorvikDecoderTest.cpp
    LIBS sarnel_migration sarnel_migration_resources sarnel_schema_resources Qt5::Test)

zevo_add_bench(sarnel_legacyimport_bench QT
    SOURCES ${SARNEL_BENCH}/legacyimport/MorvikDecoderBenchmark.cpp
    LIBS sarnel_migration sarnel_migration_resources sarnel_schema_resources)
