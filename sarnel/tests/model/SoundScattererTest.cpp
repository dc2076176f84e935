// Scatterers: their own multi sound, the spawn settings their twin receives, the five
// randomisers fed from the volume, pitch and distance settings, and their descriptors.
#include "ContainerSoundTestSupport.h"

#include "ManagedObjectChangeBatch.h"
#include "ManagedRelationship.h"
#include "Model/Event.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Model/IntPropertyDescriptor.h"
#include "Model/MixerEffect.h"
#include "Model/Runtime/RuntimeAutomatableObjectProperty.h"
#include "Model/Runtime/RuntimeMultiSound.h"
#include "Model/Runtime/RuntimeRandomizerModulator.h"
#include "Model/Runtime/RuntimeSound.h"
#include "Model/Runtime/RuntimeSoundScatterer.h"
#include "Model/SoundScatterer.h"
#include "PropertyAccessor.h"
#include "RangePropertyAccessor.h"

namespace {

// Each test starts with one freshly placed scatterer and the runtime object that mirrors it. The
// tests change the scatterer inside edit() and then read the twin, so what they check is the value
// that was sent on, not only the one that was stored.
class SoundScattererTest : public ContainerSoundTest
{
protected:
    void SetUp() override
    {
        // An override replaces the base set-up instead of adding to it, so the base has to be
        // called here, and before anything is placed.
        ContainerSoundTest::SetUp();
        scatterer = placeOnTrack<SoundScatterer>("SoundScatterer");
        // A fatal failure in SetUp keeps googletest from running the test body, which is why the
        // tests use both pointers without checking them again.
        ASSERT_NE(scatterer, nullptr);
        twin = scatterer->runtimeScatterer();
        ASSERT_NE(twin, nullptr);
    }

    // Asks for the randomiser again on each call and returns what the runtime holds. The unit
    // depends on the randomiser: a percentage for distance and the two directions, decibels for
    // volume.
    float amount(SoundScatterer::Randomizer which) const { return scatterer->randomizer(which)->amount(); }

    // The fixture doesn't own either object and deletes neither. The pointer stays usable after
    // deleteObject(), which takes the scatterer out of the graph until an undo puts it back.
    SoundScatterer* scatterer = nullptr;
    RuntimeSoundScatterer* twin = nullptr;
};

} // namespace

TEST_F(SoundScattererTest, ANewScattererOwnsExactlyOneNewMultiSoundThatGoesWithIt)
{
    MultiSound* multi = scatterer->sound();
    ASSERT_NE(multi, nullptr);
    // With one scatterer in the project the count must be one: a second instance would mean that
    // placing it made a spare sound as well.
    EXPECT_EQ(project->entity(QStringLiteral("MultiSound"))->instances(false).size(), 1);
    EXPECT_EQ(multi->relationshipDestinations("owner").value(0), scatterer);
    // Compares pointers: the twin must spawn the multi sound's own runtime object, not a copy of
    // it.
    EXPECT_EQ(twin->spawnedSound(), multi->runtimeMultiSound());
    EXPECT_EQ(scatterer->typeDisplayName(), "Scatterer Sound");
    EXPECT_DOUBLE_EQ(scatterer->sourceLength(), 0.0);

    // Spawned by a scatterer, the multi sound lays out surround whatever its entries, and
    // its entries never loop.
    addEntry(multi, "SingleSound", monoFile);
    EXPECT_EQ(multi->outputFormat(), int(MixerEffect::Surround));
    EXPECT_EQ(multi->runtimeMultiSound()->loopCount(), 0);

    // The missing test is the multi sound's.
    EXPECT_FALSE(scatterer->isMissing());
    // The path is cleared on the file, two steps below the scatterer, so the result has to come up
    // through the multi sound and its entry.
    edit([&] { monoFile->setPropertyValue("assetPath", QString()); });
    EXPECT_TRUE(scatterer->isMissing());

    // The deletion is an edit of its own, so the single undo below reverses it alone and leaves
    // the cleared asset path as it is. The scatterer must then hold the same multi sound object as
    // before.
    edit([&] { scatterer->deleteObject(); });
    EXPECT_FALSE(multi->isInGraph());
    undo();
    EXPECT_TRUE(multi->isInGraph());
    EXPECT_EQ(scatterer->sound(), multi);
}

TEST_F(SoundScattererTest, SpawnSettingsReachTheTwinInItsOwnTerms)
{
    // Defaults as stored: 16 voices, oldest stolen, no limit (33), 0.5 to 1 s.
    EXPECT_EQ(twin->polyphony(), 16);
    // The twin numbers the behaviours differently: 2 is what a stored stealing of 0 becomes, as
    // the table further down shows.
    EXPECT_EQ(twin->polyphonyLimitBehaviour(), 2);
    EXPECT_EQ(twin->spawnCount(), 0);
    EXPECT_EQ(twin->spawnTimeRange(), qMakePair(0.5f, 1.0f));

    // Totals up to 32 are sent unchanged. From 33 on, the total means no limit and the twin gets
    // 0, so 32 and 33 are the two sides of the boundary.
    const struct
    {
        int total;
        int sent;
    } totals[] = { { 1, 1 }, { 32, 32 }, { 33, 0 }, { 1000, 0 } };
    for (const auto& t : totals) {
        edit([&] { scatterer->setTotalSounds(t.total); });
        EXPECT_EQ(twin->spawnCount(), t.sent) << t.total;
    }
    // The stored and sent numbers don't differ by a fixed offset, so all four pairs are spelled
    // out.
    const struct
    {
        int stealing;
        int sent;
    } stealing[] = { { 0, 2 }, { 1, 3 }, { 2, 1 }, { 3, 0 } };
    for (const auto& s : stealing) {
        edit([&] { scatterer->setSoundStealing(s.stealing); });
        EXPECT_EQ(twin->polyphonyLimitBehaviour(), s.sent) << s.stealing;
    }
    // Stored times are in milliseconds and the twin's in seconds. Here the minimum is above the
    // maximum, and the twin still gets the smaller first: 2000 and 1000 arrive as 1.0 and 2.0.
    // Both setters share one edit, so one undo takes both back.
    edit([&] {
        scatterer->setMinimumTimeBetweenSounds(2000.0f);
        scatterer->setMaximumTimeBetweenSounds(1000.0f);
    });
    EXPECT_EQ(twin->spawnTimeRange(), qMakePair(1.0f, 2.0f));
    edit([&] { scatterer->setPolyphony(4); });
    EXPECT_EQ(twin->polyphony(), 4);
    // Undo resends the previous values.
    undo();
    EXPECT_EQ(twin->polyphony(), 16);
    // The first undo took back the polyphony; this one reaches the edit before it, the pair of
    // times.
    undo();
    EXPECT_EQ(twin->spawnTimeRange(), qMakePair(0.5f, 1.0f));
}

TEST_F(SoundScattererTest, ScatterDistancesSetTheMiddleDistanceAndTheSpreads)
{
    // The middle and the spread are worked out on positions of the distance curve, not in metres.
    // For 0 to 50000 the positions are 0 and 27: the middle is position 13.5, turned back into
    // metres by the curve, and the spread is 27 of 27, or 100 percent. The directions get 0 when
    // both distances are 0 and 100 in the other rows, even where the distance spread is 0.
    const struct
    {
        float minimum;
        float maximum;
        float middle;
        float distanceAmount;
        float directionAmount;
    } cases[] = {
        { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
        // Positions 5 and 10 on the distance scale: middle 7.5 is 7.5 m, spread 5 of 27.
        { 5.0f, 10.0f, 7.5f, 5.0f / 27.0f * 100.0f, 100.0f },
        // The minimum above the maximum: no distance spread, the middle between the two.
        { 10.0f, 5.0f, 7.5f, 0.0f, 100.0f },
        // Beyond the scale's end both stand at its last position, 27.
        { 20000.0f, 50000.0f, 10000.0f, 0.0f, 100.0f },
        { 0.0f, 50000.0f, Sound::distanceCurve()->valueAt(13.5f), 100.0f, 100.0f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << " to " << c.maximum);
        // Each row sets both ends, so nothing carries over from the row before. These setters
        // accept a minimum above the maximum, which the third row depends on.
        edit([&] {
            scatterer->setMinimumScatterDistance(c.minimum);
            scatterer->setMaximumScatterDistance(c.maximum);
        });
        EXPECT_FLOAT_EQ(twin->middleScatterDistance(), c.middle);
        // The tolerance is wider than that of EXPECT_FLOAT_EQ, leaving room for rounding in the
        // curve lookup and the division: 5 of 27 is about 18.5185 percent.
        EXPECT_NEAR(amount(SoundScatterer::DistanceRandomizer), c.distanceAmount, 1e-4);
        EXPECT_FLOAT_EQ(amount(SoundScatterer::AzimuthRandomizer), c.directionAmount);
        EXPECT_FLOAT_EQ(amount(SoundScatterer::ElevationRandomizer), c.directionAmount);
    }
}

TEST_F(SoundScattererTest, RandomisersTakeVolumeAndPitchAndTargetTheMultiSound)
{
    edit([&] {
        scatterer->setVolumeRandomization(-12.0f);
        scatterer->setPitchRandomization(12.0f);
    });
    // This pointer is read again after the next edit, so an edit must update the existing
    // randomiser and not put a new one in its place.
    RuntimeRandomizerModulator* volume = scatterer->randomizer(SoundScatterer::VolumeRandomizer);
    RuntimeRandomizerModulator* pitch = scatterer->randomizer(SoundScatterer::PitchRandomizer);
    EXPECT_FLOAT_EQ(volume->maximumAttenuation(), 12.0f);
    // The pitch setting runs from 0 to 24, so 12 is half of it and arrives as 50 percent.
    EXPECT_FLOAT_EQ(pitch->percentage(), 50.0f);
    // The randomisation lies in -80..0; the runtime's attenuation in 0..80.
    edit([&] { scatterer->setVolumeRandomization(-6.0f); });
    EXPECT_FLOAT_EQ(volume->amount(), 6.0f);
    EXPECT_FLOAT_EQ(volume->maximumAttenuation(), 6.0f);

    MultiSound* multi = scatterer->sound();
    // Volume is the only row in decibels. The role ids differ, which gives the five randomisers of
    // one scatterer different ids.
    const struct
    {
        SoundScatterer::Randomizer which;
        const char* property;
        const char* role;
        bool decibels;
    } randomizers[] = {
        { SoundScatterer::VolumeRandomizer, "volume", "{97021f7c-cf2d-480c-9447-8667efbf0e38}", true },
        { SoundScatterer::PitchRandomizer, "pitch", "{7aca9dce-68ef-4c8b-955a-fe22af26ab64}", false },
        { SoundScatterer::DistanceRandomizer, "distanceOffset", "{6033c138-660e-4672-b007-33c21fc567ad}", false },
        { SoundScatterer::AzimuthRandomizer, "azimuthOffset", "{7ad43ab5-5497-430b-85bf-93ded04ba6cc}", false },
        { SoundScatterer::ElevationRandomizer, "elevationOffset", "{14e021e9-af4d-459f-a4c4-ac2d3f93916d}", false },
    };
    // The RFC 4122 form is 16 bytes in a fixed order, so the XOR below doesn't depend on the byte
    // order of the machine.
    const QByteArray scattererId = scatterer->id().toRfc4122();
    for (const auto& r : randomizers) {
        SCOPED_TRACE(r.property);
        RuntimeRandomizerModulator* twinOfRandomizer = scatterer->randomizer(r.which);
        EXPECT_EQ(twinOfRandomizer->modulatesDecibel(), QVariant(r.decibels));
        // The link must lead to the multi sound's property. The scatterer has a volume of its own,
        // which would be the wrong target.
        EXPECT_EQ(twinOfRandomizer->linkTarget("automatableObjectProperty"), multi->runtimeProperty(QString::fromLatin1(r.property)));
        // Byte by byte, the scatterer's id XOR the role's.
        const QByteArray role = QUuid(r.role).toRfc4122();
        // For example, a scatterer id starting with byte 0x12 and the volume role's 0x97 give
        // 0x85. The result depends on nothing but the two ids, so the same scatterer gets the same
        // randomiser ids again.
        QByteArray expected(16, '\0');
        for (int i = 0; i < 16; ++i)
            expected[i] = char(scattererId.at(i) ^ role.at(i));
        EXPECT_EQ(twinOfRandomizer->id().toRfc4122(), expected);
    }
}

TEST_F(SoundScattererTest, DescriptorsAndRangeAccessors)
{
    auto* total = qobject_cast<IntPropertyDescriptor*>(scatterer->descriptor("totalSounds"));
    ASSERT_NE(total, nullptr);
    EXPECT_TRUE(total->isInfinityAllowed());
    EXPECT_EQ(total->maximum(), 32);
    // The default is the largest 32-bit int. Being above 32, it stands for no limit just as 33
    // does.
    EXPECT_EQ(total->defaultValue().toLongLong(), 2147483647);
    EXPECT_EQ(total->valueToString(33), "oo");
    EXPECT_EQ(total->valueToString(32), "32");

    // The lower end of a range combines by Minimum and the upper end by Maximum; the two
    // randomisation amounts are not ends of a range and have None.
    const struct
    {
        const char* property;
        const char* displayName;
        float minimum;
        float maximum;
        int combining;
    } floats[] = {
        { "minimumScatterDistance", "Minimum Scatter Distance", 0.0f, 10000.0f, int(Minimum) },
        { "maximumScatterDistance", "Maximum Scatter Distance", 0.0f, 10000.0f, int(Maximum) },
        { "volumeRandomization", "Vol Rnd", -80.0f, 0.0f, int(None) },
        { "pitchRandomization", "Pitch Rnd", 0.0f, 24.0f, int(None) },
        { "minimumTimeBetweenSounds", "Minimum Time Between Sounds", 10.0f, 600000.0f, int(Minimum) },
        { "maximumTimeBetweenSounds", "Maximum Time Between Sounds", 10.0f, 600000.0f, int(Maximum) },
    };
    for (const auto& f : floats) {
        auto* descriptor = qobject_cast<FloatPropertyDescriptor*>(scatterer->descriptor(f.property));
        ASSERT_NE(descriptor, nullptr) << f.property;
        EXPECT_EQ(descriptor->displayName(), f.displayName);
        EXPECT_FLOAT_EQ(descriptor->minimum(), f.minimum) << f.property;
        EXPECT_FLOAT_EQ(descriptor->maximum(), f.maximum) << f.property;
        EXPECT_EQ(descriptor->combiningBehavior(), f.combining) << f.property;
    }

    // An accessor can be asked for by the name of the range or by the name of one of its ends, and
    // both ways must lead to the same range.
    const struct
    {
        const char* name;
        const char* displayName;
    } ranges[] = {
        { "timeBetweenSoundsRange", "Time Between Sounds Range" },
        { "minimumTimeBetweenSounds", "Time Between Sounds Range" },
        { "scatterDistanceRange", "Scatter Distance Range" },
        { "maximumScatterDistance", "Scatter Distance Range" },
    };
    for (const auto& r : ranges) {
        // The caller owns the accessor it gets, hence the unique_ptr.
        std::unique_ptr<PropertyAccessor> accessor(scatterer->createPropertyAccessor(r.name, nullptr));
        ASSERT_NE(accessor, nullptr) << r.name;
        // For an end's name the cast succeeds and the range is reached through the component. For
        // a range's name it gives null, and the accessor is itself the range.
        auto* component = qobject_cast<RangeComponentPropertyAccessor*>(accessor.get());
        const QString shown = component ? component->range()->displayName() : accessor->displayName();
        EXPECT_EQ(shown, r.displayName) << r.name;
    }
    // The distance range's ends never cross.
    std::unique_ptr<PropertyAccessor> maximum(scatterer->createPropertyAccessor("maximumScatterDistance", nullptr));
    // Writing 0.5 through the accessor stops at 1.0. The plain setter has no such stop, as the
    // distance test shows by storing 10 as the minimum and 5 as the maximum.
    edit([&] { maximum->writeValue(0.5f); });
    EXPECT_FLOAT_EQ(scatterer->maximumScatterDistance(), 1.0f);
}

TEST_F(SoundScattererTest, ContainersTakeTheBuiltInScalesOfSoundsAndInstruments)
{
    MultiSound* multi = scatterer->sound();
    ASSERT_NE(multi, nullptr);
    // Volume has the same scale id on the multi sound and on the scatterer: the scale goes with
    // the property, not with the kind of container. The last two rows are properties without a
    // scale.
    const struct
    {
        const AutomatableObject* object;
        const char* property;
        const char* id; // empty for none
    } cases[] = {
        { multi, "volume", "{7400f0ce-d180-44f9-94a2-dbe1fe7dbaf4}" },
        { multi, "pitch", "{c18c2107-7bb9-4cdc-8453-19b881db2e14}" },
        { multi, "distanceOffset", "{06f9f950-bebb-4c2b-9c60-283912746b36}" },
        { multi, "triggerProbability", "{5768e8ce-3d39-4342-a2c6-ec4201c51757}" },
        { scatterer, "volume", "{7400f0ce-d180-44f9-94a2-dbe1fe7dbaf4}" },
        { scatterer, "startOffset", "{7f2a7f25-64d1-4e57-90f6-27cfc24462fe}" },
        { scatterer, "totalSounds", "" },
        { multi, "randomized", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property);
        const RuntimeObject* scale = c.object->builtInAutomationScale(QString::fromLatin1(c.property));
        // QUuid writes its text in lower case with braces, so the ids in the table must be written
        // that way to match.
        EXPECT_EQ(scale ? scale->id().toString() : QString(), QLatin1String(c.id));
    }
}

TEST_F(SoundScattererTest, SpawnIntervalsReachTenMinutesBeyondTheCurvesEnd)
{
    for (const char* name : { "minimumTimeBetweenSounds", "maximumTimeBetweenSounds" }) {
        SCOPED_TRACE(name);
        auto* descriptor = qobject_cast<FloatPropertyDescriptor*>(scatterer->descriptor(name));
        ASSERT_NE(descriptor, nullptr);
        EXPECT_FLOAT_EQ(descriptor->minimum(), 10.0f);
        EXPECT_FLOAT_EQ(descriptor->maximum(), 600000.0f);
        // 450000 lies past the curve's end at 300000 but within the maximum, so clamping has to go
        // by the descriptor's limits and not by the curve.
        EXPECT_FLOAT_EQ(descriptor->clampValue(450000.0f).toFloat(), 450000.0f);
        EXPECT_FLOAT_EQ(descriptor->clampValue(700000.0f).toFloat(), 600000.0f);
        EXPECT_FLOAT_EQ(descriptor->clampValue(1.0f).toFloat(), 10.0f);
        // The control still follows the curve, which ends at five minutes.
        EXPECT_FLOAT_EQ(descriptor->valueCurve()->endY(), 300000.0f);
    }
    edit([&] { scatterer->setMaximumTimeBetweenSounds(450000.0f); });
    // The long interval also reaches the twin uncut, as 450 seconds, and the untouched minimum
    // stays at 0.5.
    EXPECT_EQ(twin->spawnTimeRange(), qMakePair(0.5f, 450.0f));
}

TEST_F(SoundScattererTest, NoEditMakesSoundsHoldThemselvesAndWalksOverSuchSoundsEnd)
{
    MultiSound* multi = scatterer->sound();
    ASSERT_NE(multi, nullptr);
    // The commands the windows and scripts use refuse a sound held by itself, directly or through
    // the scatterer whose sound it is.
    const struct
    {
        const char* what;
        ManagedObject* owner;
        const char* relationship;
        ManagedObject* destination;
    } refused[] = {
        { "a multi sound in its own sounds", multi, "sounds", multi },
        { "the scatterer in its own multi sound", multi, "sounds", scatterer },
        { "a scatterer as its own sound", scatterer, "sound", scatterer },
        { "a multi sound as its own owner", multi, "owner", multi },
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        ManagedRelationship* relationship = r.owner->relationship(r.relationship);
        ASSERT_NE(relationship, nullptr);
        // The list may already hold something: the scatterer's sound is the multi sound, and the
        // multi sound's owner is the scatterer. A refusal must leave these links in place, not
        // just add nothing.
        const QList<ManagedObject*> before = relationship->destinations(false);
        // A refused command is a null pointer, so code that asks for one must check it before use.
        // Appending and inserting are tested separately, and the call on the object after them.
        EXPECT_EQ(relationship->addDestinationCommand(r.destination), nullptr);
        EXPECT_EQ(relationship->insertDestinationCommand(0, r.destination), nullptr);
        edit([&] { r.owner->addRelationshipDestination(r.relationship, r.destination); });
        EXPECT_EQ(relationship->destinations(false), before);
    }
    // A sound that is a sound of the multi sound is taken.
    addEntry(multi, "SingleSound", monoFile);
    EXPECT_EQ(multi->relationshipDestinations("sounds").size(), 1);

    // Linked past the edits, in one change batch, the walks over the sounds end: the events the
    // instruments play, the event a sound's twin belongs to, the nesting of events.
    {
        ManagedObjectChangeBatch batch;
        // Writes both ends of the link directly, without the commands that refuse it. This closes
        // the ring: the scatterer's sound is the multi sound, whose sounds now include the
        // scatterer.
        multi->relationship("sounds")->insertBothSides(&batch, 0, scatterer, -1);
        batch.commit();
    }
    // Without the ring in place the checks below would pass and prove nothing, so the test stops
    // here if it is absent.
    ASSERT_TRUE(multi->relationshipDestinations("sounds").contains(scatterer));
    // A walk that didn't notice the ring would hang or exhaust the stack here, so returning at all
    // is half of what is checked.
    EXPECT_TRUE(event->playedEvents().isEmpty());
    EXPECT_FALSE(event->refersTo(newEvent(true)));
    // The ring is among sounds, not events, so it must not be reported as events nested in each
    // other.
    EXPECT_TRUE(Event::nestingLoops({ event }).isEmpty());
    auto* sound = qobject_cast<RuntimeSound*>(scatterer->runtimeObject());
    ASSERT_NE(sound, nullptr);
    // With the ring in place the search for the event's twin must give up and return null.
    EXPECT_EQ(sound->eventTwin(), nullptr);
    {
        ManagedObjectChangeBatch batch;
        // Removes the link from both ends again, so that the fixture is torn down without the
        // ring.
        multi->relationship("sounds")->removeBothSides(&batch, scatterer);
        batch.commit();
    }
}
