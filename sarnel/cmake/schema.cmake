# The current schema model "main.model", embedded as a resource under :/ManagedObjectModel.
# initSchemaResources() registers it; call it before the model manager loads the folder.
add_library(sarnel_schema_resources STATIC
    ${SARNEL_RESOURCES}/ManagedObjectModel/SchemaResources.cpp
    ${SARNEL_RESOURCES}/ManagedObjectModel/SchemaResources.h
    ${SARNEL_RESOURCES}/ManagedObjectModel/ManagedObjectModel.qrc)
zevo_warnings(sarnel_schema_resources)
target_include_directories(sarnel_schema_resources PUBLIC ${SARNEL_RESOURCES}/ManagedObjectModel)
target_link_libraries(sarnel_schema_resources PUBLIC Qt5::Core)

# The file itself: totals, names and cross-references, read without the model reader.
zevo_add_gtest(sarnel_schema_resources_test GROUP sarnel_schema_tests
    PCH NONE
    SOURCES
        ${SARNEL_TESTS}/schema/SchemaFileTest.cpp
        ${SARNEL_TESTS}/schema/SchemaFile.cpp
        ${SARNEL_TESTS}/schema/SchemaFile.h
    LIBS sarnel_schema_resources Qt5::Core)

# The file as the tool's model reader and model manager read it.
if(TARGET sarnel_schemamodel)
    zevo_add_gtest(sarnel_schema_model_test GROUP sarnel_schema_tests
        SOURCES ${SARNEL_TESTS}/schema/SchemaModelTest.cpp
        LIBS sarnel_schema_resources sarnel_schemamodel Qt5::Core)
endif()

# One object of every concrete entity, created by name through the managed object model
# (declared after this file; the name resolves when the build is generated).
zevo_add_gtest(sarnel_schema_objects_test QT GROUP sarnel_schema_tests
    SOURCES ${SARNEL_TESTS}/schema/SchemaObjectsTest.cpp
    LIBS sarnel_schema_resources sarnel_objectmodel Qt5::Core)
