// The typed list helpers and unique bus names the browsers share.
#include "Browser/ObjectHelpers.h"
#include "CommandsTestSupport.h"
#include "Model/MixerMaster.h"
#include "Model/Tag.h"

using ObjectHelpersTest = CommandsTest;

TEST_F(ObjectHelpersTest, ClassFiltersKeepSubclassesDuplicatesAndOrderAndDropNulls)
{
    Event* event = newEvent("e");
    Snapshot* snapshot = newSnapshot("s");
    const QList<ManagedObject*> objects = { event, snapshot, nullptr, event, masterEvents() };
    EXPECT_EQ(filterObjectsOfType<Event>(objects), QList<Event*>({ event, snapshot, event }));
    EXPECT_EQ(firstObjectOfType<Snapshot>(objects), snapshot);
    EXPECT_EQ(firstObjectOfType<Tag>(objects), nullptr);
    EXPECT_TRUE(isPlainEvent(event));
    EXPECT_FALSE(isPlainEvent(snapshot));
    EXPECT_FALSE(isPlainEvent(nullptr));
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
    edit([&] { other->setName("DRUMS"); });
    MixerGroup* namesake = nullptr;
    EXPECT_EQ(uniqueNameAmongOthers<MixerGroup>(drums, { drums, other }, 0, &namesake), QStringLiteral("Drums (2)"));
    EXPECT_EQ(namesake, other);
}
