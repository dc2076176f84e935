// The sound system's metering: which records drive the meters (the own runtime's while not
// linked, the game's while linked), the store's clearing and ageing by at most one second per
// record, expiry after 60 s, and the hand-over of bus, effect and loudness levels to the meter
// data of the bus that owns them.
#include "../model/ProjectModelTestSupport.h"

#include "Model/LoudnessMeter.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerBusMeterData.h"
#include "Model/MixerEffect.h"
#include "Model/MixerGroup.h"
#include "Model/Runtime/RuntimeGuid.h"
#include "SoundSystemMetering.h"

#include "zevo_monitoring_records.h"

#include <QSignalSpy>

namespace {

using Record = Zevo::DspMeteringInfo;

Record levels(int channels, float peak)
{
    Record record = MixerBusMeterData::zeroRecord();
    record.numsamples = 512;
    record.numchannels = short(channels);
    for (int c = 0; c < channels; ++c) {
        record.peaklevel[c] = peak;
        record.rmslevel[c] = peak / 2.0f;
    }
    return record;
}

void addBus(Zevo::MixerMonitoringData& data, const QUuid& id, float inputPeak, float outputPeak)
{
    Zevo::BusData entry;
    entry.busId = QUuid_toZevoGuid(id);
    entry.inputLevels = levels(2, inputPeak);
    entry.outputLevels = levels(2, outputPeak);
    ASSERT_EQ(data.buses.add(entry), ZEVO_OK);
}

void addEffect(Zevo::MixerMonitoringData& data, const QUuid& id, float peak)
{
    Zevo::EffectData entry;
    entry.effectId = QUuid_toZevoGuid(id);
    entry.levels = levels(2, peak);
    ASSERT_EQ(data.effects.add(entry), ZEVO_OK);
}

float peakOf(const MixerBusMeterData* meters, bool outputSide)
{
    Record record;
    meters->meteringInfo(outputSide, record);
    return record.numchannels > 0 ? record.peaklevel[0] : 0.0f;
}

class SoundSystemMeteringTest : public ProjectMixerTest
{
protected:
    void SetUp() override
    {
        ProjectMixerTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // Without a runtime: the records are handed in by the test.
        owner = new SoundSystem(project->dataSet);
        metering = owner->metering();
        ASSERT_NE(metering, nullptr);
        metering->setClock([this] { return now; });
        bus = mixer->createGroupBus(QStringLiteral("Bus"));
        ASSERT_NE(bus, nullptr);
        meters = bus->createMeterData();
        ASSERT_NE(meters, nullptr);
    }

    // One record at `seconds` after the previous one.
    void process(const Zevo::MixerMonitoringData& data, bool local, double seconds = 0.02)
    {
        now += qint64(seconds * 1000.0);
        EXPECT_EQ(metering->processMetering(data, local), ZEVO_OK);
    }

    SoundSystem* owner = nullptr;
    SoundSystemMetering* metering = nullptr;
    MixerGroup* bus = nullptr;
    MixerBusMeterData* meters = nullptr;
    qint64 now = 1000;
};

} // namespace

TEST_F(SoundSystemMeteringTest, TheOwnRecordsDriveTheMetersUnlessAGameIsLinked)
{
    Zevo::MixerMonitoringData own;
    addBus(own, bus->id(), 0.25f, 0.5f);
    Zevo::MixerMonitoringData game;
    addBus(game, bus->id(), 0.75f, 1.0f);
    QSignalSpy updated(meters, &MixerBusMeterData::meterUpdated);

    struct Step
    {
        bool linked;
        const Zevo::MixerMonitoringData* data;
        bool local;
        float expectedOutputPeak; // what the meter shows afterwards
        int passes;               // meter passes so far
    };
    const Step steps[] = {
        { false, &own, true, 0.5f, 1 },
        { false, &game, false, 0.5f, 1 }, // a game's record without a link is ignored
        { true, &own, true, 0.5f, 1 },    // linked: the own records are ignored
        { true, &game, false, 1.0f, 2 },
        { false, &game, false, 1.0f, 2 }, // the link dropped: the game's are ignored again
        { false, &own, true, 0.5f, 3 },
    };
    for (const Step& step : steps) {
        if (step.linked != owner->isConnected()) {
            if (step.linked)
                EXPECT_EQ(owner->connected(nullptr), ZEVO_OK);
            else
                EXPECT_EQ(owner->disconnected(nullptr), ZEVO_OK);
        }
        process(*step.data, step.local);
        EXPECT_FLOAT_EQ(peakOf(meters, true), step.expectedOutputPeak) << &step - steps;
        EXPECT_EQ(updated.count(), step.passes) << &step - steps;
    }
    EXPECT_FLOAT_EQ(peakOf(meters, false), 0.25f);
}

TEST_F(SoundSystemMeteringTest, AgeingStepsAtMostOneSecondAndSilentIdsExpireAfterSixtySeconds)
{
    Zevo::MixerMonitoringData both;
    addBus(both, bus->id(), 0.25f, 0.5f);
    const QUuid unknown = QUuid::createUuid();
    addBus(both, unknown, 0.1f, 0.1f);
    process(both, true, 0.04);
    EXPECT_EQ(meters->elapsedMilliseconds(), 40);
    ASSERT_EQ(metering->records().size(), 2) << "an id no object has is kept too";
    EXPECT_DOUBLE_EQ(metering->records().value(unknown).idleSeconds, 0.04);

    // After a pause of several seconds the step is one second.
    process(both, true, 7.5);
    EXPECT_EQ(meters->elapsedMilliseconds(), 1000);
    EXPECT_DOUBLE_EQ(metering->records().value(bus->id()).idleSeconds, 1.0);

    // A record that no longer names the bus: it reads silent at once and ages.
    Zevo::MixerMonitoringData other;
    addBus(other, unknown, 0.1f, 0.1f);
    process(other, true, 0.5);
    EXPECT_EQ(peakOf(meters, true), 0.0f);
    EXPECT_EQ(peakOf(meters, false), 0.0f);
    EXPECT_DOUBLE_EQ(metering->records().value(bus->id()).idleSeconds, 1.5);

    QSignalSpy updated(meters, &MixerBusMeterData::meterUpdated);
    int records = 0;
    while (metering->records().contains(bus->id()) && records < 100) {
        process(other, true, 1.0);
        ++records;
    }
    // 1.5 s + 58 × 1 s reaches 59.5 s; the record that makes it 60.5 s removes it.
    EXPECT_EQ(records, 59);
    EXPECT_EQ(updated.count(), records) << "the meter hears of every pass until the id expires";
    EXPECT_TRUE(metering->records().contains(unknown));
    process(other, true, 1.0);
    EXPECT_EQ(updated.count(), records) << "an expired id reaches its meter no more";
}

TEST_F(SoundSystemMeteringTest, EffectAndLoudnessLevelsReachTheMeterDataOfTheirBus)
{
    auto* effect = make<MixerEffect>("ChannelMixEffect");
    auto* loudness = make<LoudnessMeter>("LoudnessMeter");
    ASSERT_TRUE(effect && loudness);
    edit([&] {
        bus->effectChain()->addEffect(effect);
        bus->effectChain()->addEffect(loudness);
    });
    MixerGroup* unwatched = mixer->createGroupBus(QStringLiteral("Unwatched"));
    ASSERT_NE(unwatched, nullptr);
    EXPECT_EQ(metering->meterDataForId(bus->id()), meters);
    EXPECT_EQ(metering->meterDataForId(effect->id()), meters) << "an effect's bus";
    EXPECT_EQ(metering->meterDataForId(unwatched->id()), nullptr) << "nobody watches it";
    EXPECT_EQ(metering->meterDataForId(QUuid::createUuid()), nullptr);

    Zevo::MixerMonitoringData data;
    addEffect(data, effect->id(), 0.625f);
    addBus(data, unwatched->id(), 0.5f, 0.5f);
    Zevo::LoudnessData entry;
    entry.effectId = QUuid_toZevoGuid(loudness->id());
    entry.loudness.momentary = -18.0f;
    entry.loudness.integrated = -23.0f;
    ASSERT_EQ(data.loudnessMeters.add(entry), ZEVO_OK);
    QSignalSpy levels(loudness, &LoudnessMeter::levelsChanged);
    QSignalSpy updated(meters, &MixerBusMeterData::meterUpdated);

    process(data, true);
    Record out;
    meters->effectMeteringInfo(effect, true, out);
    EXPECT_EQ(out.numchannels, 2);
    EXPECT_FLOAT_EQ(out.peaklevel[1], 0.625f);
    ASSERT_EQ(levels.count(), 1);
    EXPECT_FLOAT_EQ(levels.at(0).at(0).toFloat(), -18.0f);
    EXPECT_FLOAT_EQ(levels.at(0).at(2).toFloat(), -23.0f);
    EXPECT_EQ(updated.count(), 1) << "once per record, however many of its ids it holds";
    EXPECT_EQ(metering->records().value(effect->id()).kind, int(SoundSystemMetering::EffectKind));
    EXPECT_EQ(metering->records().value(loudness->id()).kind, int(SoundSystemMetering::LoudnessKind));
}
