// Nested events: the parameter properties an event instrument keeps in step with the event
// it plays, their positions and auto-mapping, the plays-event test, and what the instrument
// takes from its nested event.
#include "ContainerSoundTestSupport.h"

#include "Entity.h"
#include "Model/BuiltInParameters.h"
#include "Model/EventSound.h"
#include "Model/Folder.h"
#include "Model/GameParameter.h"
#include "Model/GroupTrack.h"
#include "Model/MixerGroup.h"
#include "Model/MixerEffect.h"
#include "Model/ParameterProperty.h"
#include "Model/ParameterRange.h"
#include "Model/RandomizerModulator.h"
#include "Model/Runtime/RuntimeAutomatableObjectProperty.h"
#include "Model/Runtime/RuntimeParameter.h"
#include "Model/Runtime/RuntimeParameterAutoMapping.h"
#include "Model/Runtime/RuntimeParameterProperty.h"
#include "Model/SoundScatterer.h"

#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace {

// Describes one parameter for eventWith to make. The order of the specs in a list becomes the
// order of the event's parameters, which the index-based expectations below depend on.
struct ParameterSpec
{
    const char* name; // null for the built-in distance parameter
    double minimum;
    double maximum;
};

// Builds both sides of a nesting: events that have chosen parameters, and instruments that play
// them. The inherited event and track are the owning side, where instruments go unless a multi
// sound is given.
class EventSoundTest : public ContainerSoundTest
{
protected:
    // A new event with the parameters, each made anew even when one of that name exists.
    Event* eventWith(const QList<ParameterSpec>& specs)
    {
        Event* made = newEvent(true);
        for (const ParameterSpec& spec : specs) {
            edit([&] {
                // The built-in goes through the find-or-create call. Named parameters are created
                // from the entity and inserted directly, because finding by name could hand back
                // an existing one, and some tests need two or three equal "Speed" parameters.
                if (!spec.name) {
                    made->findOrCreateBuiltInParameter(
                        &DistanceParameter::staticMetaObject, QString(), spec.minimum, spec.maximum);
                    // Leaves the lambda for this spec, not the loop, so the specs after it are
                    // still handled.
                    return;
                }
                ManagedObjectPtr object(
                    project->entity(QStringLiteral("GameParameter"))->createInstance(QUuid::createUuid()));
                auto* parameter = qobject_cast<GameParameter*>(object.data());
                parameter->setNameAndRange(QString::fromLatin1(spec.name), spec.minimum, spec.maximum);
                // Inserting at the current size appends, which keeps the parameters in spec order.
                made->insertParameter(made->parameters().size(), parameter);
            });
        }
        return made;
    }

    // Makes an instrument that plays the nested event, either as an entry of the given multi sound
    // or directly on the fixture's track along its event's timeline. A null nested event gives an
    // instrument without content, and its parameter list stays empty.
    EventSound* player(Event* nested, MultiSound* in = nullptr)
    {
        EventSound* made = nullptr;
        edit([&] {
            made = make<EventSound>("EventSound", [&](ManagedObject* object) {
                if (in) {
                    in->addSound(qobject_cast<Sound*>(object));
                } else {
                    object->addRelationshipDestination("audioTrack", track);
                    object->addRelationshipDestination("parameter", event->timeline());
                }
                if (nested)
                    object->addRelationshipDestination("event", nested);
            });
            // The event was linked as a plain relationship rather than through setEvent, so the
            // parameter properties are brought in step by this explicit call, inside the same edit
            // as the creation.
            made->refreshParameters();
        });
        return made;
    }
};

} // namespace

TEST_F(EventSoundTest, SettingAnotherEventKeepsMatchingPropertiesAndRemakesTheRest)
{
    // The kept indices in the table refer to this order: 0 is Speed, 1 is Load and 2 is the
    // built-in distance parameter.
    const QList<ParameterSpec> first = { { "Speed", 0, 1 }, { "Load", 0, 10 }, { nullptr, 0, 50 } };
    const QString distanceName = QStringLiteral("Distance");
    // A property is kept when name, kind and range all match. In "renamed", Speed finds no partner
    // and is dropped, Load's property 1 moves up to the front, and Pace gets a new one behind it,
    // giving 1, -1. In "reordered", the new event lists the distance first, yet the result is 0,
    // 2, because kept properties follow their old order and not that of the new event.
    const struct
    {
        const char* name;
        QList<ParameterSpec> next;
        // Per resulting property: the index of the first event's property kept, or -1 for new.
        QList<int> kept;
    } cases[] = {
        { "same names, kinds and ranges", { { "Speed", 0, 1 }, { "Load", 0, 10 }, { nullptr, 0, 50 } }, { 0, 1, 2 } },
        // Kept ones stay where they were; new ones go to the end.
        { "renamed", { { "Pace", 0, 1 }, { "Load", 0, 10 } }, { 1, -1 } },
        { "another range", { { "Speed", 0, 2 }, { "Load", 0, 10 } }, { 1, -1 } },
        { "a range equal within 1e-12", { { "Speed", 0, 1 + 1e-13 } }, { 0 } },
        // A game parameter with the built-in's name is another kind.
        { "another kind", { { "Distance", 0, 50 }, { "Speed", 0, 1 } }, { 0, -1 } },
        { "reordered", { { nullptr, 0, 50 }, { "Speed", 0, 1 } }, { 0, 2 } },
        { "no parameters", {}, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EventSound* sound = player(eventWith(first));
        ASSERT_NE(sound, nullptr);
        const QList<ParameterProperty*> before = sound->parameters();
        ASSERT_EQ(before.size(), 3);
        EXPECT_EQ(before.at(2)->parameter()->name(), distanceName);
        // Gives the three properties the distinct positions 0.25, 0.5 and 0.75. All lie inside
        // even the narrowest range, 0 to 1, so they read back unclamped and show which property
        // was carried over.
        edit([&] {
            for (int i = 0; i < before.size(); ++i)
                before.at(i)->setPosition(0.25 * (i + 1));
        });

        Event* next = eventWith(c.next);
        edit([&] { sound->setEvent(next); });
        const QList<ParameterProperty*> after = sound->parameters();
        // Asserted, not just expected, because the loop indexes both lists with the same counter.
        ASSERT_EQ(after.size(), c.kept.size());
        for (int i = 0; i < after.size(); ++i) {
            ParameterProperty* property = after.at(i);
            // A kept property must also be pointed at the new event's parameter; one still tied to
            // the first event would fail here.
            EXPECT_TRUE(next->parameters().contains(property->parameter())) << i;
            if (c.kept.at(i) < 0) {
                EXPECT_FALSE(before.contains(property)) << i;
            } else {
                // Compares pointers: the same object has to survive, not an equal copy. Its
                // position must survive with it, so old index 2 still reads 0.75.
                EXPECT_EQ(property, before.at(c.kept.at(i))) << i;
                EXPECT_DOUBLE_EQ(property->position(), 0.25 * (c.kept.at(i) + 1)) << i;
            }
        }
        // Properties without a match must leave the graph as well as the list. With no new
        // parameters, that applies to all three.
        for (ParameterProperty* old : before) {
            if (!after.contains(old)) {
                EXPECT_FALSE(old->isInGraph());
            }
        }
    }
}

TEST_F(EventSoundTest, EqualParametersTakePropertiesInPoolOrderAndClearingDeletesAll)
{
    // Two parameters equal in name, kind and range leave order as the only way to pair them.
    EventSound* sound = player(eventWith({ { "Speed", 0, 1 }, { "Speed", 0, 1 } }));
    const QList<ParameterProperty*> before = sound->parameters();
    ASSERT_EQ(before.size(), 2);
    Event* next = eventWith({ { "Speed", 0, 1 }, { "Speed", 0, 1 }, { "Speed", 0, 1 } });
    edit([&] { sound->setEvent(next); });
    const QList<ParameterProperty*> after = sound->parameters();
    ASSERT_EQ(after.size(), 3);
    // The first two properties go to the first two equal parameters in turn, each used once; the
    // third parameter finds none left and gets a new property.
    EXPECT_EQ(after.at(0), before.at(0));
    EXPECT_EQ(after.at(1), before.at(1));
    EXPECT_EQ(after.at(0)->parameter(), next->parameters().at(0));
    EXPECT_EQ(after.at(1)->parameter(), next->parameters().at(1));
    EXPECT_EQ(after.at(2)->parameter(), next->parameters().at(2));

    QSignalSpy removed(sound, &EventSound::parameterRemoved);
    edit([&] { sound->setEvent(nullptr); });
    EXPECT_TRUE(sound->parameters().isEmpty());
    // One signal for each deleted property, not a single one for the whole list.
    EXPECT_EQ(removed.size(), 3);
    EXPECT_TRUE(sound->isMissing());
    // One undo step brings the event and its properties back.
    undo();
    // Compares the object pointers taken before the clearing, so undo has to restore the same
    // properties in the same order rather than make new ones.
    EXPECT_EQ(sound->parameters(), after);
    EXPECT_EQ(sound->nestedEvent(), next);
}

TEST_F(EventSoundTest, KeptPropertiesKeepTheirAutomationAndModulators)
{
    EventSound* sound = player(eventWith({ { "Speed", 0, 1 } }));
    // value(0) gives null for an empty list, so a missing property fails the assertion below
    // instead of reading out of bounds.
    ParameterProperty* property = sound->parameters().value(0);
    ASSERT_NE(property, nullptr);
    RandomizerModulator* random = nullptr;
    edit([&] {
        random = make<RandomizerModulator>("RandomizerModulator", [&](ManagedObject* object) {
            qobject_cast<RandomizerModulator*>(object)->attachTo(property, QStringLiteral("position"));
        });
        property->createAutomationTrack(QStringLiteral("position"));
    });
    ASSERT_EQ(property->automationTracks().size(), 1);
    // The new event has an equal Speed parameter, so the property is matched and kept. Were it
    // remade, the modulator and the automation track attached to the old object would be lost.
    edit([&] { sound->setEvent(eventWith({ { "Speed", 0, 1 } })); });
    ASSERT_EQ(sound->parameters(), (QList<ParameterProperty*> { property }));
    EXPECT_EQ(property->modulators(), (QSet<Modulator*> { random }));
    EXPECT_EQ(property->automationTracks().size(), 1);
}

TEST_F(EventSoundTest, ThePositionReadsInsideTheRangeWithoutRewritingIt)
{
    Event* nested = eventWith({ { "Speed", 2, 8 } });
    auto* speed = qobject_cast<GameParameter*>(nested->parameters().value(0));
    ASSERT_NE(speed, nullptr);
    edit([&] { speed->setInitialValue(3.0); });
    EventSound* sound = player(nested);
    ParameterProperty* property = sound->parameters().value(0);
    ASSERT_NE(property, nullptr);
    // Never set: the parameter's default.
    EXPECT_DOUBLE_EQ(property->position(), 3.0);
    QSignalSpy positions(property, &ParameterProperty::positionChanged);
    // 12 lies above the range of 2 to 8. It is stored as given and clamped on reading, so the
    // property, the signal's argument and the runtime twin all report 8.
    edit([&] { property->setPosition(12.0); });
    EXPECT_DOUBLE_EQ(property->position(), 8.0);
    ASSERT_EQ(positions.size(), 1);
    EXPECT_DOUBLE_EQ(positions.at(0).at(0).toDouble(), 8.0);
    EXPECT_DOUBLE_EQ(property->runtimeParameterProperty()->position(), 8.0);
    // Widening the range to 20 brings the stored 12 back into view without another setPosition,
    // and the runtime twin has to follow the range change too.
    edit([&] { speed->setRange(0.0, 20.0); });
    EXPECT_DOUBLE_EQ(property->position(), 12.0);
    EXPECT_DOUBLE_EQ(property->runtimeParameterProperty()->position(), 12.0);
    // Undoes the range change alone: the readable position falls back to 8 while the stored value
    // is still 12.
    undo();
    EXPECT_DOUBLE_EQ(property->runtimeParameterProperty()->position(), 8.0);
    EXPECT_DOUBLE_EQ(property->doublePropertyValue("position"), 12.0);
}

TEST_F(EventSoundTest, AutoMappingFollowsTheOwningEventsParameterAndStopsWhileAutomated)
{
    // The owning parameter has the range 0 to 5 and the nested one 0 to 1, so auto-mapping pairs
    // them by name even though their ranges differ. Load has no namesake in the owning event and
    // stays unmapped.
    GameParameter* owningSpeed = gameParameter(event, QStringLiteral("Speed"), 0.0, 5.0);
    ASSERT_NE(owningSpeed, nullptr);
    EventSound* sound = player(eventWith({ { "Speed", 0, 1 }, { "Load", 0, 1 } }));
    ParameterProperty* speed = sound->parameters().value(0);
    ParameterProperty* load = sound->parameters().value(1);
    ASSERT_NE(speed, nullptr);
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(speed->parameterForAutoMapping(), owningSpeed);
    RuntimeParameterAutoMapping* mapping = speed->runtimeAutoMapping();
    EXPECT_EQ(mapping->linkTarget("parameterForAutoMapping"), owningSpeed->runtimeGameParameter());
    EXPECT_EQ(mapping->linkTarget("target"),
        static_cast<RuntimeObject*>(speed->runtimeProperty(QStringLiteral("position"))));
    EXPECT_EQ(load->parameterForAutoMapping(), nullptr);
    // The mapping object exists even without a matching parameter; it is left with no target
    // instead.
    EXPECT_EQ(load->runtimeAutoMapping()->linkTarget("target"), nullptr);

    // The derived id is the property's XOR a fixed role, the same on every load.
    const QByteArray id = speed->id().toRfc4122();
    const QByteArray role = QUuid(QStringLiteral("{9124f4b7-d2b6-48ec-9881-6e3266a22e47}")).toRfc4122();
    QByteArray expected(16, '\0');
    // Works byte by byte on the RFC 4122 form, whose order does not depend on the machine. The
    // cast is needed because XOR on two chars yields an int.
    for (int i = 0; i < 16; ++i)
        expected[i] = char(id.at(i) ^ role.at(i));
    EXPECT_EQ(mapping->id().toRfc4122(), expected);

    EXPECT_TRUE(mapping->isEnabled());
    // Automation takes the position over, so the mapping is switched off rather than removed.
    // Undoing the track's creation turns the same mapping object on again.
    edit([&] { speed->createAutomationTrack(QStringLiteral("position")); });
    EXPECT_FALSE(mapping->isEnabled());
    EXPECT_FALSE(speed->isAutoMapped());
    undo();
    EXPECT_TRUE(mapping->isEnabled());
}

TEST_F(EventSoundTest, OnlyModulatorsOfThePositionAreAnnounced)
{
    EventSound* sound = player(eventWith({ { "Speed", 0, 1 } }));
    ParameterProperty* property = sound->parameters().value(0);
    ASSERT_NE(property, nullptr);
    QSignalSpy added(sound, &EventSound::parameterModulatorAdded);
    QSignalSpy removed(sound, &EventSound::parameterModulatorRemoved);
    RandomizerModulator* onPosition = nullptr;
    edit([&] {
        onPosition = make<RandomizerModulator>("RandomizerModulator", [&](ManagedObject* object) {
            qobject_cast<RandomizerModulator*>(object)->attachTo(property, QStringLiteral("position"));
        });
        make<RandomizerModulator>("RandomizerModulator", [&](ManagedObject* object) {
            qobject_cast<RandomizerModulator*>(object)->attachTo(property, QStringLiteral("other"));
        });
    });
    // Two modulators were attached to the property, but the one on "other" sends no signal.
    EXPECT_EQ(added.size(), 1);
    edit([&] { onPosition->deleteObject(); });
    EXPECT_EQ(removed.size(), 1);
    // The count of additions is checked again to show that a removal is not also announced as an
    // addition.
    EXPECT_EQ(added.size(), 1);
}

TEST_F(EventSoundTest, ThePlaysEventTestSeesEveryDepthAndEndsOnALoop)
{
    Event* inner = newEvent(true);
    Event* middle = newEvent(true);
    Event* unrelated = newEvent(true);
    // Starts the chain: the fixture's event plays middle through this instrument, and middle will
    // play inner through the multi sound, so inner lies two levels below.
    EventSound* direct = player(middle);
    // middle plays inner through a multi sound on its own track.
    MultiSound* multi = nullptr;
    edit([&] {
        multi = make<MultiSound>("MultiSound", [&](ManagedObject* object) {
            object->addRelationshipDestination("audioTrack", middle->groupTracks().first());
            object->addRelationshipDestination("parameter", middle->timeline());
        });
    });
    ASSERT_NE(multi, nullptr);
    player(inner, multi);
    EXPECT_TRUE(direct->playsEvent(middle));
    EXPECT_TRUE(direct->playsEvent(inner));
    EXPECT_TRUE(multi->playsEvent(inner));
    EXPECT_FALSE(direct->playsEvent(unrelated));
    // The event gives the same answer as its instruments, found through the whole chain from
    // direct to the multi sound's entry.
    EXPECT_TRUE(event->refersTo(inner));

    // A scatterer answers for its multi sound.
    auto* scatterer = placeOnTrack<SoundScatterer>("SoundScatterer");
    ASSERT_NE(scatterer, nullptr);
    EXPECT_FALSE(scatterer->playsEvent(inner));
    // The scatterer has a multi sound of its own, so giving that sound an entry is enough to
    // change the scatterer's answer from false to true.
    player(inner, scatterer->sound());
    EXPECT_TRUE(scatterer->playsEvent(inner));

    // A file whose nesting loops (inner plays middle plays inner) still gets an answer.
    edit([&] {
        // Built by hand because player places its instruments on the fixture's track or in a multi
        // sound, whereas closing the loop needs one on inner's own track.
        make<EventSound>("EventSound", [&](ManagedObject* object) {
            object->addRelationshipDestination("audioTrack", inner->groupTracks().first());
            object->addRelationshipDestination("parameter", inner->timeline());
            object->addRelationshipDestination("event", middle);
        });
    });
    // Asking for an event that is not in the loop is the hard case: no match ends the search
    // early, so it has to notice events it has already visited or it would run forever.
    EXPECT_FALSE(direct->playsEvent(unrelated));
    EXPECT_TRUE(direct->playsEvent(inner));

    EventSound* empty = player(nullptr);
    EXPECT_FALSE(empty->playsEvent(inner));
}

TEST_F(EventSoundTest, TheInstrumentTakesNameFormatAndLengthFromItsNestedEvent)
{
    Event* nested = newEvent(true);
    edit([&] { nested->setName(QStringLiteral("Engine")); });
    EventSound* sound = player(nested);
    EXPECT_EQ(sound->fallbackName(), "Engine");
    QSignalSpy names(sound, &Module::fallbackNameChanged);
    edit([&] { nested->setName(QStringLiteral("Motor")); });
    // Guards the last() call below. The number of signals is left open; what counts is that the
    // final one carries the new name.
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.last().at(0).toString(), "Motor");

    edit([&] { nested->setPropertyValue("outputFormat", int(MixerEffect::SevenPointOne)); });
    EXPECT_EQ(sound->outputFormat(), int(MixerEffect::SevenPointOne));
    // Clearing the event drops all that was taken from it: the name falls back to a fixed text,
    // the format to mono and the length to zero.
    edit([&] { sound->setEvent(nullptr); });
    EXPECT_EQ(sound->fallbackName(), "Event Sound");
    EXPECT_EQ(sound->outputFormat(), int(MixerEffect::Mono));
    EXPECT_DOUBLE_EQ(sound->sourceLength(), 0.0);
}

TEST_F(EventSoundTest, ATracksBusTakesTheWidestFormatOfTheSoundsOnTheTrack)
{
    // The bus under test belongs to the track that player places its instruments on, so each
    // change of the instrument's format should reach it.
    MixerGroup* bus = track->mixerGroup();
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->inputFormat(), int(MixerEffect::Mono)) << "an empty track";
    Event* nested = newEvent(true);
    edit([&] { nested->setPropertyValue("outputFormat", int(MixerEffect::Stereo)); });
    EventSound* sound = player(nested);
    EXPECT_EQ(bus->inputFormat(), int(MixerEffect::Stereo));
    EXPECT_EQ(event->outputFormat(), int(MixerEffect::Stereo)) << "the event records what it plays";
    edit([&] { nested->setPropertyValue("outputFormat", int(MixerEffect::SevenPointOne)); });
    EXPECT_EQ(bus->inputFormat(), int(MixerEffect::SevenPointOne)) << "the sound's format changed";
    // Shows that the bus format is worked out afresh and can narrow again, here from 7.1 back to
    // mono, rather than keeping the widest format it has seen.
    edit([&] { sound->setEvent(nullptr); });
    EXPECT_EQ(bus->inputFormat(), int(MixerEffect::Mono)) << "a sound without content is mono";
}

TEST_F(EventSoundTest, MultiSoundFormatsTakeSurroundOverSevenPointOne)
{
    auto* multi = placeOnTrack<MultiSound>("MultiSound");
    ASSERT_NE(multi, nullptr);
    // The steps build on each other: each adds an entry to the same multi sound and the earlier
    // ones stay. At the last step mono, stereo, 7.1 and surround entries are all present and
    // surround wins.
    const struct
    {
        int entry;
        int result;
    } steps[] = {
        { int(MixerEffect::Mono), int(MixerEffect::Mono) },
        { int(MixerEffect::Stereo), int(MixerEffect::Stereo) },
        { int(MixerEffect::SevenPointOne), int(MixerEffect::SevenPointOne) },
        { int(MixerEffect::Surround), int(MixerEffect::Surround) },
    };
    for (const auto& s : steps) {
        Event* nested = newEvent(true);
        edit([&] { nested->setPropertyValue("outputFormat", s.entry); });
        player(nested, multi);
        EXPECT_EQ(multi->outputFormat(), s.result) << s.entry;
    }
}

TEST_F(EventSoundTest, ANewNestedEventIsNamedUniquelyInItsFolder)
{
    EventSound* sound = player(nullptr);
    auto* folder = qobject_cast<Folder*>(workspace->masterEventFolder());
    ASSERT_NE(folder, nullptr);
    Event* first = nullptr;
    Event* second = nullptr;
    // Creates the event in the folder and also makes it the instrument's nested event, as the
    // check on nestedEvent below confirms.
    edit([&] { first = sound->createNestedEvent(folder); });
    EventSound* other = player(nullptr);
    edit([&] { second = other->createNestedEvent(folder); });
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->name(), "Nested Event");
    EXPECT_NE(second->name(), first->name());
    // Pins the form of the suffix, a space and an opening bracket, but leaves open what follows
    // it.
    EXPECT_TRUE(second->name().startsWith(QStringLiteral("Nested Event (")));
    EXPECT_EQ(second->folder(), folder);
    EXPECT_EQ(sound->nestedEvent(), first);
    // A master track shows that the created event went through its set-up and is not a bare
    // object.
    EXPECT_NE(first->masterTrack(), nullptr);
}

TEST_F(EventSoundTest, InsertingAParameterIntoThePlayedEventGivesEveryPlayerAProperty)
{
    Event* nested = eventWith({ { "Speed", 0, 1 } });
    EventSound* sound = player(nested);
    QSignalSpy inserted(sound, &EventSound::parameterInserted);
    // Changes the nested event alone. The instrument is not touched, so its new property must come
    // from following the event it plays.
    GameParameter* load = gameParameter(nested, QStringLiteral("Load"));
    ASSERT_EQ(sound->parameters().size(), 2);
    EXPECT_EQ(sound->parameters().at(1)->parameter(), load);
    ASSERT_EQ(inserted.size(), 1);
    // The signal's first argument is the index of the new property: 1, behind Speed.
    EXPECT_EQ(inserted.at(0).at(0).toInt(), 1);
    // Moving a parameter within the played event moves its property too. This differs from
    // setEvent, where kept properties hold their old order whatever the new event's order is.
    edit([&] { nested->moveParameter(1, 0); });
    EXPECT_EQ(sound->parameters().at(0)->parameter(), load);
}

// Checks the range comparison that decides whether a property is kept. A range whose minimum lies
// above its maximum, or has a NaN bound, counts as empty, so 5 to 1 equals 3 to 2 although no
// bound agrees. The tolerance is relative: against 1, a difference of 1e-13 passes and 1e-11
// fails, while against 0 even 1e-300 is too much.
TEST(RangeFuzzyEqualTest, EmptyRangesAreEqualAndBoundsCompareToOnePartIn1e12)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        QPair<double, double> a;
        QPair<double, double> b;
        bool equal;
    } cases[] = {
        { { 0, 1 }, { 0, 1 }, true },
        { { 0, 1 }, { 0, 1 + 1e-13 }, true },
        { { 0, 1 }, { 0, 1 + 1e-11 }, false },
        // 0 equals only 0.
        { { 0, 1 }, { 1e-300, 1 }, false },
        { { 5, 1 }, { 3, 2 }, true },
        { { nan, 1 }, { 3, 2 }, true },
        // One empty, one not: compared bound by bound.
        { { 5, 1 }, { 5, 1 + 1e-14 }, true },
        { { 5, 1 }, { 0, 1 }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(rangeFuzzyEqual(c.a, c.b), c.equal) << c.a.first << "," << c.a.second << " vs " << c.b.first;
}

TEST_F(EventSoundTest, APropertyIsAStubOfTheEventInstrumentWithItsPosition)
{
    EventSound* sound = player(eventWith({ { "Speed", 0, 10 } }));
    ParameterProperty* property = sound->parameters().value(0);
    ASSERT_NE(property, nullptr);
    RuntimeParameterProperty* twin = property->runtimeParameterProperty();
    ASSERT_TRUE(twin->isValid());
    // Looks the stub up anew on each call, so it reads the record as it stands after the latest
    // edit. A failed lookup or a missing record gives -1, which lies outside the range of 0 to 10
    // and cannot pass for a position.
    const auto initialValue = [twin]() -> float {
        Zevo::KeyedRecord<Zevo::EventInstrumentModel, Zevo::ParameterStub> info {};
        Zevo::ParameterStubHandle stub = twin->parameterStubHandle();
        return stub.find(&info) == ZEVO_OK && info.record ? info.record->mInitialValue : -1.0f;
    };
    edit([&] { property->setPosition(2.5); });
    EXPECT_FLOAT_EQ(initialValue(), 2.5f);
    undo();
    EXPECT_NE(initialValue(), 2.5f);
    // After the undo the position is unset again, so the expected value is read from the twin
    // instead of being written here as a number. The cast matches the float held in the record.
    EXPECT_FLOAT_EQ(initialValue(), float(twin->position()));
}
