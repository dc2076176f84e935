// Bus meter data: the records the metering pass writes, the level entering each effect of
// the chain with the fader's gain applied, loudness records handed to their meter, and the
// use count that keeps the meter data alive.
#include "ProjectModelTestSupport.h"

#include "Model/LoudnessMeter.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerBusMeterData.h"

#include <QPointer>
#include <QSignalSpy>

#include <algorithm>
#include <cmath>

namespace {

using Record = MixerBusMeterData::Record;

// A record whose channel c has peak `base` + c and RMS half of that.
Record levels(int channels, float base, int samples = 1024)
{
    Record record = MixerBusMeterData::zeroRecord();
    record.numsamples = samples;
    record.numchannels = short(channels);
    for (int c = 0; c < channels && c < 32; ++c) {
        record.peaklevel[c] = base + float(c);
        record.rmslevel[c] = (base + float(c)) / 2.0f;
    }
    return record;
}

void expectScaled(const Record& actual, const Record& source, float gain)
{
    EXPECT_EQ(actual.numsamples, source.numsamples);
    EXPECT_EQ(actual.numchannels, source.numchannels);
    for (int c = 0; c < 32; ++c) {
        const float expected = c < source.numchannels ? gain : 1.0f;
        const float peak = source.peaklevel[c] * expected;
        const float rms = source.rmslevel[c] * expected;
        EXPECT_NEAR(actual.peaklevel[c], peak, 1e-6f * std::max(1.0f, std::abs(peak))) << c;
        EXPECT_NEAR(actual.rmslevel[c], rms, 1e-6f * std::max(1.0f, std::abs(rms))) << c;
    }
}

void expectZero(const Record& record)
{
    expectScaled(record, MixerBusMeterData::zeroRecord(), 1.0f);
}

class MixerBusMeterDataTest : public ProjectMixerTest
{
protected:
    void SetUp() override
    {
        ProjectMixerTest::SetUp();
        bus = mixer->createGroupBus(QStringLiteral("Bus"));
        ASSERT_NE(bus, nullptr);
        chain = bus->effectChain();
        ASSERT_NE(chain, nullptr);
        fader = chain->fader();
        ASSERT_NE(fader, nullptr);
        meters = bus->createMeterData();
        ASSERT_NE(meters, nullptr);
    }

    MixerEffect* addEffect()
    {
        // Not a fader: the chain's fader is its first fader.
        auto* effect = make<MixerEffect>("ChannelMixEffect");
        edit([&] { chain->addEffect(effect); });
        return effect;
    }

    Record inputOf(const MixerEffect* effect) const
    {
        Record out = levels(3, 99.0f);
        meters->effectInputMeteringInfo(effect, out);
        return out;
    }

    Record outputOf(const MixerEffect* effect, bool outputSide = true) const
    {
        Record out = levels(3, 99.0f);
        meters->effectMeteringInfo(effect, outputSide, out);
        return out;
    }

    MixerGroup* bus = nullptr;
    MixerBusEffectChain* chain = nullptr;
    MixerEffect* fader = nullptr;
    MixerBusMeterData* meters = nullptr;
};

} // namespace

TEST_F(MixerBusMeterDataTest, FreshMeterDataReadsZeroEverywhere)
{
    MixerEffect* effect = addEffect();
    EXPECT_EQ(meters->bus(), bus);
    EXPECT_EQ(meters->parent(), bus);
    EXPECT_EQ(meters->elapsedMilliseconds(), 0);
    for (bool outputSide : { false, true }) {
        SCOPED_TRACE(outputSide);
        Record out = levels(2, 1.0f);
        meters->meteringInfo(outputSide, out);
        expectZero(out);
        expectZero(outputOf(fader, outputSide));
        expectZero(outputOf(effect, outputSide));
    }
    expectZero(inputOf(fader));
    expectZero(inputOf(effect));
}

TEST_F(MixerBusMeterDataTest, BusRecordsAreStoredPerSide)
{
    const Record input = levels(2, 0.25f);
    const Record output = levels(6, 0.5f, 512);
    meters->setMeteringInfo(input, output);
    Record out;
    meters->meteringInfo(false, out);
    expectScaled(out, input, 1.0f);
    meters->meteringInfo(true, out);
    expectScaled(out, output, 1.0f);
}

TEST_F(MixerBusMeterDataTest, TheEffectAfterTheFaderSeesTheFaderGain)
{
    // Fader first: what enters the effect after it is the bus input times the fader gain.
    MixerEffect* effect = addEffect();
    ASSERT_EQ(chain->effects(), (QList<MixerEffect*> { fader, effect }));
    const Record input = levels(2, 0.5f);
    meters->setMeteringInfo(input, levels(2, 0.1f));

    struct Case
    {
        float volume;
        float gain;
    };
    const Case cases[] = {
        { 0.0f, 1.0f },
        { -6.0f, 0.50118723f },
        { 6.0f, 1.9952623f },
        { -79.9f, std::pow(10.0f, -79.9f / 20.0f) },
        { -80.0f, 0.0f },
        { -100.0f, 0.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        edit([&] { bus->setVolume(c.volume); });
        expectScaled(inputOf(effect), input, c.gain);
    }
    // The fader itself is the first effect: it sees the bus input unscaled.
    expectScaled(inputOf(fader), input, 1.0f);
}

TEST_F(MixerBusMeterDataTest, EffectInputsFollowTheChainOrder)
{
    // A, fader, B, C: A sees the bus input, the fader A's output, B A's output through the
    // fader, C B's output.
    MixerEffect* a = addEffect();
    edit([&] { chain->insertEffect(0, a); });
    MixerEffect* b = addEffect();
    MixerEffect* c = addEffect();
    ASSERT_EQ(chain->effects(), (QList<MixerEffect*> { a, fader, b, c }));
    edit([&] { bus->setVolume(-6.0f); });
    const Record input = levels(2, 0.5f);
    meters->setMeteringInfo(input, MixerBusMeterData::zeroRecord());
    const Record outA = levels(2, 0.3f);
    const Record outB = levels(4, 0.7f);
    const Record outC = levels(1, 0.9f);
    meters->setEffectMeteringInfo(a->id(), outA);
    meters->setEffectMeteringInfo(b->id(), outB);
    meters->setEffectMeteringInfo(c->id(), outC);

    expectScaled(inputOf(a), input, 1.0f);
    expectScaled(inputOf(fader), outA, 1.0f);
    expectScaled(inputOf(b), outA, std::pow(10.0f, -6.0f / 20.0f));
    expectScaled(inputOf(c), outB, 1.0f);
    // Asking an effect for its input side gives the same derived record.
    expectScaled(outputOf(c, false), outB, 1.0f);
    expectScaled(outputOf(c), outC, 1.0f);

    // A newer record replaces the old one.
    const Record newerB = levels(2, 0.2f);
    meters->setEffectMeteringInfo(b->id(), newerB);
    expectScaled(inputOf(c), newerB, 1.0f);
}

TEST_F(MixerBusMeterDataTest, AnUnreportedEffectIsZeroEvenWhenItsNeighbourHasARecord)
{
    MixerEffect* first = addEffect();
    MixerEffect* second = addEffect();
    meters->setEffectMeteringInfo(first->id(), levels(2, 0.5f));
    expectZero(outputOf(second, false));
    expectZero(outputOf(second, true));
    // Its derived input is there all the same.
    expectScaled(inputOf(second), levels(2, 0.5f), 1.0f);
    expectZero(outputOf(nullptr));
}

TEST_F(MixerBusMeterDataTest, ScalingCoversAtMostThirtyTwoChannels)
{
    Record record = levels(32, 1.0f);
    record.numchannels = 40;
    MixerBusMeterData::scale(record, 0.5f);
    for (int c = 0; c < 32; ++c)
        EXPECT_FLOAT_EQ(record.peaklevel[c], (1.0f + float(c)) * 0.5f) << c;
    EXPECT_EQ(record.numchannels, 40);

    Record negative = levels(2, 1.0f);
    negative.numchannels = -3;
    MixerBusMeterData::scale(negative, 0.0f);
    EXPECT_FLOAT_EQ(negative.peaklevel[0], 1.0f);
}

TEST_F(MixerBusMeterDataTest, MarkUpdatedStoresTruncatedMillisecondsAndAnnouncesThePass)
{
    QSignalSpy passes(meters, &MixerBusMeterData::meterUpdated);
    const std::pair<float, int> cases[] = { { 0.0166f, 16 }, { 1.0f, 1000 }, { 0.0f, 0 }, { 0.0209f, 20 } };
    for (const auto& c : cases) {
        meters->markUpdated(c.first);
        EXPECT_EQ(meters->elapsedMilliseconds(), c.second) << c.first;
    }
    EXPECT_EQ(passes.count(), int(std::size(cases)));
}

TEST_F(MixerBusMeterDataTest, ALoudnessRecordReachesItsMeter)
{
    auto* meter = make<LoudnessMeter>("LoudnessMeter");
    ASSERT_NE(meter, nullptr);
    edit([&] { chain->addEffect(meter); });
    QSignalSpy levelsSpy(meter, &LoudnessMeter::levelsChanged);

    Zevo::ZEVO_DSP_LOUDNESS_INFO record {};
    record.momentary = -20.0f;
    record.shortTerm = -21.0f;
    record.integrated = -23.0f;
    record.range10thPercentile = -30.0f;
    record.range95thPercentile = -15.0f;
    record.histogram[0] = 1.0f;
    record.maxPeak = -1.5f;
    record.maxMomentary = -12.0f;

    // Ids of other objects, and unknown ids, are ignored.
    meters->setLoudnessInfo(fader->id(), record);
    meters->setLoudnessInfo(QUuid::createUuid(), record);
    EXPECT_EQ(levelsSpy.count(), 0);

    meters->setLoudnessInfo(meter->id(), record);
    ASSERT_EQ(levelsSpy.count(), 1);
    const QList<QVariant> args = levelsSpy.at(0);
    EXPECT_FLOAT_EQ(args.at(0).toFloat(), -20.0f);
    EXPECT_FLOAT_EQ(args.at(1).toFloat(), -21.0f);
    EXPECT_FLOAT_EQ(args.at(2).toFloat(), -23.0f);
    EXPECT_FLOAT_EQ(args.at(3).toFloat(), -30.0f);
    EXPECT_FLOAT_EQ(args.at(4).toFloat(), -15.0f);
    const auto histogram = args.at(5).value<QMap<float, float>>();
    ASSERT_EQ(histogram.size(), 66);
    EXPECT_FLOAT_EQ(histogram.firstKey(), -59.5f);
    EXPECT_FLOAT_EQ(histogram.first(), 1.0f);
    EXPECT_FLOAT_EQ(histogram.lastKey(), 5.5f);
    EXPECT_FLOAT_EQ(histogram.last(), 0.0f);
    EXPECT_FLOAT_EQ(args.at(6).toFloat(), -1.5f);
    EXPECT_FLOAT_EQ(args.at(7).toFloat(), -12.0f);
}

TEST_F(MixerBusMeterDataTest, TheBusKeepsItsMeterDataWhileAnyUserWatches)
{
    EXPECT_EQ(bus->meterData(), meters);
    EXPECT_EQ(bus->createMeterData(), meters) << "a second user shares the meter data";
    bus->destroyMeterData();
    EXPECT_EQ(bus->meterData(), meters);
    QPointer<MixerBusMeterData> watched(meters);
    bus->destroyMeterData();
    EXPECT_EQ(bus->meterData(), nullptr);
    EXPECT_TRUE(watched.isNull());
    // One release too many changes nothing; the next user gets fresh meter data.
    bus->destroyMeterData();
    MixerBusMeterData* fresh = bus->createMeterData();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->elapsedMilliseconds(), 0);
    Record out = levels(2, 1.0f);
    fresh->meteringInfo(true, out);
    expectZero(out);
}
