# Managed objects, properties, relationships, undo, change batches and the object tracker.
# The data set, its registry, file mappers, unit of work and restore points are built by
# the project files library (persistence.cmake), which this library links.
set(_om_sources
    ActionCounter ActionMergingUndoMacroCommand DeferredLoadWork EditCommand EditCommandGroup FatalError
    LegacyValueReaders ManagedObject ManagedObjectChangeBatch ManagedObjectLifecycleCommand
    ManagedObjectPath ManagedObjectPlaceholder ManagedObjectPlaceholderProvider
    ManagedObjectRegistryLoadState ManagedObjectTracker ManagedObjectValidityTracker ManagedProperty
    ManagedPropertyChangeEvent ManagedPropertySetValueCommand ManagedRelationship
    ManagedRelationshipChangeEvent ManagedRelationshipCommand ManagedRelationshipCommandGroup
    MergingUndoMacroCommand ModelCheck MorvikDecoder ObjectGraphBatch ObjectModelServices
    ThreadOperation UndoMacroCommand UndoMacroScope UndoManager
    UndoStack)
set(_om_files
    ${SARNEL_SRC}/ManagedObjectAddressSet.h
    ${SARNEL_SRC}/ObjectIdTable.h
    ${SARNEL_SRC}/ManagedObjectLifecycle.cpp
    ${SARNEL_SRC}/ManagedObjectValues.cpp
    ${SARNEL_SRC}/ManagedObjectChangeEvent.h
    ${SARNEL_SRC}/ManagedObjectGraphListener.h
    ${SARNEL_SRC}/ManagedObjectPtr.h
    ${SARNEL_SRC}/TrackedSmartPtr.h)
foreach(_name ${_om_sources})
    list(APPEND _om_files ${SARNEL_SRC}/${_name}.cpp ${SARNEL_SRC}/${_name}.h)
endforeach()

add_library(sarnel_objectmodel STATIC ${_om_files})
zevo_warnings(sarnel_objectmodel)
zevo_use_pch(sarnel_objectmodel sarnel_pch)
target_include_directories(sarnel_objectmodel PUBLIC ${SARNEL_SRC})
# Widgets for QUndoCommand and QUndoStack.
target_link_libraries(sarnel_objectmodel PUBLIC Qt5::Core Qt5::Widgets Qt5::Xml sarnel_schemamodel sarnel_framework)

find_package(Qt5 5.15 COMPONENTS Test)
set(_om_tests ${SARNEL_TESTS}/objectmodel)
zevo_add_gtest(sarnel_objectmodel_tests QT
    SOURCES
        ${_om_tests}/ObjectModelTestSupport.h
        ${_om_tests}/TestObjects.cpp
        ${_om_tests}/TestObjects.h
        ${_om_tests}/DataSetTest.cpp
        ${_om_tests}/DeferredLoadWorkTest.cpp
        ${_om_tests}/FatalStopTest.cpp
        ${_om_tests}/GraphMembershipTest.cpp
        ${_om_tests}/LifecycleTest.cpp
        ${_om_tests}/MainModelCompletionTest.cpp
        ${_om_tests}/ManagedObjectTest.cpp
        ${_om_tests}/ManagedPropertyTest.cpp
        ${_om_tests}/ManagedRelationshipTest.cpp
        ${_om_tests}/ObjectGraphBatchTest.cpp
        ${_om_tests}/CopyTestObjects.h
        ${_om_tests}/ObjectCopyTest.cpp
        ${_om_tests}/RelationshipResolutionTest.cpp
        ${_om_tests}/ThreadOperationTest.cpp
        ${_om_tests}/UndoManagerTest.cpp
        ${_om_tests}/UndoRandomEditTest.cpp
    LIBS sarnel_objectmodel Qt5::Test)
zevo_test_paths(sarnel_objectmodel_tests OBJECTMODEL_TEST_DATA ${_om_tests}/data
    SARNEL_MAIN_MODEL ${SARNEL_RESOURCES}/ManagedObjectModel/main.model)

zevo_add_bench(sarnel_objectmodel_bench QT
    SOURCES ${SARNEL_BENCH}/ObjectModelBenchmark.cpp ${SARNEL_BENCH}/ObjectCopyBenchmark.cpp
    LIBS sarnel_objectmodel)
zevo_test_paths(sarnel_objectmodel_bench OBJECTMODEL_TEST_DATA ${_om_tests}/data)
