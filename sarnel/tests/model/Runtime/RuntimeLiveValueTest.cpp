// The live value of a property in the tool's audition: what the runtime's instance of a bus or
// an effect holds after snapshots, automation and modulation, as the property twin and the
// property accessor report it. Every strip and effect of the project mixer and of the event's
// own mixer is visited, so that a new kind of bus or effect joins by itself.
#include "AuditionWavTestSupport.h"

#include "AutomatablePropertyAccessor.h"
#include "Model/EventMixer.h"
#include "Model/FilterEffects.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerVCA.h"
#include "Model/Runtime/RuntimeAutomatableObjectProperty.h"
#include "Model/Runtime/RuntimeEffect.h"
#include "Model/Runtime/RuntimeSnapshot.h"
#include "Model/Runtime/RuntimeStrip.h"
#include "Model/Snapshot.h"
#include "Model/SnapshotProperty.h"

#include "zevo_playback_bus.h"

#include <QTest>

namespace live_value_test {

using namespace audition_wav;

// Length in seconds of both the generated tone and the sound placed over it. The last test checks
// all its targets within a single play of that sound, so the span has to outlast those checks.
const double kLongSeconds = 4.0;

double lowTone(int frame)
{
    return 0.3 * std::sin(2.0 * M_PI * 220.0 * frame / kRate);
}

// One property of an object that the runtime may hold live, and the value a snapshot gives it.
struct Target
{
    AutomatableObject* object;
    QByteArray property;
    // Read from the model once, when the list is built, so it stays the value to return to while a
    // snapshot plays.
    float stored;
    // For an effect this is picked to differ from the stored value, so that a change can be seen;
    // for a strip's volume it is a fixed -80.
    float held;
};

class RuntimeLiveValueTest : public AuditionWavTest
{
protected:
    void SetUp() override
    {
        AuditionWavTest::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function only, so this check is
        // what keeps the rest from running on a half-built fixture. The same goes for the ASSERTs
        // inside the edit lambda, hence the second check after it.
        ASSERT_FALSE(HasFatalFailure());
        file = generatedAudioFile(QStringLiteral("tone.wav"), int(kLongSeconds * kRate), lowTone);
        ASSERT_NE(file, nullptr);
        ASSERT_NE(placeSingleSound(0.0, kLongSeconds, file), nullptr);
        edit([&] {
            sfx = mixer->createGroupBus(QStringLiteral("SFX"));
            ASSERT_NE(sfx, nullptr);
            // The event's sound runs through the group, so the bus and its lowpass are in use
            // while the event plays.
            ASSERT_TRUE(event->mixerInput()->setOutput(sfx));
            ASSERT_NE(mixer->createReturnBus(QStringLiteral("Reverb")), nullptr);
            ASSERT_NE(mixer->createVca(QStringLiteral("Level")), nullptr);
            auto* lowpass = make<LowpassSimpleEffect>("LowpassSimpleEffect");
            ASSERT_NE(lowpass, nullptr);
            sfx->effectChain()->addEffect(lowpass);
            lowpass->setPropertyValue("cutoff", 4000.0f);
            ASSERT_NE(event->mixer(), nullptr);
            MixerGroup* inner = event->mixer()->createGroupBus(QStringLiteral("Inner"));
            ASSERT_NE(inner, nullptr);
            auto* innerLowpass = make<LowpassSimpleEffect>("LowpassSimpleEffect");
            ASSERT_NE(innerLowpass, nullptr);
            inner->effectChain()->addEffect(innerLowpass);
            innerLowpass->setPropertyValue("cutoff", 3000.0f);
        });
        ASSERT_FALSE(HasFatalFailure());
    }

    // Every strip of the mixer with its volume, and every effect on a bus with the first float
    // property a snapshot of that mixer can hold and the runtime can follow.
    static std::vector<Target> targetsOf(Mixer* mixer, Snapshot* holder)
    {
        // With a null holder the question whether a snapshot can hold the property is skipped, and
        // being a float the runtime can follow is enough. The list depends on the mixer's content
        // alone, so callers must build the mixer first.
        std::vector<Target> targets;
        for (MixerStrip* strip : mixer->mixerStrips()) {
            targets.push_back({ strip, "volume", strip->propertyValue<float>("volume"), -80.0f });
            // A strip that is no bus, such as a VCA, has no effect chain and contributes its
            // volume only.
            auto* bus = qobject_cast<MixerBus*>(strip);
            if (!bus || !bus->effectChain())
                continue;
            for (MixerEffect* effect : bus->effectChain()->effects()) {
                auto* twin = qobject_cast<RuntimeEffect*>(effect->runtimeObject());
                if (!twin)
                    continue;
                // The break makes this at most one target per effect: the first name that passes
                // all the tests, in the order the descriptor set gives them. An effect with no
                // such property adds nothing.
                for (const QByteArray& name : effect->descriptorSet().descriptorNames()) {
                    auto* descriptor = qobject_cast<FloatPropertyDescriptor*>(effect->descriptor(name));
                    const QString text = QString::fromLatin1(name);
                    if (!descriptor || twin->propertyHandle(text).propertyIndex() < 0
                        || (holder && !holder->canHoldProperty(effect, text)))
                        continue;
                    const float stored = effect->propertyValue<float>(name);
                    // The minimum, unless the property already stands there, then the maximum. In
                    // a range of 0 to 1, a stored 0.5 gives a held 0, and a stored 0 gives a held
                    // 1.
                    const float held = float(descriptor->minimum()) != stored ? float(descriptor->minimum())
                                                                               : float(descriptor->maximum());
                    targets.push_back({ effect, name, stored, held });
                    break;
                }
            }
        }
        return targets;
    }

    // Whether the runtime side of the object can have a live value at all: a bus or an effect.
    static bool hasPlaybackInstance(AutomatableObject* object)
    {
        // qobject_cast passes null through, so an object without a runtime twin ends up as false
        // here instead of failing.
        auto* twin = qobject_cast<RuntimeAutomatableObject*>(object->runtimeObject());
        return qobject_cast<RuntimeBus*>(twin) || qobject_cast<RuntimeEffect*>(twin);
    }

    static QString describe(const Target& target)
    {
        // Gives text like "MixerGroup SFX.volume" for the failure trace. The arg call with several
        // strings fills all places in one pass, so a percent sign in a name is not taken for a
        // place.
        return QStringLiteral("%1 %2.%3")
            .arg(QString::fromLatin1(target.object->metaObject()->className()), target.object->uiName(),
                QString::fromLatin1(target.property));
    }

    // Updates the runtime and runs the event loop (the accessors' poller) until the condition holds.
    bool liveWithin(const std::function<bool()>& done, int milliseconds = 20000)
    {
        // The condition is tested before the first update, so one that already holds returns at
        // once. It is evaluated again for the result, also after a timeout, so it must be cheap
        // and free of side effects.
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < milliseconds) {
            sound->runtime()->update();
            QTest::qWait(5);
        }
        return done();
    }

    static bool near(const QVariant& value, float expected)
    {
        // The tolerance is a thousandth of the expected value but never below 0.001: 4 for a
        // cutoff of 4000, 0.08 for -80 and 0.001 for 0. An invalid value, meaning nothing live, is
        // never near.
        return value.isValid() && std::fabs(value.toDouble() - double(expected)) <= 1e-3 * std::max(1.0f, std::fabs(expected));
    }

    AudioFile* file = nullptr;
    MixerGroup* sfx = nullptr;
};

TEST_F(RuntimeLiveValueTest, AnAppliedSnapshotMovesTheLiveValueOfEveryBusAndEffectItHolds)
{
    // Each project-mixer target is held by a snapshot of its own, played while the event plays.
    Snapshot* probe = nullptr;
    // This snapshot is never played. It is set up on the project mixer only so that targetsOf can
    // ask it which effect properties a snapshot can hold.
    edit([&] {
        probe = make<Snapshot>("Snapshot");
        ASSERT_NE(probe, nullptr);
        probe->initializeNewSnapshot(mixer);
    });
    ASSERT_NE(probe, nullptr);
    const std::vector<Target> targets = targetsOf(mixer, probe);
    int live = 0;
    for (const Target& target : targets) {
        SCOPED_TRACE(describe(target).toStdString());
        Snapshot* snapshot = nullptr;
        edit([&] {
            snapshot = make<Snapshot>("Snapshot");
            ASSERT_NE(snapshot, nullptr);
            snapshot->initializeNewSnapshot(mixer);
            // The checks below wait for the held value itself, not for a blend of it with the
            // stored one.
            snapshot->setBehavior(Snapshot::Override);
            SnapshotProperty* held = snapshot->addSnapshotProperty(target.object, QString::fromLatin1(target.property));
            ASSERT_NE(held, nullptr);
            held->setValue(target.held);
        });
        ASSERT_NE(snapshot, nullptr);
        // Made after the snapshot got its property and before anything plays: following is
        // expected as soon as a snapshot holds the property, whether or not it is running.
        std::unique_ptr<AutomatablePropertyAccessor> accessor(
            qobject_cast<AutomatablePropertyAccessor*>(target.object->createPropertyAccessor(target.property, nullptr)));
        ASSERT_NE(accessor, nullptr);
        ASSERT_TRUE(accessor->liveObserver().isFollowing()) << "a snapshot holds the property";
        RuntimeAutomatableObjectProperty* property = target.object->runtimeProperty(QString::fromLatin1(target.property));
        ASSERT_NE(property, nullptr);

        twin->acquireEventInstance();
        ASSERT_NE(twin->eventInstance(), nullptr);
        twin->play();
        RuntimeSnapshot* runtime = snapshot->runtimeSnapshot();
        ASSERT_NE(runtime, nullptr);
        ASSERT_TRUE(runtime->isValid());
        runtime->acquireEventInstance();
        runtime->play();
        if (hasPlaybackInstance(target.object)) {
            ++live;
            // The runtime's own value is awaited first and the accessor's after it, since the
            // accessor's poller needs the event loop to pick the change up. A failure here
            // therefore points at the runtime, one in the next check at the accessor.
            EXPECT_TRUE(liveWithin([&] { return near(property->currentValue(), target.held); }))
                << property->currentValue().toDouble();
            EXPECT_TRUE(liveWithin([&] { return near(accessor->value(), target.held); })) << accessor->value().toDouble();
            EXPECT_FALSE(accessor->liveObserver().isInSync()) << "a drag must not write the held value";
        } else {
            // A VCA has no instance of its own in the tool: nothing live to show.
            step(8);
            EXPECT_FALSE(property->currentValue().isValid());
        }

        // Without the snapshot the runtime's value and the control go back to the stored one.
        runtime->stopImmediate();
        runtime->releaseEventInstance();
        // The event has not been stopped yet, so the way back to the stored value is put down to
        // the end of the snapshot alone.
        if (hasPlaybackInstance(target.object)) {
            EXPECT_TRUE(liveWithin([&] { return near(property->currentValue(), target.stored); }))
                << property->currentValue().toDouble();
            // Both parts have to hold in the same pass: the stored number alone is not enough
            // while a drag would still be cut off from it.
            EXPECT_TRUE(liveWithin([&] { return near(accessor->value(), target.stored) && accessor->liveObserver().isInSync(); }))
                << accessor->value().toDouble();
        }
        twin->stopImmediate();
        twin->releaseEventInstance();
        step(8);
        // The accessor goes before the snapshot it follows is deleted. Deleting the snapshot then
        // leaves the next round with no held value but its own.
        accessor.reset();
        edit([&] { snapshot->deleteObject(); });
    }
    // A floor on the count, because the loop would also pass with an empty list or with targets
    // that all took the VCA branch.
    EXPECT_GE(live, 5) << "master, SFX, the return, the group's effect and fader at least";
}

// Told when a bus instance is freed.
struct FreedBus : Zevo::BusInstanceObserver
{
    void onDestroy(Zevo::BusInstance*) override { freed = true; }
    bool freed = false;
};

TEST_F(RuntimeLiveValueTest, ReadingLiveValuesHoldsOneReferenceOnTheBusUntilItsTwinEnds)
{
    enum class End
    {
        BusDeleted,
        // The model's bus stays in the project here and only its twin loses the runtime side, so
        // the bus has to be deleted separately at the end of the round.
        TwinHeldInvalid
    };
    const struct
    {
        // Each round reads the bus and its effect once, so 16 means 32 reads after the first. A
        // reference leaked per read would show up as a count that grows with this number.
        int reads;
        End end;
    } cases[] = { { 1, End::BusDeleted }, { 2, End::BusDeleted }, { 16, End::BusDeleted }, { 16, End::TwinHeldInvalid } };
    for (const auto& each : cases) {
        SCOPED_TRACE(std::to_string(each.reads) + (each.end == End::BusDeleted ? " reads, bus deleted" : " reads, twin held invalid"));
        MixerGroup* bus = nullptr;
        LowpassSimpleEffect* lowpass = nullptr;
        edit([&] {
            bus = mixer->createGroupBus(QStringLiteral("Probe"));
            ASSERT_NE(bus, nullptr);
            lowpass = make<LowpassSimpleEffect>("LowpassSimpleEffect");
            ASSERT_NE(lowpass, nullptr);
            bus->effectChain()->addEffect(lowpass);
        });
        ASSERT_FALSE(HasFatalFailure());
        auto* busTwin = qobject_cast<RuntimeBus*>(bus->runtimeObject());
        ASSERT_NE(busTwin, nullptr);
        ASSERT_TRUE(busTwin->isValid());
        RuntimeAutomatableObjectProperty* volume = bus->runtimeProperty(QStringLiteral("volume"));
        RuntimeAutomatableObjectProperty* cutoff = lowpass->runtimeProperty(QStringLiteral("cutoff"));
        ASSERT_NE(volume, nullptr);
        ASSERT_NE(cutoff, nullptr);

        // The first read makes the bus's instance; every later one, of the bus or of its effect, finds it.
        ASSERT_TRUE(volume->currentValue().isValid());
        Zevo::BusInstance* instance = busTwin->busInstance();
        ASSERT_NE(instance, nullptr);
        // Taken after the first read, as the baseline. The test compares against it and asks only
        // for at least 1, so it does not depend on how many references the engine itself keeps.
        const int references = instance->mRefCount;
        EXPECT_GE(references, 1);
        for (int i = 0; i < each.reads; i++) {
            EXPECT_TRUE(volume->currentValue().isValid());
            EXPECT_TRUE(cutoff->currentValue().isValid());
            // Reading the effect's cutoff must not replace the bus's instance either, so the
            // pointer is compared after both reads.
            EXPECT_EQ(busTwin->busInstance(), instance);
        }
        EXPECT_EQ(instance->mRefCount, references) << "reads take no reference of their own";

        // With the twin's runtime gone nothing holds the instance: it is freed.
        FreedBus observer;
        // Registered before the twin ends, or the freeing could pass unseen.
        ASSERT_EQ(Zevo::ObserverLists::registerObserver(instance->mObservers, &observer), ZEVO_OK);
        if (each.end == End::BusDeleted)
            edit([&] { bus->deleteObject(); });
        else
            busTwin->setHeldInvalid(true);
        // The reference count in the message is read only when the wait failed, that is, while the
        // instance has not been reported freed. After a success the pointer must not be touched.
        EXPECT_TRUE(updateWithin([&] { return observer.freed; }, 20000)) << instance->mRefCount;
        // The observer lives on this round's stack, so an instance that survived must not keep its
        // address. A freed instance has no list left to take it from.
        if (!observer.freed)
            Zevo::ObserverLists::unregisterObserver(instance->mObservers, &observer);
        if (each.end == End::TwinHeldInvalid)
            edit([&] { bus->deleteObject(); });
    }
}

TEST_F(RuntimeLiveValueTest, AnEventsOwnBusesAndEffectsAreLiveOnlyWhileTheEventPlays)
{
    // No snapshot takes part in this test, so there is no holder to ask and only the stored values
    // are used.
    const std::vector<Target> targets = targetsOf(event->mixer(), nullptr);
    ASSERT_GE(targets.size(), 3u) << "the event's master, its group and the group's effect";
    // The ASSERTs in here leave this helper, not the test. The trace names the target in whatever
    // the check reports.
    const auto each = [&](const std::function<void(const Target&, RuntimeAutomatableObjectProperty*)>& check) {
        for (const Target& target : targets) {
            SCOPED_TRACE(describe(target).toStdString());
            ASSERT_TRUE(hasPlaybackInstance(target.object));
            RuntimeAutomatableObjectProperty* property = target.object->runtimeProperty(QString::fromLatin1(target.property));
            ASSERT_NE(property, nullptr);
            check(target, property);
        }
    };
    step(8);
    // One plain read without waiting: absence has to be the state already reached, since a wait
    // would only hide a value that lingers.
    each([](const Target&, RuntimeAutomatableObjectProperty* property) {
        EXPECT_FALSE(property->currentValue().isValid()) << "the event is not playing in the tool";
    });

    twin->acquireEventInstance();
    ASSERT_NE(twin->eventInstance(), nullptr);
    twin->play();
    ASSERT_TRUE(updateWithin([this] { return state() == Zevo::PlaybackState_Playing; })) << state();
    each([&](const Target& target, RuntimeAutomatableObjectProperty* property) {
        // An event's own mixer has its live side only now, and it should show what the model
        // stores, such as 3000 for the inner group's cutoff.
        EXPECT_TRUE(liveWithin([&] { return near(property->currentValue(), target.stored); }))
            << property->currentValue().toDouble();
    });

    twin->stopImmediate();
    twin->releaseEventInstance();
    // These updates come between the release and the reads, which do not wait themselves: all live
    // values must be gone by then.
    step(8);
    each([](const Target&, RuntimeAutomatableObjectProperty* property) {
        EXPECT_FALSE(property->currentValue().isValid()) << "the audition has ended";
    });
}

} // namespace live_value_test
