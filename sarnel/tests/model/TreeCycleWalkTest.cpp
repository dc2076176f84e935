// Folders and bus routing made into a cycle past the edits that refuse one (as a reload of a
// changed file may): the walks up the tree and the changes passed up it end.
#include "ProjectModelTestSupport.h"

#include "ManagedObjectChangeBatch.h"
#include "ManagedRelationship.h"
#include "Model/EventFolder.h"
#include "Model/MasterEventFolder.h"
#include "Workspace.h"
#include "Model/Mixer.h"
#include "Model/MixerGroup.h"
#include "Model/MixerMaster.h"
#include "Model/SnapshotProperty.h"

#include <QSet>
#include <QSignalSpy>

namespace {

// Points the to-one relationship at `to` in one change batch, past the edits (which refuse a cycle),
// as a reload of a changed file links it.
void linkPastEdits(ManagedObject* from, const QByteArray& name, ManagedObject* to)
{
    ManagedRelationship* relationship = from->relationship(name);
    ASSERT_NE(relationship, nullptr);
    ManagedObjectChangeBatch batch;
    for (ManagedObject* old : relationship->destinations(false))
        relationship->removeBothSides(&batch, old);
    relationship->insertBothSides(&batch, 0, to, -1);
    batch.commit();
}

class TreeCycleWalkTest : public ProjectMixerTest
{
protected:
    EventFolder* folderIn(Folder* parent, const QString& name)
    {
        auto* folder = createNew<EventFolder>("EventFolder");
        folder->setName(name);
        parent->addItem(folder);
        return folder;
    }
};

} // namespace

TEST_F(TreeCycleWalkTest, WalksUpACycleOfFoldersEndAndARenameInItReachesTheFoldersBelow)
{
    // A chain of folders below the master folder; the first `closing` folders of it are made a cycle by
    // putting the first into the last of them. A folder below the cycle leads into it.
    for (int length : { 1, 2, 3, 5 }) {
        SCOPED_TRACE(length);
        auto* events = qobject_cast<Folder*>(workspace->masterEventFolder());
        ASSERT_NE(events, nullptr);
        QList<EventFolder*> chain;
        Folder* parent = events;
        for (int i = 0; i < length; ++i) {
            chain.append(folderIn(parent, QStringLiteral("F%1").arg(i)));
            parent = chain.last();
        }
        EventFolder* below = folderIn(chain.last(), QStringLiteral("Below"));
        linkPastEdits(chain.first(), "folder", chain.last());
        ASSERT_EQ(chain.first()->folder(), chain.last()) << "no cycle was made";

        QList<WorkspaceItem*> items(chain.cbegin(), chain.cend());
        items.append(below);
        for (WorkspaceItem* item : qAsConst(items)) {
            const WorkspaceItem* root = item->rootItem();
            EXPECT_TRUE(items.contains(const_cast<WorkspaceItem*>(root)));
            const QList<Folder*> up = item->ancestorFolders();
            EXPECT_LE(up.size(), length);
            EXPECT_EQ(QSet<Folder*>(up.cbegin(), up.cend()).size(), up.size()) << "a folder listed twice";
        }
        QSignalSpy belowPath(below, &WorkspaceItem::pathChanged);
        QSignalSpy firstPath(chain.first(), &WorkspaceItem::pathChanged);
        chain.at(length / 2)->setName(QStringLiteral("Renamed"));
        // The change reached the folder below, whose path now names every folder of the cycle.
        EXPECT_GE(belowPath.count(), 1);
        EXPECT_LE(belowPath.count(), length + 1);
        EXPECT_LE(firstPath.count(), length + 1);
        EXPECT_TRUE(below->path().contains(QStringLiteral("Renamed"))) << below->path().toStdString();
        EXPECT_EQ(below->path().count(QLatin1Char('/')), length - 1) << below->path().toStdString();
    }
}

TEST_F(TreeCycleWalkTest, ARoutingChangeInACycleOfGroupBusesReachesEveryGroupOfItAndEnds)
{
    // Group buses each routed into the one before, the first into the master; the first is then routed
    // into the last of them. A new bus routed into any of them changes the routing of every group of
    // the cycle, and the change ends.
    for (int length : { 1, 2, 3, 4 }) {
        for (int into = 0; into < length; ++into) {
            SCOPED_TRACE(testing::Message() << length << " groups, the new bus into group " << into);
            QList<MixerGroup*> chain;
            MixerGroup* parent = nullptr;
            for (int i = 0; i < length; ++i) {
                chain.append(mixer->createGroupBus(QStringLiteral("G%1").arg(i), parent));
                ASSERT_NE(chain.last(), nullptr);
                parent = chain.last();
            }
            linkPastEdits(chain.first(), "output", chain.last());
            ASSERT_EQ(chain.first()->output(), chain.last()) << "no cycle was made";
            QList<std::shared_ptr<QSignalSpy>> spies;
            for (MixerGroup* group : qAsConst(chain))
                spies.append(std::make_shared<QSignalSpy>(group, &MixerBus::routingChanged));
            QSignalSpy masterSpy(master, &MixerBus::routingChanged);
            ASSERT_NE(mixer->createGroupBus(QStringLiteral("New"), chain.at(into)), nullptr);
            for (int i = 0; i < length; ++i)
                EXPECT_GE(spies.at(i)->count(), 1) << "group " << i;
            EXPECT_EQ(masterSpy.count(), 0) << "the cycle no longer routes into the master";
        }
    }
}

TEST_F(TreeCycleWalkTest, SnapshotPropertiesNamingThemselvesAreRefusedAndHaveNoDescriptorWhenLinkedPastTheEdits)
{
    for (int length : { 1, 2, 3 }) {
        SCOPED_TRACE(length);
        QList<SnapshotProperty*> chain;
        for (int i = 0; i < length; ++i) {
            chain.append(createNew<SnapshotProperty>("SnapshotProperty"));
            ASSERT_NE(chain.last(), nullptr);
            chain.last()->setPropertyValue("propertyName", QStringLiteral("volume"));
        }
        // Each property stands for the next; the last would close the loop, which the edit refuses.
        for (int i = 0; i + 1 < length; ++i)
            chain.at(i)->addRelationshipDestination("automatableObject", chain.at(i + 1));
        chain.last()->addRelationshipDestination("automatableObject", chain.first());
        EXPECT_EQ(chain.last()->automatableObject(), nullptr) << "the loop was made";
        // Closed past the edits, the descriptor is looked for around the loop once.
        linkPastEdits(chain.last(), "automatableObject", chain.first());
        ASSERT_EQ(chain.last()->automatableObject(), chain.first());
        for (SnapshotProperty* property : qAsConst(chain))
            EXPECT_EQ(property->descriptor("value"), nullptr);
    }
    // One that stands for a bus has the bus's descriptor.
    auto* property = createNew<SnapshotProperty>("SnapshotProperty");
    property->setPropertyValue("propertyName", QStringLiteral("volume"));
    property->addRelationshipDestination("automatableObject", master);
    EXPECT_NE(property->descriptor("value"), nullptr);
}
