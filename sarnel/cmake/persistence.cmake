# Project files: object file decoding and writing, file mappers, the loader with lazy
# loading and reloading, restore points and the save sequence (sarnel_persistence).
# The object model calls into the data set, registry, file mappers and unit of work, and
# these call back into the object model: the two static libraries link each other.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)

set(_persistence_classes
    ClearUnsavedDataDirectoryState CloneSourceDirectoryState CommitDialog CreatingRestorePointState
    DestroyingRestorePointState FileChangeToken LoadObjectsOperation LoadingProgressIndicator LoadScope ManagedObjectBuilder
    ManagedObjectDataSet ManagedObjectDataSetRegistry ManagedObjectDecoder ManagedObjectFileMapper
    ManagedObjectFileReader ManagedObjectCopyMimeData ManagedObjectDragDropMimeData ManagedObjectMapperLoader ManagedObjectMapperLoaderWorker ManagedObjectMimeData ManagedObjectWriteFilter
    ManagedObjectXmlWriter Menu DataSetCopyDelegate GenericCopy GenericCopyDelegate ObjectCopyDelegate ObjectCopyResult ObjectPasteContext ObsoleteObject ReloadObjectsOperation RestorePoint SaveLock UnitOfWork WorkState
    WorkStateMachine WritingPersistentState WritingTransientState
    # Model classes whose files a save writes beyond their object file.
    AudioFile ProjectModelClasses Workspace)
set(_persistence_files ${SARNEL_SRC}/ManagedObjectFileMapperException.h)
foreach(_name ${_persistence_classes})
    list(APPEND _persistence_files ${SARNEL_SRC}/${_name}.cpp ${SARNEL_SRC}/${_name}.h)
endforeach()

add_library(sarnel_persistence STATIC ${_persistence_files})
zevo_warnings(sarnel_persistence)
zevo_use_pch(sarnel_persistence sarnel_pch)
target_include_directories(sarnel_persistence PUBLIC ${SARNEL_SRC})
target_link_libraries(sarnel_persistence
    PUBLIC sarnel_objectmodel sarnel_schemamodel sarnel_framework sarnel_schema_resources Qt5::Core Qt5::Widgets
    PRIVATE PkgConfig::PUGIXML)
target_link_libraries(sarnel_objectmodel PUBLIC sarnel_persistence)

set(_persistence_tests ${SARNEL_TESTS}/persistence)
zevo_add_gtest(sarnel_persistence_tests QT
    SOURCES
        ${_persistence_tests}/PersistenceTestSupport.h
        ${_persistence_tests}/ProjectGraph.cpp
        ${_persistence_tests}/ProjectGraph.h
        ${_persistence_tests}/BadInputTest.cpp
        ${_persistence_tests}/CommandLineSaveTest.cpp
        ${_persistence_tests}/ConcurrentSaveTest.cpp
        ${_persistence_tests}/CrashSafetyTest.cpp
        ${_persistence_tests}/DataSetTest.cpp
        ${_persistence_tests}/LazyReferencesTest.cpp
        ${_persistence_tests}/LoaderTest.cpp
        ${_persistence_tests}/LoadingIndicatorAndMenuTest.cpp
        ${_persistence_tests}/MimeDataTest.cpp
        ${_persistence_tests}/ObjectFileFormatTest.cpp
        ${_persistence_tests}/FileHeaderReadTest.cpp
        ${_persistence_tests}/ProjectRoundTripTest.cpp
        ${_persistence_tests}/PropertyValueCheckTest.cpp
        ${_persistence_tests}/RestorePointTest.cpp
        ${_persistence_tests}/SaveHooksTest.cpp
        ${_persistence_tests}/SaveSequenceTest.cpp
    # The profiler session, whose save writes files of its own, is a model class (an event).
    LIBS sarnel_persistence sarnel_model Qt5::Test)

zevo_add_bench(sarnel_persistence_bench QT
    SOURCES
        ${SARNEL_BENCH}/persistence/PersistenceBenchmark.cpp
        ${_persistence_tests}/ProjectGraph.cpp
        ${_persistence_tests}/ProjectGraph.h
    LIBS sarnel_persistence PkgConfig::PUGIXML)
