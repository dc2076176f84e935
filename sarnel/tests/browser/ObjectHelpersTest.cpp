// The typed list helpers and unique bus names the browsers share.
#include "Browser/ObjectDragData.h"
#include "Browser/ObjectHelpers.h"
#include "CommandsTestSupport.h"
#include "Model/MixerMaster.h"
#include "ManagedObjectDragDropMimeData.h"
#include "Model/Tag.h"

#include <QMimeData>

using ObjectHelpersTest = CommandsTest;

// The list mixes a plain event, a snapshot, a null, a repeat and masterEvents(), so one input
// covers every sorting-out the filters do.
TEST_F(ObjectHelpersTest, ClassFiltersKeepSubclassesDuplicatesAndOrderAndDropNulls)
{
    Event* event = newEvent("e");
    Snapshot* snapshot = newSnapshot("s");
    const QList<ManagedObject*> objects = { event, snapshot, nullptr, event, masterEvents() };
    // Five entries go in and three come out: the null and masterEvents() drop out, the snapshot
    // counts as an Event, and the second mention of event keeps its place.
    EXPECT_EQ(filterObjectsOfType<Event>(objects), QList<Event*>({ event, snapshot, event }));
    EXPECT_EQ(firstObjectOfType<Snapshot>(objects), snapshot);
    EXPECT_EQ(firstObjectOfType<Tag>(objects), nullptr);
    EXPECT_TRUE(isPlainEvent(event));
    EXPECT_FALSE(isPlainEvent(snapshot));
    EXPECT_FALSE(isPlainEvent(nullptr));
    // An empty list answers false, not true for want of a counterexample, so a yes also means
    // there is at least one event.
    EXPECT_FALSE(allEvents({}));
    EXPECT_TRUE(allEvents({ event, snapshot }));
    EXPECT_FALSE(allEvents({ event, masterEvents() }));
    EXPECT_FALSE(allTags({}));
}

TEST_F(ObjectHelpersTest, AGroupKeepsItsNameUnlessAnotherGroupBearsItInAnyCase)
{
    MixerGroup* drums = newBus<MixerGroup>("MixerGroup", "Drums", mixer()->masterBus());
    MixerGroup* other = newBus<MixerGroup>("MixerGroup", "Music", mixer()->masterBus());
    EXPECT_EQ(uniqueNameAmongOthers<MixerGroup>(drums, { drums, other }), QStringLiteral("Drums"));
    // Only the case differs now, and that is enough for a clash: "Drums" against "DRUMS" gives
    // "Drums (2)", which keeps the asked group's own spelling.
    edit([&] { other->setName("DRUMS"); });
    MixerGroup* namesake = nullptr;
    // The last argument is filled with the group that bears the name, so a caller can go on to
    // merge with it or replace it.
    EXPECT_EQ(uniqueNameAmongOthers<MixerGroup>(drums, { drums, other }, 0, &namesake), QStringLiteral("Drums (2)"));
    EXPECT_EQ(namesake, other);
}

TEST_F(ObjectHelpersTest, DragReadersTakeTheirKindInCarriedOrder)
{
    Event* first = newEvent("first");
    Event* second = newEvent("second");
    Snapshot* snapshot = newSnapshot("s");
    // Tagging goes by name alone, so the Tag object has to be looked up in the workspace
    // afterwards.
    edit([&] { first->addTag(QStringLiteral("loud")); });
    auto* tag = qobject_cast<Tag*>(workspace()->findTag(QStringLiteral("loud")));
    ASSERT_NE(tag, nullptr);

    ManagedObjectDragDropMimeData mixed;
    mixed.setObjects(QStringLiteral("application/x-test"), { second, snapshot, first, second });
    // This reader gives plain events only: of second, snapshot, first, second it leaves out the
    // snapshot, while eventsFromMimeData keeps it. Both keep the repeated second.
    EXPECT_EQ(managedObjectsFromMimeData(&mixed), QList<Event*>({ second, first, second }));
    EXPECT_EQ(eventsFromMimeData(&mixed), QList<Event*>({ second, snapshot, first, second }));
    EXPECT_EQ(snapshotsFromMimeData(&mixed), QList<Snapshot*>({ snapshot }));
    // One snapshot among the events is enough to make this false, and the events in turn make
    // carriesOnlySnapshots false.
    EXPECT_FALSE(mimeDataHoldsOnlyManagedObjects(&mixed));
    EXPECT_FALSE(carriesOnlySnapshots(&mixed));
    EXPECT_TRUE(tagsFromMimeData(&mixed).isEmpty());

    ManagedObjectDragDropMimeData events;
    events.setObjects(QStringLiteral("application/x-test"), { first, second });
    EXPECT_TRUE(mimeDataHoldsOnlyManagedObjects(&events));
    // Two objects without a file: their texts joined by one CR LF, no URL list.
    EXPECT_EQ(events.text().count(QStringLiteral("\r\n")), 1);
    EXPECT_FALSE(events.text().endsWith(QStringLiteral("\r\n")));
    EXPECT_FALSE(events.hasUrls());

    ManagedObjectDragDropMimeData snapshots;
    snapshots.setObjects(QStringLiteral("application/x-test"), { snapshot });
    EXPECT_TRUE(carriesOnlySnapshots(&snapshots));
    ManagedObjectDragDropMimeData tags;
    tags.setObjects(QStringLiteral("application/x-test"), { tag });
    EXPECT_TRUE(carriesOnlyTags(&tags));
    EXPECT_EQ(tagsFromMimeData(&tags), QList<Tag*>({ tag }));

    // Nothing carried, or no object drag at all: every test false, every reader empty.
    ManagedObjectDragDropMimeData empty;
    QMimeData plain;
    // The plain QMimeData is no ManagedObjectDragDropMimeData, so the helpers have to cope with
    // data of any class.
    for (const QMimeData* data : QList<const QMimeData*>({ &empty, &plain })) {
        EXPECT_FALSE(mimeDataHoldsOnlyManagedObjects(data));
        EXPECT_FALSE(carriesOnlySnapshots(data));
        EXPECT_FALSE(carriesOnlyTags(data));
        EXPECT_TRUE(managedObjectsFromMimeData(data).isEmpty());
        EXPECT_TRUE(eventsFromMimeData(data).isEmpty());
    }
}
