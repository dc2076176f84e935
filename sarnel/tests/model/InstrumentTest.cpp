// Instruments on a track and an axis: placement and trims (time-locked offsets that wrap
// around the file), looping and the settings their twins receive, fades that follow moves,
// and crossfades where two instruments overlap.
#include "EventModelTestSupport.h"

#include "AudioFile.h"
#include "ManagedObjectChangeBatch.h"
#include "ManagedRelationship.h"

#include <QSignalSpy>
#include "Model/AutomationPoint.h"
#include "Model/FadeCurve.h"
#include "Model/GameParameter.h"
#include "Model/ParameterCondition.h"
#include "Model/Runtime/RuntimeProgrammerSound.h"
#include "Model/Runtime/RuntimeSingleSound.h"
#include "Model/Sound.h"
#include "Model/Timeline.h"

namespace {

// Each test places instruments on a track and an axis with place, changes them inside edit, and
// compares positions, fades and the values held by their runtime twins. SetUp supplies one event
// with its first group track, its timeline and an audio file of length 4, which the tests share
// through the members. Tests that need an empty lane make an event of their own, because
// instruments that overlap on the same track and axis crossfade and would disturb each other. Many
// of them finish with undo() to show that an edit and its side effects on fades and offsets form
// one step.
class InstrumentTest : public EventModelTest
{
protected:
    // The base set-up has to run first, since the project and the workspace come from it. A fatal
    // failure in here keeps the test body from running, so the tests may use the members without
    // checking them.
    void SetUp() override
    {
        EventModelTest::SetUp();
        event = newEvent(true);
        ASSERT_NE(event, nullptr);
        track = event->groupTracks().first();
        timeline = event->timeline();
        ManagedObjectPtr file(project->entity(QStringLiteral("AudioFile"))->createInstance(QUuid::createUuid()));
        audioFile = qobject_cast<AudioFile*>(file.data());
        ASSERT_NE(audioFile, nullptr);
        // The local pointer ends with this function, and held keeps the file alive for the test.
        held.append(file);
        // Offsets wrap at this length, so the expected offsets in the trimming test all follow
        // from the 4.0.
        audioFile->setPropertyValue("length", 4.0);
        // In the project's graph, so that the sounds see it.
        audioFile->addRelationshipDestination("masterAssetFolder", workspace->masterAssetFolder());
        ASSERT_TRUE(audioFile->isInGraph());
    }

    // Creates an instrument of type T at the given start and length, in one edit. Without an axis
    // it goes on the timeline, and without a track on the event's first group track. The entity
    // must be one whose objects are of type T, so another T needs its own entity name.
    template <typename T = SingleSound>
    T* place(double start, double length, Parameter* axis = nullptr, AudioTrack* on = nullptr,
        const char* entity = "SingleSound")
    {
        T* sound = nullptr;
        edit([&] {
            // The track and the axis are linked while the object is being made, so it knows where
            // it lies before it gets a position.
            sound = make<T>(entity, [&](ManagedObject* object) {
                object->addRelationshipDestination("audioTrack", on ? on : track);
                object->addRelationshipDestination("parameter", axis ? axis : timeline);
            });
            sound->setStart(start, false);
            sound->setLength(length, false);
            // The crossfades are worked out last, when both start and length have their final
            // values. Worked out between the two, they would be based on an extent the instrument
            // never keeps.
            sound->updateCrossfades();
        });
        return sound;
    }

    // Returns the positions at which a fade starts and ends on its axis. The fade must not be
    // null, so the tests check the curve first.
    static QPair<double, double> extent(const FadeCurve* fade)
    {
        return { fade->startPoint()->position(), fade->endPoint()->position() };
    }

    Event* event = nullptr;
    GroupTrack* track = nullptr;
    Timeline* timeline = nullptr;
    AudioFile* audioFile = nullptr;
};

} // namespace

TEST_F(InstrumentTest, TrimmingATimeLockedSoundMovesItsOffsetThroughTheFile)
{
    struct Case
    {
        const char* what;
        // Counted in semitones: 12 is one octave and doubles the speed at which the source is
        // read.
        float pitch;
        bool async;
        bool hasFile;
        double offset;
        // How far the start moves: to the right if positive, to the left if negative.
        double delta;
        double expectedOffset;
    };
    // The offset grows by the trim times the speed and is then wrapped into the file of length 4.
    // For example, 3.5 + 1 = 4.5 becomes 0.5, and 1 + 9.5 = 10.5 becomes 2.5 after two lengths are
    // taken off. At pitch 12 a trim of 1 moves the offset by 2.
    const Case cases[] = {
        { "plain trim", 0.0f, false, true, 0.0, 1.0, 1.0 },
        { "an octave up reads twice the source", 12.0f, false, true, 0.0, 1.0, 2.0 },
        { "wraps past the file's end", 0.0f, false, true, 3.5, 1.0, 0.5 },
        { "wraps before its start onto the length, which is 0", 0.0f, false, true, 0.0, -4.0, 0.0 },
        { "a trim beyond the whole file wraps", 0.0f, false, true, 1.0, 9.5, 2.5 },
        { "an asynchronous sound keeps its offset", 0.0f, true, true, 1.0, 1.0, 1.0 },
        { "without a file nothing moves", 0.0f, false, false, 1.0, 1.0, 1.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sound runs from 10 to 14. A trim moves only its start, so the end has to stay at 14.
        SingleSound* sound = place(10.0, 4.0);
        edit([&] {
            if (c.hasFile)
                sound->setAudioFile(audioFile);
            sound->setPitch(c.pitch);
            sound->setPropertyValue("isAsync", c.async);
            sound->setTimelockedOffset(c.offset);
        });
        EXPECT_EQ(sound->audioFile() != nullptr, c.hasFile);
        // The source length comes from the file, so it is only compared where a file was assigned.
        if (c.hasFile) {
            EXPECT_EQ(sound->sourceLength(), 4.0);
        }
        // The trim gets an edit of its own, apart from the settings above, so that the undo below
        // takes back the trim and leaves the starting offset.
        edit([&] { sound->trimStart(c.delta); });
        EXPECT_DOUBLE_EQ(sound->start(), 10.0 + c.delta);
        EXPECT_DOUBLE_EQ(sound->end(), 14.0);
        // The offset has been through the pitch factor and the wrapping, so it is compared with a
        // small tolerance.
        EXPECT_NEAR(sound->timelockedOffset(), c.expectedOffset, 1e-9);
        // The twin must receive the offset after wrapping, not the raw sum.
        EXPECT_NEAR(sound->runtimeModule()->leftTrim(), c.expectedOffset, 1e-9);
        // One step undoes the whole trim.
        project->dataSet->undoStack()->undo();
        EXPECT_DOUBLE_EQ(sound->start(), 10.0);
        EXPECT_DOUBLE_EQ(sound->timelockedOffset(), c.offset);
    }
}

TEST_F(InstrumentTest, ASoundOnAGameParameterIsAsynchronousAndAFileLengthChangeRescalesTimeLockedSounds)
{
    GameParameter* speed = nullptr;
    edit([&] {
        speed = qobject_cast<GameParameter*>(event->findOrCreateBuiltInParameter(
            &GameParameter::staticMetaObject, QStringLiteral("Speed"), 0.0, 10.0));
    });
    // Both sounds get the same start and length, so the axis is the only thing that sets them
    // apart.
    SingleSound* onParameter = place(1.0, 2.0, speed);
    SingleSound* onTimeline = place(1.0, 2.0);
    edit([&] {
        onTimeline->setTimelockedOffset(1.0);
        onParameter->setTimelockedOffset(1.0);
    });
    // Neither sound had isAsync set. Lying on a game parameter is enough to make one asynchronous.
    EXPECT_TRUE(onParameter->isAsynchronous());
    EXPECT_FALSE(onTimeline->isAsynchronous());

    // The new length comes first and the old one second, so the factor is 8 / 4 = 2.
    edit([&] {
        onTimeline->rescaleForAudioFileLength(8.0, 4.0);
        onParameter->rescaleForAudioFileLength(8.0, 4.0);
    });
    // Length 2 becomes 4 and offset 1 becomes 2, so the sound still covers the same share of its
    // file. The asynchronous sound keeps its length of 2.
    EXPECT_DOUBLE_EQ(onTimeline->length(), 4.0);
    EXPECT_DOUBLE_EQ(onTimeline->timelockedOffset(), 2.0);
    EXPECT_DOUBLE_EQ(onParameter->length(), 2.0);
    // From an unknown old length nothing changes.
    edit([&] { onTimeline->rescaleForAudioFileLength(8.0, 0.0); });
    // With an old length of 0 there is no ratio to scale by, so the length stays at 4.
    EXPECT_DOUBLE_EQ(onTimeline->length(), 4.0);
}

TEST_F(InstrumentTest, SettingsReachTheTwinAsTheRuntimeTakesThem)
{
    SingleSound* sound = place(0.0, 1.0);
    // Placed from 2 to 3, clear of the first sound at 0 to 1, so that no crossfade arises between
    // them.
    auto* programmer = place<ProgrammerSound>(2.0, 1.0, nullptr, nullptr, "ProgrammerSound");
    auto* twin = qobject_cast<RuntimeSingleSound*>(sound->runtimeModule());
    ASSERT_NE(twin, nullptr);
    auto* programmerTwin = qobject_cast<RuntimeProgrammerSound*>(programmer->runtimeModule());
    ASSERT_NE(programmerTwin, nullptr);
    // Everything is set in one edit, and the twins are read only after it has closed.
    edit([&] {
        sound->setLooping(true);
        sound->setVolume(-6.0f);
        sound->setTriggerProbability(40.0f);
        sound->setDelayType(Module::Time);
        sound->setMinimumTimeDelay(100.0);
        sound->setMaximumTimeDelay(250.0);
        sound->setQuantizationInterval(4);
        sound->setMaxVoices(64);
        programmer->setName(QStringLiteral("Dialogue"));
        programmer->setLooping(true);
    });
    // Looping reaches the twin as a loop count of -1.
    EXPECT_EQ(twin->loopCount(), -1);
    // The volume is passed on as it was set.
    EXPECT_EQ(twin->volume(), -6.0f);
    // The probability counts only once it is switched on.
    EXPECT_EQ(twin->triggerChance(), 100.0f);
    edit([&] { sound->setTriggerProbabilityEnabled(true); });
    EXPECT_EQ(twin->triggerChance(), 40.0f);
    // A time delay carries the range and no quantisation; a tempo delay the reverse.
    EXPECT_EQ(twin->triggerDelay(), qMakePair(100.0, 250.0));
    EXPECT_EQ(twin->quantization(), qMakePair(0, 0));
    // Interval 4 is the dotted quarter note, which the twin takes as unit 2 with multiplier 3. The
    // stored time range stays in the model but is sent as 0 to 0.
    edit([&] { sound->setDelayType(Module::Tempo); });
    EXPECT_EQ(twin->triggerDelay(), qMakePair(0.0, 0.0));
    EXPECT_EQ(twin->quantization(), qMakePair(2, 3));
    EXPECT_EQ(twin->maximumPolyphony(), 64);
    // 64 is passed on as it is. 65 is one step above that and reaches the twin as the largest
    // 32-bit signed integer.
    edit([&] { sound->setMaxVoices(65); });
    EXPECT_EQ(twin->maximumPolyphony(), 2147483647);
    EXPECT_EQ(programmerTwin->name(), QStringLiteral("Dialogue"));
    EXPECT_EQ(programmerTwin->loopCount(), -1);
    // Left trims are counted in whole samples, none while asynchronous.
    edit([&] { sound->setTimelockedOffset(0.5); });
    // An offset of 0.5 gives 24000 samples, which is 48000 for each unit of offset.
    EXPECT_EQ(twin->leftTrimSamples(), 24000);
    edit([&] { sound->setPropertyValue("isAsync", true); });
    // The offset itself is still 0.5. It only stops counting for the twin once the sound is
    // asynchronous.
    EXPECT_EQ(twin->leftTrimSamples(), 0);
}

TEST_F(InstrumentTest, QuantisationIntervalsMapToUnitsAndMultipliers)
{
    struct Case
    {
        int index;
        const char* name;
        int unit, multiplier;
    };
    // Unit 1 counts in bars, so "Three Bars" has multiplier 3. Unit 2 counts in eighth notes, so a
    // half note has 4 and a dotted quarter note 3. The indexes 13 and -1 lie outside the list and
    // give the same pair as "Off".
    const Case cases[] = { { 0, "Off", 0, 0 }, { 1, "Two Bars", 1, 2 }, { 2, "One Bar", 1, 1 },
        { 3, "Half Note", 2, 4 }, { 4, "Dotted Quarter Note", 2, 3 }, { 5, "Quarter Note", 2, 2 },
        { 6, "Eighth Note", 2, 1 }, { 7, "Three Bars", 1, 3 }, { 12, "Eight Bars", 1, 8 }, { 13, nullptr, 0, 0 },
        { -1, nullptr, 0, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(Module::quantizationUnit(c.index), qMakePair(c.unit, c.multiplier));
        // The rows without a name have an index outside the list of names, where at() must not be
        // called.
        if (c.name) {
            EXPECT_EQ(Module::quantizationIntervalNames().at(c.index), QString::fromLatin1(c.name));
        }
    }
    // The valid indexes run from 0 to 12.
    EXPECT_EQ(Module::quantizationIntervalNames().size(), 13);
}

TEST_F(InstrumentTest, PlainFadesFollowTheirInstrumentAndVanishWhenTooShort)
{
    // The sound runs from 2 to 6, so the two fades set below are each 1 long.
    SingleSound* sound = place(2.0, 4.0);
    edit([&] {
        sound->setFadeInEnd(3.0);
        sound->setFadeOutStart(5.0);
    });
    ASSERT_NE(sound->fadeInCurve(), nullptr);
    ASSERT_NE(sound->fadeOutCurve(), nullptr);
    // The fade-in is bound to the start of the sound and runs up to the position given. Its value
    // rises from 0 to 1.
    EXPECT_EQ(extent(sound->fadeInCurve()), qMakePair(2.0, 3.0));
    EXPECT_EQ(sound->fadeInCurve()->startPoint()->value(), 0.0f);
    EXPECT_EQ(sound->fadeInCurve()->endPoint()->value(), 1.0f);
    EXPECT_EQ(sound->fadeOutCurve()->startPoint()->value(), 1.0f);
    EXPECT_EQ(sound->fadeInCurve()->automatedPropertyName(), QStringLiteral("fadeLevel"));
    // A new start moves both fades; a new length only the fade-out.
    edit([&] { sound->setStart(3.0); });
    // The sound now runs from 3 to 7, and both fades keep their length of 1.
    EXPECT_EQ(extent(sound->fadeInCurve()), qMakePair(3.0, 4.0));
    EXPECT_EQ(extent(sound->fadeOutCurve()), qMakePair(6.0, 7.0));
    edit([&] { sound->setLength(5.0); });
    EXPECT_EQ(extent(sound->fadeInCurve()), qMakePair(3.0, 4.0));
    // The end has moved from 7 to 8, and the fade-out goes with it. The start is unchanged, so the
    // fade-in stays where it was.
    EXPECT_EQ(extent(sound->fadeOutCurve()), qMakePair(7.0, 8.0));
    EXPECT_EQ(sound->fadeInEnd(), 4.0);
    EXPECT_EQ(sound->fadeOutStart(), 7.0);
    // A zero-length fade is deleted rather than kept.
    edit([&] { sound->setFadeInEnd(sound->start()); });
    EXPECT_EQ(sound->fadeInCurve(), nullptr);
    // Without a curve the end of the fade-in is reported as the start of the sound, so callers
    // need no special case.
    EXPECT_EQ(sound->fadeInEnd(), sound->start());
    // The undo has to bring back the deleted curve, not just its positions.
    project->dataSet->undoStack()->undo();
    ASSERT_NE(sound->fadeInCurve(), nullptr);
}

// A row of instruments, each overlapping the next, moved as a drag moves a selection: every
// pair keeps its crossfade over exactly its overlap, a single instrument moved alone drags its
// two pairs along and no other, and one undo restores each step.
TEST_F(InstrumentTest, ARowOfCrossfadedInstrumentsMovedTogetherOrAloneKeepsEveryPairOnItsOverlap)
{
    // A separate event gives the row an empty lane and a timeline whose contents end depends on
    // these six instruments alone.
    Event* own = newEvent(true);
    ASSERT_NE(own, nullptr);
    GroupTrack* lane = own->groupTracks().first();
    QList<SingleSound*> row;
    // The starts are 0, 3, 6, 9, 12 and 15 with length 4, so each instrument overlaps the next by
    // 1, first from 3 to 4 and last from 15 to 16.
    for (int i = 0; i < 6; ++i)
        row << place(i * 3.0, 4.0, own->timeline(), lane);
    // Works out the expected overlaps from the positions at the time of the call, so the same
    // check serves after each move and each undo. A failed ASSERT inside it leaves only this
    // lambda, not the test.
    const auto expectPairs = [&](const char* when) {
        SCOPED_TRACE(when);
        for (int i = 0; i + 1 < row.size(); ++i) {
            SingleSound* left = row.at(i);
            SingleSound* right = row.at(i + 1);
            ASSERT_NE(left->fadeOutCurve(), nullptr) << i;
            ASSERT_NE(right->fadeInCurve(), nullptr) << i;
            EXPECT_EQ(left->fadeOutCurve()->relatedModule(), right);
            EXPECT_EQ(right->fadeInCurve()->relatedModule(), left);
            // The overlap begins where the right instrument starts and ends where the left one
            // stops. Both halves of the crossfade must cover exactly that.
            const QPair<double, double> overlap(right->start(), left->start() + left->length());
            EXPECT_EQ(extent(left->fadeOutCurve()), overlap) << i;
            EXPECT_EQ(extent(right->fadeInCurve()), overlap) << i;
        }
        // The outer edges of the row touch nothing, so they must have no fade.
        EXPECT_EQ(row.first()->fadeInCurve(), nullptr);
        EXPECT_EQ(row.last()->fadeOutCurve(), nullptr);
        // The timeline's contents end where the last instrument does.
        double end = 0.0;
        for (SingleSound* sound : row)
            end = std::max(end, sound->start() + sound->length());
        EXPECT_EQ(own->timeline()->storedContentsEnd(), end);
    };
    expectPairs("placed");
    // The instruments move one after the other, so between two calls a pair overlaps by 1.5
    // instead of 1. What counts is that each crossfade fits the final positions.
    edit([&] {
        for (SingleSound* sound : row)
            sound->setStart(sound->start() + 0.5);
    });
    expectPairs("all moved");
    // The third instrument goes from 6.5 to 6.75, so its overlap with the left neighbour shrinks
    // while that with the right one grows.
    edit([&] { row.at(2)->setStart(row.at(2)->start() + 0.25); });
    expectPairs("one moved");
    // The second instrument still ends at 7.5, which leaves 6.75 to 7.5.
    EXPECT_EQ(extent(row.at(1)->fadeOutCurve()), qMakePair(6.75, 7.5));
    // The fourth still starts at 9.5, and the moved one now ends at 10.75.
    EXPECT_EQ(extent(row.at(3)->fadeInCurve()), qMakePair(9.5, 10.75));
    project->dataSet->undoStack()->undo();
    expectPairs("one move undone");
    EXPECT_EQ(extent(row.at(1)->fadeOutCurve()), qMakePair(6.5, 7.5));
    project->dataSet->undoStack()->undo();
    expectPairs("all undone");
    // After both undos the first pair is back on its original overlap from 3 to 4.
    EXPECT_EQ(extent(row.at(0)->fadeOutCurve()), qMakePair(3.0, 4.0));
    // The last instrument shortened so that the one before it reaches further: the end follows.
    edit([&] { row.last()->setLength(1.5); });
    // The last instrument now runs from 15 to 16.5 and the one before it from 12 to 16, so the
    // contents end at 16.5.
    EXPECT_EQ(own->timeline()->storedContentsEnd(), 16.5);
    // Any instrument can set the end, not just the last one in the row: this one now runs from 20
    // to 24.
    edit([&] { row.at(1)->setStart(20.0); });
    EXPECT_EQ(own->timeline()->storedContentsEnd(), 24.0);
    edit([&] { row.at(1)->setStart(2.0); });
    // The end has to come down again when the furthest instrument moves back, so it cannot be kept
    // as a running maximum.
    EXPECT_EQ(own->timeline()->storedContentsEnd(), 16.5);
}

TEST_F(InstrumentTest, OverlappingInstrumentsCrossfadeOverExactlyTheOverlap)
{
    struct Case
    {
        const char* what;
        double aStart, aLength, bStart, bLength;
        bool crossfade;
    };
    // A crossfade needs B to start after A starts, to start before A ends, and to end after A
    // does. The overlap must also be longer than 0.001, so 0.5 is enough and 0.001 is not.
    const Case cases[] = {
        { "B starts inside A and ends after it", 0.0, 4.0, 3.5, 4.0, true },
        { "an overlap of exactly 0.001", 0.0, 4.0, 3.999, 4.0, false },
        { "B wholly inside A", 0.0, 4.0, 1.0, 2.0, false },
        { "full overlap", 0.0, 4.0, 0.0, 4.0, false },
        { "edge to edge", 0.0, 4.0, 4.0, 4.0, false },
        { "zero length", 0.0, 4.0, 3.0, 0.0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new event for each case keeps the instruments of earlier cases off the lane.
        Event* own = newEvent(true);
        ASSERT_NE(own, nullptr);
        GroupTrack* lane = own->groupTracks().first();
        SingleSound* a = place(c.aStart, c.aLength, own->timeline(), lane);
        // A is placed while it is alone, so the crossfade can only arise when B is placed beside
        // it.
        SingleSound* b = place(c.bStart, c.bLength, own->timeline(), lane);
        if (!c.crossfade) {
            EXPECT_EQ(a->fadeOutCurve(), nullptr);
            EXPECT_EQ(b->fadeInCurve(), nullptr);
            continue;
        }
        ASSERT_NE(a->fadeOutCurve(), nullptr);
        ASSERT_NE(b->fadeInCurve(), nullptr);
        // Each half names the instrument on the other side. This is what tells a crossfade from a
        // plain fade.
        EXPECT_EQ(a->fadeOutCurve()->relatedModule(), b);
        EXPECT_EQ(b->fadeInCurve()->relatedModule(), a);
        // For the first row this is 3.5 to 4, from the start of B to the end of A.
        EXPECT_EQ(extent(a->fadeOutCurve()), qMakePair(c.bStart, c.aStart + c.aLength));
        EXPECT_EQ(extent(b->fadeInCurve()), qMakePair(c.bStart, c.aStart + c.aLength));
        // Moving B to the right shortens both halves; moving it clear deletes both.
        edit([&] { b->setStart(3.75); });
        EXPECT_EQ(extent(a->fadeOutCurve()), qMakePair(3.75, 4.0));
        EXPECT_EQ(extent(b->fadeInCurve()), qMakePair(3.75, 4.0));
        edit([&] { b->setStart(5.0); });
        // B now starts at 5, after A has ended at 4. Neither half may be left behind as a plain
        // fade.
        EXPECT_EQ(a->fadeOutCurve(), nullptr);
        EXPECT_EQ(b->fadeInCurve(), nullptr);
        // Undo brings the pair back in one step.
        project->dataSet->undoStack()->undo();
        ASSERT_NE(a->fadeOutCurve(), nullptr);
        EXPECT_EQ(extent(b->fadeInCurve()), qMakePair(3.75, 4.0));
    }
}

TEST_F(InstrumentTest, CrossfadesNeedTheSameTrackAndAxisAndNoPlainFade)
{
    GameParameter* speed = nullptr;
    GroupTrack* other = nullptr;
    edit([&] {
        speed = qobject_cast<GameParameter*>(event->findOrCreateBuiltInParameter(
            &GameParameter::staticMetaObject, QStringLiteral("Speed"), 0.0, 10.0));
        other = event->addGroupTrack(QString());
    });
    SingleSound* a = place(0.0, 4.0);
    // Its numbers overlap those of the first sound, but 3 on a parameter and 3 on the timeline are
    // not the same place.
    SingleSound* onParameter = place(3.0, 4.0, speed);
    // This one shares the axis but not the track, which is not enough for a crossfade either.
    SingleSound* onOtherTrack = place(3.0, 4.0, nullptr, other);
    EXPECT_EQ(a->fadeOutCurve(), nullptr);
    EXPECT_EQ(onParameter->fadeInCurve(), nullptr);
    EXPECT_EQ(onOtherTrack->fadeInCurve(), nullptr);

    // This gives the sound a plain fade-out from 3.5 to 4, which a crossfade would have to
    // replace.
    edit([&] { a->setFadeOutStart(3.5); });
    SingleSound* late = place(3.0, 4.0);
    EXPECT_EQ(late->fadeInCurve(), nullptr);
    // The fade set by hand has won: it is still there and names no other instrument, although the
    // two sounds overlap from 3 to 4.
    EXPECT_EQ(a->fadeOutCurve()->relatedModule(), nullptr);

    // Moving an instrument to another track deletes both halves of its crossfade.
    SingleSound* c = place(10.0, 4.0);
    SingleSound* d = place(13.0, 4.0);
    // Without this check the expectations after the move could hold simply because no crossfade
    // had been made.
    ASSERT_NE(d->fadeInCurve(), nullptr);
    edit([&] { d->setAudioTrack(other); });
    EXPECT_EQ(d->fadeInCurve(), nullptr);
    // The sound that stayed behind was not edited itself, yet its half has to go as well.
    EXPECT_EQ(c->fadeOutCurve(), nullptr);
}

TEST_F(InstrumentTest, TriggerConditionsCoverTheirParameterAndReachTheOwner)
{
    GameParameter* speed = nullptr;
    edit([&] {
        speed = qobject_cast<GameParameter*>(event->findOrCreateBuiltInParameter(
            &GameParameter::staticMetaObject, QStringLiteral("Speed"), -2.0, 8.0));
    });
    SingleSound* sound = place(0.0, 1.0);
    ParameterCondition* condition = nullptr;
    edit([&] {
        // The condition is set up with its parameter and its owner inside the initialiser, so it
        // is linked to both by the time it is complete.
        condition = make<ParameterCondition>("ParameterCondition", [&](ManagedObject* object) {
            qobject_cast<ParameterCondition*>(object)->setUp(speed, sound);
        });
    });
    ASSERT_NE(condition, nullptr);
    // A new condition takes the parameter's whole range, here -2 to 8, so it starts out without
    // shutting out any value.
    EXPECT_EQ(condition->minimum(), -2.0);
    EXPECT_EQ(condition->maximum(), 8.0);
    // The condition can be reached from the instrument as well as from the parameter.
    EXPECT_EQ(sound->triggerConditions(), QList<ParameterCondition*> { condition });
    EXPECT_EQ(speed->triggerConditions(), QList<ParameterCondition*> { condition });
    // The links between the model objects are repeated between their twins, under the names
    // "owner" and "parameter".
    EXPECT_EQ(condition->conditionRuntimeObject()->linkTarget("owner"), sound->runtimeObject());
    EXPECT_EQ(condition->conditionRuntimeObject()->linkTarget("parameter"), speed->runtimeObject());
    // Deleting the parameter deletes the condition with it.
    edit([&] { speed->deleteObject(); });
    // The sound itself remains and must not keep a link to the deleted condition.
    EXPECT_TRUE(sound->triggerConditions().isEmpty());
}

TEST_F(InstrumentTest, RenamingTheAudioFileRelabelsItsSoundsUntilTheFileIsTaken)
{
    SingleSound* sound = place(0.0, 2.0);
    edit([&] { audioFile->setPropertyValue("assetPath", QStringLiteral("drums/kick.wav")); });
    // The spy is created after the path is set and before the file is assigned, so the first
    // signal it counts comes from the assignment.
    QSignalSpy labels(sound, &Module::fallbackNameChanged);
    edit([&] { sound->setAudioFile(audioFile); });
    ASSERT_EQ(labels.count(), 1);
    // The label is the file's name without its folder and extension: "drums/kick.wav" gives
    // "kick".
    EXPECT_EQ(labels.last().first().toString(), QStringLiteral("kick"));

    // Here only the audio file is edited. The sound has to notice the new path by itself and
    // announce its new label.
    edit([&] { audioFile->setPropertyValue("assetPath", QStringLiteral("drums/snare.wav")); });
    ASSERT_EQ(labels.count(), 2);
    EXPECT_EQ(labels.last().first().toString(), QStringLiteral("snare"));
    EXPECT_EQ(sound->fallbackName(), QStringLiteral("snare"));

    edit([&] { sound->setAudioFile(nullptr); });
    ASSERT_EQ(labels.count(), 3);
    // Without a file the label falls back to the display name of the sound's type.
    EXPECT_EQ(labels.last().first().toString(), sound->typeDisplayName());
    edit([&] { audioFile->setPropertyValue("assetPath", QStringLiteral("drums/hat.wav")); });
    // The count stays at 3, so the sound no longer listens to the file it has let go. A connection
    // left in place would make it 4.
    EXPECT_EQ(labels.count(), 3);
}

TEST_F(InstrumentTest, AnAudioFileLinkToSomethingElseIsReportedAndBindsNothing)
{
    SingleSound* sound = place(0.0, 2.0);
    // A link the schema does not expect: the project's tag stands where the file goes.
    edit([&] { event->addTag(QStringLiteral("loud")); });
    // The tag is a real object of the project, just not of the kind that this relationship takes.
    ManagedObject* stranger = event->tags().value(0);
    ASSERT_NE(stranger, nullptr);
    QSignalSpy added(sound, &SingleSound::audioFileAdded);
    QSignalSpy labels(sound, &Module::fallbackNameChanged);
    {
        // The edit is refused, as the open refuses such a link in a file.
        WarningRecorder refused;
        // An edit turns the link down without a warning, so the relationship is still empty
        // afterwards.
        edit([&] { sound->addRelationshipDestination("audioFile", stranger); });
        EXPECT_TRUE(sound->relationshipDestinations("audioFile").isEmpty());
        EXPECT_TRUE(refused.lines().isEmpty()) << refused.lines().join(QLatin1Char('\n')).toStdString();
    }
    // Made past the edits, in one change batch, the link is reported.
    WarningRecorder warnings;
    {
        // A change batch applied directly does not go through the check that an edit makes, so the
        // wrong link really gets in.
        ManagedObjectChangeBatch batch;
        sound->relationship("audioFile")->insertBothSides(&batch, 0, stranger, -1);
        batch.commit();
    }
    // The sound must not announce a file or a new label for an object that it cannot use.
    EXPECT_EQ(added.count(), 0);
    EXPECT_EQ(labels.count(), 0);
    // The count is asserted because the lines are then read by index, and their order is part of
    // what is expected.
    ASSERT_EQ(warnings.lines().size(), 3) << warnings.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(warnings.lines().at(0), QStringLiteral("Audio file is null!!"));
    EXPECT_TRUE(warnings.lines().at(1).startsWith(QStringLiteral("destination is of type Tag of thread")))
        << warnings.lines().at(1).toStdString();
    EXPECT_TRUE(warnings.lines().at(1).contains(QStringLiteral("and current thread is")));
    // The last line names both ends of the link by id, so that the objects can be found in the
    // project.
    EXPECT_TRUE(warnings.lines().at(2).contains(stranger->id().toString()));
    EXPECT_TRUE(warnings.lines().at(2).contains(sound->id().toString()));
    // The link stands at this point, but the typed accessor still answers null instead of handing
    // out the tag as a file.
    EXPECT_EQ(sound->audioFile(), nullptr);
    {
        // The link was made outside any edit, so undo() is no way to remove it. It is taken out in
        // the same way it was put in, on both sides.
        ManagedObjectChangeBatch batch;
        sound->relationship("audioFile")->removeBothSides(&batch, stranger);
        batch.commit();
    }
}
