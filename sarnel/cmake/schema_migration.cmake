# The migration models between schema versions and the legacy schema models, embedded as
# resources under :/ManagedObjectModel beside the schema files. initMigrationResources()
# registers them.
add_library(sarnel_migration_resources STATIC
    ${SARNEL_RESOURCES}/MigrationModels/MigrationResources.cpp
    ${SARNEL_RESOURCES}/MigrationModels/MigrationResources.h
    ${SARNEL_RESOURCES}/MigrationModels/MigrationModels.qrc
    ${SARNEL_RESOURCES}/LegacyModels/LegacyModels.qrc)
zevo_warnings(sarnel_migration_resources)
target_include_directories(sarnel_migration_resources PUBLIC ${SARNEL_RESOURCES}/MigrationModels)
target_link_libraries(sarnel_migration_resources PUBLIC Qt5::Core)

zevo_add_gtest(sarnel_migrationmodels_test GROUP sarnel_schema_tests
    PCH NONE
    SOURCES
        ${SARNEL_TESTS}/migrationmodels/MigrationModelFilesTest.cpp
        ${SARNEL_TESTS}/migrationmodels/LegacyModelFilesTest.cpp
        ${SARNEL_TESTS}/migrationmodels/ResourceXml.cpp
        ${SARNEL_TESTS}/migrationmodels/ResourceXml.h
        ${SARNEL_TESTS}/migrationmodels/SchemaDocument.cpp
        ${SARNEL_TESTS}/migrationmodels/SchemaDocument.h
    LIBS sarnel_migration_resources Qt5::Core)

# The last step against the current schema model (a library of its own area).
if(TARGET sarnel_schema_resources)
    zevo_add_gtest(sarnel_migrationmodels_schema_test GROUP sarnel_schema_tests
        PCH NONE
        SOURCES
            ${SARNEL_TESTS}/migrationmodels/CurrentSchemaStepTest.cpp
            ${SARNEL_TESTS}/migrationmodels/ResourceXml.cpp
            ${SARNEL_TESTS}/migrationmodels/ResourceXml.h
            ${SARNEL_TESTS}/migrationmodels/SchemaDocument.cpp
            ${SARNEL_TESTS}/migrationmodels/SchemaDocument.h
        LIBS sarnel_migration_resources sarnel_schema_resources Qt5::Core)
endif()

# The legacy models and the migration models as the model manager loads them.
if(TARGET sarnel_schemamodel)
    zevo_add_gtest(sarnel_migrationmodels_load_test GROUP sarnel_schema_tests
        SOURCES
            ${SARNEL_TESTS}/migrationmodels/LegacyModelsLoadTest.cpp
            ${SARNEL_TESTS}/migrationmodels/ResourceXml.cpp
            ${SARNEL_TESTS}/migrationmodels/ResourceXml.h
        LIBS sarnel_migration_resources sarnel_schemamodel Qt5::Core)
endif()
