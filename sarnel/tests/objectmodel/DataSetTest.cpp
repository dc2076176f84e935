/*
 * Checks what a ManagedObjectDataSet brings along and what hangs on it: its services, the count of
 * changes for each mapped file, member pointers that hold their owner, and the table of references
 * to objects. The ObjectModelTest cases take model and data set from the fixture; where files
 * matter they set a registry on the data set and add a mapper to it under the ids it covers. The
 * decoder case needs no model. The last case runs a second thread against the registry, which must
 * be joined before the test ends.
 */
#include "ObjectModelTestSupport.h"

#include "FileChangeToken.h"
#include "FileSystem.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "TrackedSmartPtr.h"
#include "MorvikDecoder.h"
#include "UndoMacroScope.h"

#include <QBuffer>

#include <atomic>
#include <thread>

TEST_F(ObjectModelTest, DataSetOwnsItsServicesAndBecomesTheModelsCurrent)
{
    EXPECT_EQ(model->currentDataSet(), dataSet);
    ASSERT_NE(dataSet->fileSystem(), nullptr);
    // A QObject deletes its children, so both services end with the data set and need no delete of
    // their own.
    EXPECT_EQ(dataSet->fileSystem()->parent(), dataSet);
    EXPECT_EQ(dataSet->undoStack()->parent(), dataSet);
    EXPECT_FALSE(dataSet->undoStack()->isUndoing());
    EXPECT_FALSE(dataSet->undoStack()->isRedoing());
    EXPECT_EQ(dataSet->unitOfWork(), nullptr);
    EXPECT_FALSE(dataSet->hasUnsavedChanges());
    ManagedObjectPtr folder = createFolder();
    EXPECT_EQ(folder->dataSet(), dataSet);
    EXPECT_EQ(folder->property("gain")->dataSet(), dataSet);
    EXPECT_EQ(folder->relationship("items")->dataSet(), dataSet);
    {
        UndoMacroScope scope(QStringLiteral("Edit"));
        folder->setPropertyValue("count", 1);
    }
    EXPECT_TRUE(dataSet->hasUnsavedChanges());
}

TEST_F(ObjectModelTest, FileChangeTokensCountPerFile)
{
    auto* registry = new ManagedObjectDataSetRegistry(dataSet);
    dataSet->setRegistry(registry);
    ManagedObjectPtr folder = createFolder();
    auto* mapper = new ManagedObjectFileMapper(registry, folder.data(), QStringLiteral("f.xml"));
    registry->addFileMapper(mapper, { folder->id() });
    EXPECT_EQ(folder->fileMapper(), mapper);
    // Set without a command, so that the counts below start from a clean file.
    folder->property("name")->applyValue(QStringLiteral("Drums"));
    EXPECT_EQ(mapper->typeDisplayName(), QStringLiteral("Folder Drums"));
    ManagedObjectFileMapper subMapper(registry, create("SubFolder").data(), QStringLiteral("s.xml"));
    EXPECT_EQ(subMapper.typeDisplayName(), QStringLiteral("Sub Folder untitled"));

    // Both tokens feed one count on the mapper: 2 after the two count up, 1 after the first counts
    // down, so the file is still modified, and 0 after the second.
    FileChangeToken first(mapper);
    FileChangeToken second(mapper);
    first.countUp();
    second.countUp();
    first.countDown();
    EXPECT_TRUE(registry->isFileModified(mapper));
    second.countDown();
    EXPECT_FALSE(registry->isFileModified(mapper));

    // A file marked modified until saved ignores counts.
    first.countUp();
    mapper->markModifiedUntilSaved();
    first.countDown();
    EXPECT_TRUE(registry->isFileModified(mapper));
    EXPECT_EQ(mapper->modificationCounter(), ManagedObjectFileMapper::kStickyModified);

    // Files whose root is not loaded give empty tokens.
    folder->setState(ManagedObject::NotLoaded);
    registry->setLazyLoading(0);
    // The same mapper gave working tokens above; with its root folder NotLoaded it gives an empty
    // one, as a null mapper does.
    FileChangeToken empty(mapper);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(FileChangeToken(nullptr).isEmpty());
    folder->setState(ManagedObject::Inserted);
}

TEST_F(ObjectModelTest, TrackedMemberPointerHoldsTheOwner)
{
    ManagedObjectPtr folder = createFolder();
    ManagedObjectPtr other = createFolder();
    // Later counts are compared with these, so the test does not depend on how many references a
    // new folder starts with.
    const int folderCount = folder->referenceCount();
    const int otherCount = other->referenceCount();
    {
        TrackedSmartPtr<ManagedProperty> pointer(folder->property("gain"));
        EXPECT_EQ(folder->referenceCount(), folderCount + 1);
        TrackedSmartPtr<ManagedProperty> copy = pointer;
        EXPECT_EQ(folder->referenceCount(), folderCount + 2);
        // Resetting moves one reference: the folder falls from two extra to one and the other
        // folder gains one.
        copy.reset(other->property("gain"));
        EXPECT_EQ(folder->referenceCount(), folderCount + 1);
        EXPECT_EQ(other->referenceCount(), otherCount + 1);
        TrackedSmartPtr<ManagedRelationship> relationship(folder->relationship("items"));
        EXPECT_EQ(folder->referenceCount(), folderCount + 2);
    }
    EXPECT_EQ(folder->referenceCount(), folderCount);
    EXPECT_EQ(other->referenceCount(), otherCount);
}

TEST(MorvikDecoderTest, KeepsTheCallersDevice)
{
    QBuffer buffer;
    // QBuffer ignores setData() once it is open, so the content goes in first.
    buffer.setData("<project/>");
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    {
        MorvikDecoder decoder(&buffer);
        EXPECT_EQ(decoder.device(), &buffer);
        EXPECT_EQ(decoder.legacyModel(), nullptr);
        EXPECT_EQ(decoder.parent(), nullptr);
    }
    // The decoder neither closed nor deleted the device.
    EXPECT_TRUE(buffer.isOpen());
}

// A save rewrites the reference table on its worker thread while the interface thread may read it (a lazy
// load run from an event during the save): neither side may see the table half rebuilt.
TEST_F(ObjectModelTest, TheReferenceTableIsReadWhileAnotherThreadRewritesIt)
{
    auto* registry = new ManagedObjectDataSetRegistry(dataSet);
    dataSet->setRegistry(registry);
    ManagedObjectPtr folder = createFolder();
    auto* mapper = new ManagedObjectFileMapper(registry, folder.data(), QStringLiteral("f.xml"));
    registry->addFileMapper(mapper, { folder->id() });
    // The one entry that stays put while thousands around it come and go; each read must find
    // exactly this mapper for it.
    const QUuid kept = QUuid::createUuid();
    registry->addReference(kept, mapper);
    std::atomic<bool> done { false };
    std::thread saver([&] {
        // Each round grows the table past a few rehashes and empties it again.
        for (int round = 0; round < 40; ++round) {
            QList<QUuid> ids;
            for (int i = 0; i < 2000; ++i) {
                ids.append(QUuid::createUuid());
                registry->addReference(ids.last(), mapper);
            }
            for (const QUuid& id : ids)
                registry->removeReference(id, mapper);
        }
        done = true;
    });
    // Wrong answers are counted, not asserted: a failed ASSERT would return while the thread is
    // still joinable, and the std::thread destructor would then end the program.
    int reads = 0, wrong = 0;
    while (!done.load()) {
        if (registry->storedReferencingMappers(kept) != QSet<ManagedObjectFileMapper*> { mapper })
            ++wrong;
        ++reads;
    }
    saver.join();
    EXPECT_EQ(wrong, 0) << "of " << reads << " reads";
    EXPECT_EQ(registry->storedReferencingMappers(kept), QSet<ManagedObjectFileMapper*> { mapper });
}
