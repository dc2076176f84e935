// Multi sounds: the playlist and its twin, play percentages and the weights they give, the
// widest output format of the entries, and what a multi sound answers for its entries.
#include "ContainerSoundTestSupport.h"

#include "Model/MixerEffect.h"
#include "Model/PercentagePropertyDescriptor.h"
#include "Model/PlayPercentage.h"
#include "Model/Runtime/RuntimeMultiSound.h"

#include <QSignalSpy>

namespace {

// Fixture with one multi sound on a track and its runtime twin. The tests change the model inside
// edit() and read the outcome on the twin, so what they check is that edits, undo and redo reach
// the runtime side.
class MultiSoundTest : public ContainerSoundTest
{
protected:
    void SetUp() override
    {
        ContainerSoundTest::SetUp();
        multi = placeOnTrack<MultiSound>("MultiSound");
        // A fatal failure in SetUp() keeps the test body from running, so the tests use multi and
        // twin without checking them again.
        ASSERT_NE(multi, nullptr);
        twin = multi->runtimeMultiSound();
        ASSERT_NE(twin, nullptr);
    }

    PlayPercentage* percentageFor(Sound* entry, float value)
    {
        // Entry, multi sound and value are handed over together while the object is being made,
        // all in one edit. The multi sound is whatever the member multi holds at the time of the
        // call, which lets a test swap it. The result can be null, so callers that use it assert
        // first.
        PlayPercentage* made = nullptr;
        edit([&] {
            made = make<PlayPercentage>("PlayPercentage",
                [&](ManagedObject* object) { qobject_cast<PlayPercentage*>(object)->configure(entry, multi, value); });
        });
        return made;
    }

    // The twins in the runtime playlist, in order.
    QList<RuntimeObject*> listed() const
    {
        // Collected as RuntimeObject pointers because the expected lists are built from
        // runtimeObject(), and lists of different element types do not compare.
        QList<RuntimeObject*> result;
        for (RuntimeSound* sound : twin->sounds())
            result.append(sound);
        return result;
    }

    MultiSound* multi = nullptr;
    // Fetched once in SetUp(). A test that assigns another multi sound to multi must ask that one
    // for its twin.
    RuntimeMultiSound* twin = nullptr;
};

} // namespace

TEST_F(MultiSoundTest, EntriesJoinTheTwinsPlaylistInOrderAndFollowUndo)
{
    EXPECT_EQ(multi->typeDisplayName(), "Multi Sound");
    EXPECT_EQ(multi->fallbackName(), "Multi Sound");
    EXPECT_EQ(multi->color(), "Cyan");
    QSignalSpy inserted(multi, &MultiSound::soundInserted);
    SingleSound* first = addEntry(multi, "SingleSound", monoFile);
    SingleSound* last = addEntry(multi, "SingleSound", stereoFile);
    SingleSound* middle = nullptr;
    // Index 1 pushes the last entry from 1 to 2. An append would not show whether the twin
    // respects the position.
    edit([&] {
        middle = make<SingleSound>("SingleSound", [&](ManagedObject* object) {
            multi->insertSound(1, qobject_cast<Sound*>(object));
        });
    });
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(multi->sounds(), (QList<Sound*> { first, middle, last }));
    EXPECT_EQ(listed(),
        (QList<RuntimeObject*> { first->runtimeObject(), middle->runtimeObject(), last->runtimeObject() }));
    ASSERT_EQ(inserted.size(), 3);
    // The third signal belongs to the middle entry, and its first argument is the index it was
    // inserted at.
    EXPECT_EQ(inserted.at(2).at(0).toInt(), 1);

    QSignalSpy removed(multi, &MultiSound::soundRemoved);
    edit([&] { multi->removeSound(middle); });
    EXPECT_EQ(listed(), (QList<RuntimeObject*> { first->runtimeObject(), last->runtimeObject() }));
    EXPECT_EQ(removed.size(), 1);
    // Undo has to bring the entry back between the other two, not at the end of the playlist.
    undo();
    EXPECT_EQ(listed(),
        (QList<RuntimeObject*> { first->runtimeObject(), middle->runtimeObject(), last->runtimeObject() }));

    // The longest entry's source; the missing test sees through the playlist.
    EXPECT_DOUBLE_EQ(multi->sourceLength(), 5.0);
    EXPECT_FALSE(multi->isMissing());
    // Only the first entry plays this file and the stereo entry keeps its own, so a single missing
    // entry is enough to make the multi sound missing.
    edit([&] { monoFile->setPropertyValue("assetPath", QString()); });
    EXPECT_TRUE(multi->isMissing());
}

TEST_F(MultiSoundTest, RandomizedAndLoopingSwitchTheTwinAndAreUndone)
{
    EXPECT_TRUE(multi->randomized());
    EXPECT_EQ(twin->playMode(), RuntimeMultiSound::SmartRandom);
    QSignalSpy randomization(multi, &MultiSound::randomizationChanged);
    edit([&] { multi->setRandomized(false); });
    EXPECT_EQ(twin->playMode(), RuntimeMultiSound::Sequential);
    // Counted before undo() and redo(), so exactly one signal is expected from the edit itself.
    ASSERT_EQ(randomization.size(), 1);
    EXPECT_FALSE(randomization.at(0).at(0).toBool());
    undo();
    EXPECT_EQ(twin->playMode(), RuntimeMultiSound::SmartRandom);
    redo();
    EXPECT_EQ(twin->playMode(), RuntimeMultiSound::Sequential);

    // Looping is given to the twin as a loop count: -1 when on, 0 when off.
    edit([&] { multi->setLooping(true); });
    EXPECT_EQ(twin->loopCount(), -1);
    undo();
    EXPECT_EQ(twin->loopCount(), 0);
    PropertyDescriptor* descriptor = multi->descriptor("randomized");
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->displayName(), "Randomized");
    EXPECT_TRUE(descriptor->defaultValue().toBool());
}

TEST_F(MultiSoundTest, PlayPercentagesWeightThePlaylist)
{
    const struct
    {
        const char* name;
        // An invalid QVariant leaves the entry without a percentage, while 0.0f is a real
        // percentage of nothing. The case "some at 0" depends on the difference: the entry at 0
        // gets weight 0 and the unset one takes the whole 100.
        QList<QVariant> percentages; // one per entry; invalid for none
        // Set percentages are used as they are, and entries without one share the rest equally:
        // with 50 set, the other two get (100 - 50) / 2 = 25 each. If all are set, nothing is
        // scaled up, so 30 and 60 stay as they are. If all are 0, no entry could be chosen, and
        // equal weights of 1 take over.
        QList<float> weights;
    } cases[] = {
        // Without percentages every entry is as likely: the weight each enters with.
        { "none", { {}, {}, {} }, { 1.0f, 1.0f, 1.0f } },
        { "one at 50", { 50.0f, {}, {} }, { 50.0f, 25.0f, 25.0f } },
        { "all at 0", { 0.0f, 0.0f }, { 1.0f, 1.0f } },
        { "some at 0", { 0.0f, {} }, { 0.0f, 100.0f } },
        { "all set", { 30.0f, 60.0f }, { 30.0f, 60.0f } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new multi sound per case keeps entries of earlier cases out. The member twin still
        // belongs to the one from SetUp(), which is why the weights are read through multi below.
        multi = placeOnTrack<MultiSound>("MultiSound");
        ASSERT_NE(multi, nullptr);
        for (const QVariant& percentage : c.percentages) {
            Sound* entry = addEntry(multi);
            if (percentage.isValid())
                percentageFor(entry, percentage.toFloat());
        }
        const QList<float> weights = multi->runtimeMultiSound()->weights();
        // Fatal, because the loop indexes both lists by the same i.
        ASSERT_EQ(weights.size(), c.weights.size());
        for (int i = 0; i < weights.size(); ++i)
            EXPECT_FLOAT_EQ(weights.at(i), c.weights.at(i)) << i;
    }
}

TEST_F(MultiSoundTest, APercentageTakesOnlyWhatTheOthersLeaveFree)
{
    Sound* first = addEntry(multi);
    Sound* second = addEntry(multi);
    addEntry(multi);
    percentageFor(first, 70.0f);
    PlayPercentage* other = percentageFor(second, 0.0f);
    ASSERT_NE(other, nullptr);
    QSignalSpy changed(other, &PlayPercentage::percentageChanged);
    const struct
    {
        // The first entry holds 70, so at most 30 is free: 50 is stored as 30, and -5 is raised to
        // 0. The last two writes go from 20 to 30, which gives the undo below a distinct value to
        // return to.
        float asked;
        float stored;
    } writes[] = { { 50.0f, 30.0f }, { -5.0f, 0.0f }, { 20.0f, 20.0f }, { 30.0f, 30.0f } };
    for (const auto& w : writes) {
        edit([&] { other->setPercentage(w.asked); });
        EXPECT_FLOAT_EQ(other->percentage(), w.stored) << w.asked;
    }
    EXPECT_FLOAT_EQ(twin->totalPercentage(), 100.0f);
    // The third entry has no percentage and gets what is left: nothing at 70 + 30, and 10 once
    // undo takes the second back to 20.
    EXPECT_EQ(twin->weights(), (QList<float> { 70.0f, 30.0f, 0.0f }));
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_FLOAT_EQ(changed.last().at(0).toFloat(), 30.0f);
    // Undo resends the previous value.
    undo();
    EXPECT_EQ(twin->weights(), (QList<float> { 70.0f, 20.0f, 10.0f }));

    auto* descriptor = qobject_cast<PercentagePropertyDescriptor*>(other->descriptor("percentage"));
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->displayName(), "Percentage");
    EXPECT_FLOAT_EQ(descriptor->defaultValue().toFloat(), 100.0f);
    // The descriptor still reports 100 although the first entry holds 70. The share taken by
    // others is applied when the percentage is set, not in the descriptor.
    EXPECT_FLOAT_EQ(descriptor->maximum(), 100.0f);
}

TEST_F(MultiSoundTest, DeletingAnEntryDeletesItsPercentageAndReweights)
{
    Sound* first = addEntry(multi);
    Sound* second = addEntry(multi);
    addEntry(multi);
    PlayPercentage* percentage = percentageFor(first, 50.0f);
    ASSERT_NE(percentage, nullptr);
    EXPECT_EQ(twin->weights(), (QList<float> { 50.0f, 25.0f, 25.0f }));
    // With the only percentage gone along with its entry, the two remaining entries fall back to
    // equal weights of 1.
    edit([&] { first->deleteObject(); });
    EXPECT_FALSE(percentage->isInGraph());
    EXPECT_EQ(percentage->owner(), nullptr);
    EXPECT_FLOAT_EQ(twin->totalPercentage(), 0.0f);
    EXPECT_EQ(twin->weights(), (QList<float> { 1.0f, 1.0f }));
    // The pointer to the third entry was not kept, so it is looked up as the last sound.
    EXPECT_EQ(listed(), (QList<RuntimeObject*> { second->runtimeObject(), multi->sounds().last()->runtimeObject() }));
    // One undo restores both the entry and its percentage, otherwise the weights would not return
    // to 50, 25, 25.
    undo();
    EXPECT_EQ(twin->weights(), (QList<float> { 50.0f, 25.0f, 25.0f }));
}

TEST_F(MultiSoundTest, TheOutputFormatIsTheWidestEntrys)
{
    QSignalSpy formats(multi, &Sound::outputFormatChanged);
    // An empty multi sound answers Mono, and does so again once its entries are removed.
    EXPECT_EQ(multi->outputFormat(), int(MixerEffect::Mono));
    Sound* mono = addEntry(multi, "SingleSound", monoFile);
    EXPECT_EQ(multi->outputFormat(), int(MixerEffect::Mono));
    Sound* stereo = addEntry(multi, "SingleSound", stereoFile);
    EXPECT_EQ(multi->outputFormat(), int(MixerEffect::Stereo));
    EXPECT_EQ(twin->outputFormat(), int(MixerEffect::Stereo));
    // Binding the file rebuilds the entry, which passes through Mono on the way.
    ASSERT_FALSE(formats.isEmpty());
    EXPECT_EQ(formats.last().at(0).toInt(), int(MixerEffect::Stereo));
    // Both removals share one edit, so a single undo brings both entries back.
    edit([&] {
        multi->removeSound(mono);
        multi->removeSound(stereo);
    });
    EXPECT_EQ(multi->outputFormat(), int(MixerEffect::Mono));
    undo();
    EXPECT_EQ(multi->outputFormat(), int(MixerEffect::Stereo));
}
