# Schema models, entities, the model manager, the consistency check and model copies.
add_library(sarnel_schemamodel STATIC
    ${SARNEL_SRC}/DataTypeConversion.cpp
    ${SARNEL_SRC}/DataTypeConversion.h
    ${SARNEL_SRC}/Entity.cpp
    ${SARNEL_SRC}/Entity.h
    ${SARNEL_SRC}/EntityDescription.h
    ${SARNEL_SRC}/Exception.cpp
    ${SARNEL_SRC}/Exception.h
    ${SARNEL_SRC}/ManagedObjectFactory.cpp
    ${SARNEL_SRC}/ManagedObjectFactory.h
    ${SARNEL_SRC}/MigrationModel.cpp
    ${SARNEL_SRC}/MigrationModel.h
    ${SARNEL_SRC}/MigrationPolicy.cpp
    ${SARNEL_SRC}/MigrationPolicy.h
    ${SARNEL_SRC}/MigrationTask.cpp
    ${SARNEL_SRC}/MigrationTask.h
    ${SARNEL_SRC}/Model.cpp
    ${SARNEL_SRC}/Model.h
    ${SARNEL_SRC}/ModelConsistency.cpp
    ${SARNEL_SRC}/ModelFinalization.cpp
    ${SARNEL_SRC}/ModelManager.cpp
    ${SARNEL_SRC}/ModelManager.h
    ${SARNEL_SRC}/ModelReader.cpp
    ${SARNEL_SRC}/ModelReader.h
    ${SARNEL_SRC}/PropertyDescription.cpp
    ${SARNEL_SRC}/PropertyDescription.h
    ${SARNEL_SRC}/PropertyEnumeration.cpp
    ${SARNEL_SRC}/PropertyEnumeration.h
    ${SARNEL_SRC}/RelationshipDescription.cpp
    ${SARNEL_SRC}/RelationshipDescription.h
    ${SARNEL_SRC}/SchemaNameMatch.h
    ${SARNEL_SRC}/SchemaEnumerations.cpp
    ${SARNEL_SRC}/SchemaEnumerations.h
)
zevo_warnings(sarnel_schemamodel)
zevo_use_pch(sarnel_schemamodel sarnel_pch)
target_include_directories(sarnel_schemamodel PUBLIC ${SARNEL_SRC})
# Gui for QColor defaults.
target_link_libraries(sarnel_schemamodel PUBLIC Qt5::Core Qt5::Gui Qt5::Xml)
if(TARGET sarnel_framework)
    target_link_libraries(sarnel_schemamodel PUBLIC sarnel_framework)
endif()

zevo_add_gtest(sarnel_schemamodel_tests
    SOURCES
        ${SARNEL_TESTS}/schemamodel/EntityTest.cpp
        ${SARNEL_TESTS}/schemamodel/ModelConsistencyTest.cpp
        ${SARNEL_TESTS}/schemamodel/ModelCopyTest.cpp
        ${SARNEL_TESTS}/schemamodel/ModelManagerTest.cpp
        ${SARNEL_TESTS}/schemamodel/ModelReaderTest.cpp
        ${SARNEL_TESTS}/schemamodel/SchemaEnumerationsTest.cpp
        ${SARNEL_TESTS}/schemamodel/SchemaTestSupport.h
        ${SARNEL_TESTS}/schemamodel/schemamodel_fixtures.qrc
    LIBS sarnel_schemamodel)

# The manager on the embedded schema, migration and legacy models.
zevo_add_gtest(sarnel_schemamodel_embedded_tests GROUP sarnel_schemamodel_tests
    SOURCES ${SARNEL_TESTS}/schemamodel/EmbeddedSchemaTest.cpp
    LIBS sarnel_schemamodel sarnel_schema_resources sarnel_migration_resources)
