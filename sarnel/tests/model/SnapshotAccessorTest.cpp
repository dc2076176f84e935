// Accessors of mixer properties while a snapshot is edited: scoping in and out, the snapshot's
// stored value as the one shown and written, and live values only while no snapshot is edited.
#include "EventModelTestSupport.h"

#include "AutomatablePropertyAccessor.h"
#include "LivePropertyObserver.h"
#include "Model/MixerGroup.h"
#include "Model/Snapshot.h"
#include "Model/SnapshotProperty.h"

#include <QSignalSpy>

#include <memory>

namespace {

// Each test gets a snapshot of the project mixer and an accessor for the master strip's volume.
// The accessor works on the strip itself until setActiveSnapshot() gives it a snapshot, and from
// then on it depends on whether that snapshot holds the property.
class SnapshotAccessorTest : public EventModelTest
{
protected:
    void SetUp() override
    {
        EventModelTest::SetUp();
        snapshot = make<Snapshot>("Snapshot", [this](ManagedObject* made) { made->addRelationshipDestination("mixer", mixer); });
        ASSERT_NE(snapshot, nullptr);
        ASSERT_EQ(snapshot->snapshotMixer(), mixer);
        // -6 differs from the values written later (-20 and -12), so a test can tell whether a
        // write reached the strip or the snapshot.
        edit([&] { master->setPropertyValue("volume", -6.0f); });
        volume.reset(qobject_cast<AutomatablePropertyAccessor*>(master->createPropertyAccessor("volume", nullptr)));
        ASSERT_NE(volume, nullptr);
    }

    // The accessor goes first because it works on model objects that belong to the project the
    // base fixture takes down.
    void TearDown() override
    {
        volume.reset();
        EventModelTest::TearDown();
    }

    Snapshot* snapshot = nullptr;
    std::unique_ptr<AutomatablePropertyAccessor> volume;
};

TEST_F(SnapshotAccessorTest, OutOfScopeIsReadOnlyAndScopingInEditsTheSnapshotsValue)
{
    // With no snapshot active there is nothing to scope, yet the property counts as scoped in and
    // can be written.
    EXPECT_FALSE(volume->isScopable());
    EXPECT_TRUE(volume->isScopedIn());
    EXPECT_FALSE(volume->isReadOnly());
    EXPECT_TRUE(volume->canBeScoped());

    QSignalSpy scope(volume.get(), &PropertyAccessor::scopeChanged);
    QSignalSpy readOnly(volume.get(), &PropertyAccessor::readOnlyChanged);
    volume->setActiveSnapshot(snapshot);
    EXPECT_TRUE(volume->isScopable());
    EXPECT_FALSE(volume->isScopedIn());
    EXPECT_TRUE(volume->isReadOnly());
    ASSERT_FALSE(scope.isEmpty());
    // The last signal is checked, not the number of signals, as only the final state matters here.
    EXPECT_FALSE(scope.last().at(0).toBool());
    ASSERT_FALSE(readOnly.isEmpty());
    EXPECT_TRUE(readOnly.last().at(0).toBool());
    // A write while out of scope is dropped: the strip stays at -6.
    edit([&] { volume->setValue(-20.0f); });
    EXPECT_FLOAT_EQ(master->floatPropertyValue("volume"), -6.0f);

    edit([&] { volume->scopeIn(); });
    SnapshotProperty* held = snapshot->snapshotProperty(master, QStringLiteral("volume"));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(volume->snapshotProperty(), held);
    // Scoping in points the accessor at another object and property, the snapshot's stored
    // "value". Code that reads and writes through the accessor needs no change of its own.
    EXPECT_EQ(volume->targetObject(), held);
    EXPECT_EQ(volume->effectivePropertyName(), QByteArray("value"));
    EXPECT_TRUE(volume->isScopedIn());
    EXPECT_FALSE(volume->isReadOnly());
    EXPECT_FALSE(volume->isModulatable());
    // The stored value starts as the strip's current volume, -6.
    EXPECT_FLOAT_EQ(volume->value().toFloat(), -6.0f);

    // Writes go to the snapshot; the strip keeps its own volume.
    edit([&] { volume->setValue(-20.0f); });
    EXPECT_FLOAT_EQ(held->floatPropertyValue("value"), -20.0f);
    EXPECT_FLOAT_EQ(master->floatPropertyValue("volume"), -6.0f);
    EXPECT_FLOAT_EQ(volume->value().toFloat(), -20.0f);

    // Undoing the scope-in leaves the property out of scope again.
    project->dataSet->undoStack()->undo();
    // The first undo took back the write of -20, and this one takes back the scope-in.
    project->dataSet->undoStack()->undo();
    EXPECT_EQ(snapshot->snapshotProperty(master, QStringLiteral("volume")), nullptr);
    EXPECT_EQ(volume->snapshotProperty(), nullptr);
    EXPECT_TRUE(volume->isReadOnly());

    // One redo repeats the scope-in alone, and the accessor must find the returned property
    // without being told. The redo leaves the snapshot active, so scopeOut() below has something
    // to remove.
    project->dataSet->undoStack()->redo();
    ASSERT_NE(volume->snapshotProperty(), nullptr);
    edit([&] { volume->scopeOut(); });
    EXPECT_EQ(volume->snapshotProperty(), nullptr);
    EXPECT_FALSE(volume->isScopedIn());

    // Leaving the snapshot edits the strip itself.
    volume->setActiveSnapshot(nullptr);
    EXPECT_TRUE(volume->isScopedIn());
    edit([&] { volume->setValue(-12.0f); });
    EXPECT_FLOAT_EQ(master->floatPropertyValue("volume"), -12.0f);
}

TEST_F(SnapshotAccessorTest, OnlyFloatPropertiesOfThisMixersStripsCanBeHeld)
{
    EXPECT_TRUE(snapshot->canHoldProperty(master, QStringLiteral("volume")));
    // The name exists on the strip but is not a float; the next check uses a name that does not
    // exist. Both are refused.
    EXPECT_FALSE(snapshot->canHoldProperty(master, QStringLiteral("name")));
    EXPECT_FALSE(snapshot->canHoldProperty(master, QStringLiteral("noSuchProperty")));
    EXPECT_FALSE(snapshot->canHoldProperty(nullptr, QStringLiteral("volume")));
    // A snapshot of no mixer holds nothing.
    auto* loose = make<Snapshot>("Snapshot");
    ASSERT_NE(loose, nullptr);
    EXPECT_FALSE(loose->canHoldProperty(master, QStringLiteral("volume")));
}

TEST_F(SnapshotAccessorTest, EditingASnapshotStopsFollowingTheLiveValue)
{
    // The property is in scope beforehand, so the snapshot has a stored value to show once it
    // becomes active.
    edit([&] { snapshot->addSnapshotProperty(master, QStringLiteral("volume")); });
    ASSERT_TRUE(volume->liveObserver().isFollowing());
    volume->setActiveSnapshot(snapshot);
    EXPECT_FALSE(volume->liveObserver().isFollowing());
    // The last live value is cleared too, so a stale reading cannot be shown beside the stored
    // one.
    EXPECT_FALSE(volume->liveObserver().liveValue().isValid());
    volume->setActiveSnapshot(nullptr);
    EXPECT_TRUE(volume->liveObserver().isFollowing());
}

TEST_F(SnapshotAccessorTest, AnalogousAccessorsTakeTheActiveSnapshot)
{
    auto* group = make<MixerGroup>("MixerGroup");
    ASSERT_NE(group, nullptr);
    std::unique_ptr<AutomatablePropertyAccessor> other(
        qobject_cast<AutomatablePropertyAccessor*>(group->createPropertyAccessor("volume", nullptr)));
    ASSERT_NE(other, nullptr);
    volume->setActiveSnapshot(snapshot);
    // The other accessor belongs to another strip and was not given the snapshot itself; it can
    // have it only from this call.
    volume->configureAnalogousAccessor(other.get());
    EXPECT_EQ(other->activeSnapshot(), snapshot);
}

} // namespace
