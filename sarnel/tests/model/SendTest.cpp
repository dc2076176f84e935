// Sends and returns: a return's input format is the widest of its sends, a send's level
// descriptor is named after its return ("<no return>" once it is gone), the format a chain
// offers a send is recorded only inside an edit, and the runtime send follows level and return.
#include "ProjectModelTestSupport.h"

#include "Model/DecibelPropertyDescriptor.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerSend.h"
#include "Model/NewObject.h"
#include "Model/Runtime/RuntimeSendEffect.h"
#include "Model/Runtime/RuntimeStrip.h"
#include "UndoStack.h"

#include <QSignalSpy>

namespace {

// The fixture adds one return, "Echo", to the base fixture's project mixer, and the tests route
// sends into it. Model changes go through edit(), and one undo() call takes back one edit, so a
// test that steps back has to count the edits it has made.
class SendTest : public ProjectMixerTest
{
protected:
    // The base SetUp() runs first because it supplies the mixer used here. A failed ASSERT in
    // SetUp() keeps the test body from running, so the tests use ret without checking it.
    void SetUp() override
    {
        ProjectMixerTest::SetUp();
        ret = mixer->createReturnBus(QStringLiteral("Echo"));
        ASSERT_NE(ret, nullptr);
    }

    // A group with the input format, sending from the end of its chain into the return.
    MixerSend* sendingGroup(const QString& name, int format)
    {
        MixerGroup* group = mixer->createGroupBus(name);
        // This is an EXPECT because the ASSERT macros return without a value and do not compile in
        // a function that returns a pointer. The null result lets the caller assert instead.
        EXPECT_NE(group, nullptr);
        if (!group)
            return nullptr;
        MixerSend* send = nullptr;
        // Format, new send and connection share one edit, so one undo step covers the whole
        // routing.
        edit([&] {
            group->setOverridingInputFormat(format);
            group->setInputFormatOverridden(true);
            send = newSend(group);
            // TheRuntimeSendFollowsLevelReturnAndSolo expects this -6 on the runtime send, so the
            // two numbers change together.
            send->connectToReturn(ret, -6.0f);
        });
        return send;
    }

    // Called inside edit(). The send goes to the end of the chain, so two calls on a new group
    // give fader, first, second. It has no return until the caller connects one, and the result is
    // null if it could not be made.
    MixerSend* newSend(MixerBus* bus)
    {
        auto* send = make<MixerSend>("MixerSend");
        if (send)
            bus->effectChain()->addEffect(send);
        return send;
    }

    MixerReturn* ret = nullptr;
};

} // namespace

TEST_F(SendTest, ANewSendIsSilentAndRecordsNoFormat)
{
    auto* send = make<MixerSend>("MixerSend");
    ASSERT_NE(send, nullptr);
    EXPECT_FLOAT_EQ(send->level(), -80.0f);
    // -1 means that no format is recorded. Undoing the first recorded format leads back to this
    // same value.
    EXPECT_EQ(send->intPropertyValue("inputFormat"), -1);
    // A send that has not had a return yet shows the plain name "Level"; "<no return>" appears
    // once a return has been taken away.
    EXPECT_EQ(send->levelDescriptor()->displayName(), QStringLiteral("Level"));
    EXPECT_TRUE(send->isMissing());
    EXPECT_EQ(send->uiName(), QStringLiteral("Send"));
}

TEST_F(SendTest, AReturnTakesTheWidestFormatOfItsSends)
{
    // With no sends at all, the return falls back to Mono.
    EXPECT_EQ(ret->automaticInputFormat(), int(MixerEffect::Mono));
    MixerSend* stereo = sendingGroup(QStringLiteral("Stereo"), MixerEffect::Stereo);
    ASSERT_NE(stereo, nullptr);
    EXPECT_EQ(stereo->outputFormat(), int(MixerEffect::Stereo));
    EXPECT_EQ(ret->automaticInputFormat(), int(MixerEffect::Stereo));
    MixerSend* quad = sendingGroup(QStringLiteral("Quad"), MixerEffect::Quad);
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(ret->automaticInputFormat(), int(MixerEffect::Quad));
    MixerSend* surround = sendingGroup(QStringLiteral("Surround"), MixerEffect::Surround);
    ASSERT_NE(surround, nullptr);
    EXPECT_EQ(ret->automaticInputFormat(), int(MixerEffect::Surround));
    EXPECT_EQ(ret->inputs(), (QSet<MixerSend*> { stereo, quad, surround }));

    // A send that leaves its return no longer counts.
    edit([&] { surround->setMixerReturn(nullptr); });
    // The result drops to Quad, the widest of the two sends left. It is worked out from the
    // current sends, not kept as the widest format seen so far.
    EXPECT_EQ(ret->automaticInputFormat(), int(MixerEffect::Quad));
    // The return passes the format on through its own chain.
    EXPECT_EQ(ret->effectChain()->inputFormat(), int(MixerEffect::Quad));
}

TEST_F(SendTest, TheLevelIsNamedAfterTheReturn)
{
    MixerSend* send = sendingGroup(QStringLiteral("Dialogue"), MixerEffect::Stereo);
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->levelDescriptor()->displayName(), QStringLiteral("Echo"));
    // This compares pointers: code that asks for the descriptor by property name gets the very
    // object whose display name follows the return.
    EXPECT_EQ(send->descriptor("level"), send->levelDescriptor());
    EXPECT_FALSE(send->isMissing());

    // Only the return is edited here, so the new name can reach the send only if the send follows
    // its return's changes.
    edit([&] { ret->setName(QStringLiteral("Hall")); });
    EXPECT_EQ(send->levelDescriptor()->displayName(), QStringLiteral("Hall"));

    edit([&] { send->setMixerReturn(nullptr); });
    EXPECT_EQ(send->levelDescriptor()->displayName(), QStringLiteral("<no return>"));
    EXPECT_TRUE(send->isMissing());
    // Clearing the return in the model also clears the link on the runtime side.
    EXPECT_EQ(send->runtimeSend()->linkTarget("mixerReturn"), nullptr);
    // A later rename of the old return no longer reaches the send.
    edit([&] { ret->setName(QStringLiteral("Plate")); });
    EXPECT_EQ(send->levelDescriptor()->displayName(), QStringLiteral("<no return>"));

    // Undo brings the return and its name back.
    project->dataSet->undoStack()->undo();
    // The first undo took back the rename to Plate, and this one takes back the cleared return.
    // The rename to Hall is an older edit and stays, so the name is Hall and not Echo.
    project->dataSet->undoStack()->undo();
    EXPECT_EQ(send->mixerReturn(), ret);
    EXPECT_EQ(send->levelDescriptor()->displayName(), QStringLiteral("Hall"));
}

TEST_F(SendTest, TheRuntimeSendFollowsLevelReturnAndSolo)
{
    MixerSend* send = sendingGroup(QStringLiteral("Music"), MixerEffect::Stereo);
    ASSERT_NE(send, nullptr);
    RuntimeSendEffect* twin = send->runtimeSend();
    ASSERT_NE(twin, nullptr);
    EXPECT_FLOAT_EQ(twin->sendLevel(), -6.0f);
    // The runtime link points at the return's runtime strip, not at the model's return object.
    EXPECT_EQ(twin->linkTarget("mixerReturn"), ret->runtimeStrip());
    // The spy starts after sendingGroup() has set -6, so the one signal counted below belongs to
    // the change to -12.
    QSignalSpy level(send, &MixerSend::levelChanged);
    edit([&] { send->setLevel(-12.0f); });
    EXPECT_FLOAT_EQ(twin->sendLevel(), -12.0f);
    ASSERT_EQ(level.count(), 1);
    EXPECT_FLOAT_EQ(level.at(0).at(0).toFloat(), -12.0f);
    // Solo is set without an edit() and still reaches the runtime send at once.
    send->setMonitorSolo(true);
    EXPECT_TRUE(twin->isSoloed());
}

TEST_F(SendTest, OfferedFormatsAreRecordedOnlyInsideAnEdit)
{
    auto* send = make<MixerSend>("MixerSend");
    ASSERT_NE(send, nullptr);

    // Outside an edit, with nothing recorded, the format applies at once.
    send->setInputFormat(MixerEffect::Stereo);
    EXPECT_EQ(send->inputFormat(), int(MixerEffect::Stereo));
    // The format in use and the recorded property are two values: the send now runs at Stereo
    // while the record still says -1.
    EXPECT_EQ(send->intPropertyValue("inputFormat"), -1);

    // Inside an edit it is recorded, and the record applies it.
    edit([&] { send->setInputFormat(MixerEffect::Quad); });
    EXPECT_EQ(send->intPropertyValue("inputFormat"), int(MixerEffect::Quad));
    EXPECT_EQ(send->inputFormat(), int(MixerEffect::Quad));

    // With a format recorded, offers outside an edit are only remembered...
    send->setInputFormat(MixerEffect::SevenPointOne);
    EXPECT_EQ(send->inputFormat(), int(MixerEffect::Quad));
    EXPECT_EQ(send->offeredInputFormat(), int(MixerEffect::SevenPointOne));
    // ...until they are offered again inside one.
    edit([&] { send->reapplyInputFormat(); });
    EXPECT_EQ(send->inputFormat(), int(MixerEffect::SevenPointOne));

    // Undo restores the recorded format, and the one before it.
    project->dataSet->undoStack()->undo();
    EXPECT_EQ(send->inputFormat(), int(MixerEffect::Quad));
    // The first undo took back the reapplied offer, and this one takes back the recorded Quad.
    project->dataSet->undoStack()->undo();
    EXPECT_EQ(send->intPropertyValue("inputFormat"), -1);
    // The format ends as Unknown, not Stereo. Stereo was applied outside an edit and left no
    // record, so undo has nothing to bring it back from.
    EXPECT_EQ(send->inputFormat(), int(MixerEffect::Unknown));
}

TEST_F(SendTest, SendsIntoTheSameReturnAreEquivalent)
{
    MixerReturn* other = mixer->createReturnBus(QStringLiteral("Other"));
    ASSERT_NE(other, nullptr);
    MixerSend* a = sendingGroup(QStringLiteral("A"), MixerEffect::Stereo);
    // B differs from A in format but shares its return, while C has B's format and another return.
    // That shows that the return decides, not the format.
    MixerSend* b = sendingGroup(QStringLiteral("B"), MixerEffect::Mono);
    MixerSend* c = sendingGroup(QStringLiteral("C"), MixerEffect::Mono);
    ASSERT_TRUE(a && b && c);
    edit([&] { c->setMixerReturn(other); });
    EXPECT_TRUE(a->isEquivalentTo(b));
    EXPECT_FALSE(a->isEquivalentTo(c));
    EXPECT_FALSE(a->isEquivalentTo(nullptr));
    EXPECT_FALSE(a->isEquivalentTo(ret));
}

TEST_F(SendTest, OnlyTheMovedEffectReportsItsMove)
{
    MixerGroup* group = mixer->createGroupBus(QStringLiteral("Group"));
    ASSERT_NE(group, nullptr);
    // A new group's chain already holds its fader at index 0, so the two sends land at 1 and 2.
    MixerEffect* fader = group->effectChain()->fader();
    MixerSend* first = nullptr;
    MixerSend* second = nullptr;
    edit([&] {
        first = newSend(group);
        second = newSend(group);
        first->setMixerReturn(ret);
        second->setMixerReturn(ret);
    });
    ASSERT_TRUE(first && second);
    ASSERT_EQ(group->effectChain()->effects(), (QList<MixerEffect*> { fader, first, second }));
    QSignalSpy faderIndex(fader, &MixerEffect::indexChanged);
    QSignalSpy firstIndex(first, &MixerEffect::indexChanged);
    QSignalSpy secondIndex(second, &MixerEffect::indexChanged);
    // The order becomes second, fader, first. The fader shifts from 0 to 1 and the first send from
    // 1 to 2, yet neither reports it; a listener that needs their new places has to work them out
    // from the one signal.
    edit([&] { group->effectChain()->moveEffect(2, 0); });
    EXPECT_EQ(faderIndex.count(), 0);
    EXPECT_EQ(firstIndex.count(), 0);
    ASSERT_EQ(secondIndex.count(), 1);
    // The signal carries the old index first and the new one second.
    EXPECT_EQ(secondIndex.at(0).at(0).toInt(), 2);
    EXPECT_EQ(secondIndex.at(0).at(1).toInt(), 0);
    // Two sends from one group list that group once.
    EXPECT_EQ(ret->sendingStrips(), QList<MixerBus*> { group });
}

TEST_F(SendTest, AddingASendToAReturnIsOneUndoStep)
{
    MixerGroup* group = mixer->createGroupBus(QStringLiteral("Music"));
    ASSERT_NE(group, nullptr);
    MixerSend* send = nullptr;
    edit([&] { send = newSend(group); });
    ASSERT_NE(send, nullptr);
    ASSERT_EQ(send->mixerReturn(), nullptr);
    // The link is made from the return's side and must show on both ends. The send joined the
    // chain in an earlier edit, so the single undo below removes the link and leaves the send in
    // place.
    edit([&] { ret->addInput(send); });
    EXPECT_EQ(send->mixerReturn(), ret);
    EXPECT_TRUE(ret->inputs().contains(send));
    project->dataSet->undoStack()->undo();
    EXPECT_EQ(send->mixerReturn(), nullptr);
    EXPECT_FALSE(ret->inputs().contains(send));
}
