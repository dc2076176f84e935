// The sound system's instrumentation: progress of the sounds that unpaused instances play, from
// the runtime's event records, rebuilt by every record, and the intake that parses packets and
// hands each record to its consumers.
#include "../model/ProjectModelTestSupport.h"

#include "Model/MixerBusMeterData.h"
#include "Model/MixerGroup.h"
#include "Model/Runtime/RuntimeGuid.h"
#include "SoundSystemInstrumentation.h"
#include "SoundSystemMetering.h"

#include "zevo_memory.h"
#include "zevo_monitoring_module.h"
#include "zevo_monitoring_records.h"
#include "zevo_profile.h"

#include <QPointer>
#include <QSignalSpy>


namespace {

// One instrument entry of a record. Progress is position divided by length, as in 100 / 400 =
// 0.25, so the two must share a unit.
struct Play
{
    ManagedObject* sound; // null: an id no sound has
    uint32_t position;
    uint32_t length;
};

// One instance with the plays as its instrument entries.
void addInstance(Zevo::EventMonitoringData& data, bool paused, const QList<Play>& plays)
{
    Zevo::EventInstanceData instance;
    // Handles start at 1 and are unique within one record, because the instance is added only
    // after its handle is taken from the count.
    instance.handle = uint32_t(data.eventInstances.count() + 1);
    instance.flags = paused ? 0x4u : 0u;
    if (!plays.isEmpty()) {
        instance.flags |= Zevo::EventInstanceMonitoring_HasInstruments;
        // The instances of a record share one instrument list, each owning a contiguous run of it.
        // The start must be read before the loop appends: after a first instance with three plays,
        // the next one gets firstInstrument 3.
        instance.firstInstrument = data.instruments.count();
        instance.instrumentCount = plays.size();
    }
    for (const Play& play : plays) {
        Zevo::InstrumentData entry;
        entry.instrumentId = QUuid_toZevoGuid(play.sound ? play.sound->id() : QUuid::createUuid());
        entry.firstValue = play.position;
        entry.secondValue = play.length;
        // A failed ASSERT leaves just this helper, which is why it returns void. The calling test
        // is marked as failed but runs on.
        ASSERT_EQ(data.instruments.add(entry), ZEVO_OK);
    }
    ASSERT_EQ(data.eventInstances.add(instance), ZEVO_OK);
}

// Sound ids announced by the spy, in order.
QList<ManagedObject*> announced(QSignalSpy& spy)
{
    QList<ManagedObject*> sounds;
    for (const QList<QVariant>& args : spy)
        sounds.append(args.at(0).value<ManagedObject*>());
    // Clearing makes the next call return only the signals emitted after this one.
    spy.clear();
    return sounds;
}

// Feeds hand-built records straight to the instrumentation. The sound system gets the project's
// data set but is not started here, so no records of a running engine mix with those of the test.
class SoundSystemInstrumentationTest : public ProjectMixerTest
{
protected:
    void SetUp() override
    {
        ProjectMixerTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it is checked
        // here before project is used.
        ASSERT_FALSE(HasFatalFailure());
        owner = new SoundSystem(project->dataSet);
        instrumentation = owner->instrumentation();
        ASSERT_NE(instrumentation, nullptr);
        first = make<ManagedObject>("SingleSound");
        second = make<ManagedObject>("SingleSound");
        ASSERT_TRUE(first && second);
    }

    SoundSystem* owner = nullptr;
    SoundSystemInstrumentation* instrumentation = nullptr;
    ManagedObject* first = nullptr;
    ManagedObject* second = nullptr;
};

} // namespace

TEST_F(SoundSystemInstrumentationTest, UnpausedPlaysGiveProgressAndEveryRecordStartsAfresh)
{
    QSignalSpy changed(instrumentation, &SoundSystemInstrumentation::instrumentMonitoringChanged);
    Zevo::EventMonitoringData playing;
    // The first sound has plays in two unpaused instances, 100 / 400 and 300 / 400, which become
    // one list in record order. The entry with the unknown id is dropped. The paused instance's 1
    // / 2 must not show up as a 0.5 in the second sound's list.
    addInstance(playing, false, { { first, 100, 400 }, { nullptr, 5, 10 }, { second, 7, 0 } });
    addInstance(playing, false, { { first, 300, 400 } });
    addInstance(playing, true, { { second, 1, 2 } });
    ASSERT_EQ(instrumentation->processEventData(playing), ZEVO_OK);
    EXPECT_EQ(instrumentation->instrumentMonitoring(first), (QList<double> { 0.25, 0.75 }));
    EXPECT_EQ(instrumentation->instrumentMonitoring(second), (QList<double> { 7.0 })) << "length 0 counts as 1";
    // There is one signal per sound, not per play: the first sound has two plays and is announced
    // once.
    EXPECT_EQ(announced(changed), (QList<ManagedObject*> { first, second }));

    // The first sound's instance is paused now: it is announced with an empty list.
    Zevo::EventMonitoringData paused;
    addInstance(paused, true, { { first, 200, 400 } });
    addInstance(paused, false, { { second, 3, 4 } });
    ASSERT_EQ(instrumentation->processEventData(paused), ZEVO_OK);
    EXPECT_TRUE(instrumentation->instrumentMonitoring(first).isEmpty());
    EXPECT_EQ(instrumentation->instrumentMonitoring(second), (QList<double> { 0.75 }));
    // The emptied sound and the refilled one may be announced in either order, so the size and the
    // members are checked instead of the sequence.
    const QList<ManagedObject*> sounds = announced(changed);
    EXPECT_EQ(sounds.size(), 2);
    EXPECT_TRUE(sounds.contains(first) && sounds.contains(second));

    // An empty record announces the sounds that still had progress. That is the second one alone,
    // as the first was emptied by the record before. Another empty record then has nothing left to
    // clear and stays silent.
    ASSERT_EQ(instrumentation->processEventData(Zevo::EventMonitoringData()), ZEVO_OK);
    EXPECT_EQ(announced(changed), (QList<ManagedObject*> { second }));
    ASSERT_EQ(instrumentation->processEventData(Zevo::EventMonitoringData()), ZEVO_OK);
    EXPECT_TRUE(announced(changed).isEmpty());
}

TEST_F(SoundSystemInstrumentationTest, ASoundDeletedBetweenRecordsIsNotAnnounced)
{
    // This smart pointer must stay the sole owner, since the test needs its reset to destroy the
    // sound.
    ManagedObjectPtr doomed(project->entity(QStringLiteral("SingleSound"))->createInstance(QUuid::createUuid()));
    ASSERT_NE(doomed.data(), nullptr);
    // A QPointer turns null when its object is destroyed, which a raw pointer would not show.
    QPointer<ManagedObject> watch(doomed.data());
    Zevo::EventMonitoringData data;
    addInstance(data, false, { { doomed.data(), 1, 2 }, { first, 1, 4 } });
    ASSERT_EQ(instrumentation->processEventData(data), ZEVO_OK);
    ASSERT_EQ(instrumentation->instrumentMonitoring(doomed.data()), (QList<double> { 0.5 }));
    doomed = ManagedObjectPtr();
    ASSERT_TRUE(watch.isNull()) << "the last reference deletes the sound";
    // Created after the first record, so it holds just the signals of the empty one. Both sounds
    // had progress then, 0.5 and 0.25, and the deleted one must be skipped without being touched.
    QSignalSpy changed(instrumentation, &SoundSystemInstrumentation::instrumentMonitoringChanged);
    ASSERT_EQ(instrumentation->processEventData(Zevo::EventMonitoringData()), ZEVO_OK);
    EXPECT_EQ(announced(changed), (QList<ManagedObject*> { first }));
}

namespace {

// A packet as the monitoring module hands it over, freed with the test.
struct Packet
{
    // The header is released with the engine's own allocator, the counterpart to createPacket. It
    // is still null if the test returned before the packet was made.
    ~Packet()
    {
        if (header)
            ZEVO_Memory_Free(header);
    }
    Zevo::ProfilePacketHeader* header = nullptr;
};

} // namespace

TEST_F(SoundSystemInstrumentationTest, TheIntakeParsesEachRecordForItsConsumersAndDropsWhatDoesNotParse)
{
    MixerGroup* bus = mixer->createGroupBus(QStringLiteral("Bus"));
    ASSERT_NE(bus, nullptr);
    // The meter data has to exist before the mixer record arrives, since the record's levels are
    // handed to it.
    MixerBusMeterData* meters = bus->createMeterData();
    QSignalSpy metered(meters, &MixerBusMeterData::meterUpdated);
    QSignalSpy changed(instrumentation, &SoundSystemInstrumentation::instrumentMonitoringChanged);

    Zevo::EventMonitoringData events;
    addInstance(events, false, { { first, 1, 2 } });
    Zevo::MixerMonitoringData mixerData;
    Zevo::BusData entry;
    entry.busId = QUuid_toZevoGuid(bus->id());
    entry.outputLevels.numchannels = 1;
    entry.outputLevels.peaklevel[0] = 0.5f;
    ASSERT_EQ(mixerData.buses.add(entry), ZEVO_OK);
    // Declared ahead of the assertions, so an early return still frees the packets made by then.
    Packet eventPacket, mixerPacket, systemPacket;
    ASSERT_EQ(Zevo::Monitoring::createPacket(events, Zevo::Monitoring::EventInstances, &eventPacket.header), ZEVO_OK);
    ASSERT_EQ(Zevo::Monitoring::createPacket(mixerData, Zevo::Monitoring::Buses, &mixerPacket.header), ZEVO_OK);
    ASSERT_EQ(Zevo::Monitoring::createPacket(Zevo::SystemMonitoringData(), Zevo::Monitoring::SystemStatistics,
                                             &systemPacket.header),
              ZEVO_OK);

    // A system statistics record is accepted without waking the instrumentation: the count is
    // still 1 after the event packet that follows. The last argument carries the sound system into
    // the static callback.
    EXPECT_EQ(SoundSystem::monitoringCallback(systemPacket.header, true, owner), ZEVO_OK);
    EXPECT_EQ(SoundSystem::monitoringCallback(eventPacket.header, true, owner), ZEVO_OK);
    EXPECT_EQ(instrumentation->instrumentMonitoring(first), (QList<double> { 0.5 }));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(SoundSystem::monitoringCallback(mixerPacket.header, true, owner), ZEVO_OK);
    ASSERT_EQ(metered.count(), 1);
    Zevo::DspMeteringInfo out;
    meters->meteringInfo(true, out);
    EXPECT_NEAR(out.peaklevel[0], 0.5f, 1e-3f) << "levels travel as 16 bits";

    // A record cut short parses to nothing and reaches no consumer; the callback still answers 0.
    for (Zevo::ProfilePacketHeader* header : { eventPacket.header, mixerPacket.header }) {
        // Just the stated size shrinks, to the header and 3 bytes. The allocation is untouched, so
        // the packet can still be freed as usual.
        header->size = uint32_t(sizeof(Zevo::ProfilePacketHeader) + 3);
        EXPECT_EQ(SoundSystem::monitoringCallback(header, true, owner), ZEVO_OK);
    }
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(metered.count(), 1);
    // The old progress stands. Had the cut record been taken for an empty one, this list would
    // have been cleared and the sound announced again.
    EXPECT_EQ(instrumentation->instrumentMonitoring(first), (QList<double> { 0.5 }));
}
