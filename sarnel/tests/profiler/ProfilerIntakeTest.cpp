// The profiler's intake: monitoring records of the recorded origin become a session's series,
// lifespans, captures and command files on a clock that continues the session's timeline.
#include "ProfilerRecords.h"

#include "../app/ProjectTestSupport.h"

#include "Profiler/ProfilerAudioCapture.h"
#include "Profiler/ProfilerSessionData.h"
#include "Profiler/ProfilerSessionFile.h"
#include "SoundSystem.h"
#include "SoundSystemProfiler.h"

#include "zevo_monitoring_module.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace ProfilerRecords;

namespace {

const QUuid kEvent = QUuid::fromString(QStringLiteral("{11111111-0000-0000-0000-000000000001}"));
const QUuid kParent = QUuid::fromString(QStringLiteral("{11111111-0000-0000-0000-000000000002}"));
const QUuid kParameter = QUuid::fromString(QStringLiteral("{22222222-0000-0000-0000-000000000001}"));
const QUuid kBusA = QUuid::fromString(QStringLiteral("{33333333-0000-0000-0000-000000000001}"));
const QUuid kBusB = QUuid::fromString(QStringLiteral("{33333333-0000-0000-0000-000000000002}"));

// Feeds hand-built records to the profiler's processPacket and reads the result from the session
// data. The helpers also assert that each packet is answered with ZEVO_OK, even one that the
// intake ignores. A failed assertion in a helper leaves that helper but not the test that called
// it.
class ProfilerIntakeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // As in the tool, the model's classes are registered before anything builds the model:
        // a model built first would keep plain objects for later tests of this process.
        loadProjectModel();
        // A sound system without a runtime: the test hands in the records.
        sound = new SoundSystem(&owner);
        profiler = sound->profiler();
        ASSERT_NE(profiler, nullptr);
        data.setFileResolver([this](const QString& name) { return folder.filePath(name); });
    }

    void TearDown() override
    {
        // The session data is the last member and so the first to be destroyed, before the owner.
        // A recording that a test leaves running must therefore end here, while the data it writes
        // to still exists.
        if (profiler->isRecording())
            profiler->stopRecording();
    }

    void frame(uint64_t clock, float dsp = 10.0f, uint64_t sampleBytes = 0, bool local = true)
    {
        Zevo::SystemMonitoringData record;
        record.time = clock;
        record.cpuUsage[0] = dsp;
        record.cpuUsage[3] = 2.0f;
        record.cpuUsage[4] = 1.0f;
        record.memoryInUse = 4096;
        // The length that bus processing times are measured against: with 10000 here, a bus time
        // of 5000 shows as 50 percent.
        record.mixerBufferMicroseconds = 10000;
        // Slot 1 is the one that feeds the fileSample series.
        record.fileUsage[1] = sampleBytes;
        ASSERT_EQ(profiler->processPacket(Zevo::Monitoring::SystemStatistics, &record, local), ZEVO_OK);
    }

    // Sends a record with the single event kEvent and the given instances. An empty list still
    // names the event but with no instance, which is how the tests let an instance end.
    void events(uint64_t clock, const QVector<Instance>& instances, bool local = true)
    {
        Zevo::EventMonitoringData record;
        record.time = clock;
        addEvent(record, kEvent, instances.size(), instances, { kParameter });
        ASSERT_EQ(profiler->processPacket(Zevo::Monitoring::EventInstances, &record, local), ZEVO_OK);
    }

    // The call passes no length, so the intake has to take the size from the packet itself, whose
    // first four bytes hold it.
    void sound16(const QByteArray& packet)
    {
        ASSERT_EQ(profiler->processPacket(Zevo::Monitoring::OutputCapture, packet.constData(), true), ZEVO_OK);
    }

    QTemporaryDir folder;
    QObject owner;
    SoundSystem* sound = nullptr;
    SoundSystemProfiler* profiler = nullptr;
    ProfilerSessionData data;
};

// An instance with one parameter value, so the record it goes into should list one parameter id
// for it. Two of its three voices are real, which keeps the two voice counts apart in the expected
// values.
Instance playing(int key, float parameter = 0.5f)
{
    Instance instance;
    instance.key = key;
    instance.parameters = { parameter };
    instance.realVoices = 2;
    instance.voices = 3;
    return instance;
}

TEST_F(ProfilerIntakeTest, ARecordingStartsAtZeroAndTheNextJustAfterTheEnd)
{
    profiler->startRecording(&data);
    events(96000, { playing(1) });
    // The first record's clock becomes time zero whatever its value, so 48000 ticks later is 1.0
    // s.
    events(96000 + 48000, { playing(1) });
    profiler->stopRecording();
    EXPECT_DOUBLE_EQ(data.events()[kEvent].instances[0].startTime, 0.0);
    EXPECT_DOUBLE_EQ(data.endTime(), 1.0);

    // The runtime's clock may be anywhere: the second recording continues one sample later.
    profiler->startRecording(&data);
    events(5000000, { playing(7) });
    profiler->stopRecording();
    ASSERT_EQ(data.events()[kEvent].instances.size(), 2);
    EXPECT_DOUBLE_EQ(data.events()[kEvent].instances[1].startTime, 1.0 + 1.0 / 48000.0);
}

TEST_F(ProfilerIntakeTest, AConstantValueIsOneSample)
{
    profiler->startRecording(&data);
    // One hundred rounds, 960 ticks or 20 ms apart, with the same values each time.
    for (uint64_t clock = 1000; clock < 1000 + 100 * 960; clock += 960) {
        frame(clock);
        events(clock, { playing(1) });
    }
    EXPECT_EQ(data.global().cpuDsp.count(), 1);
    EXPECT_EQ(data.global().memory.count(), 1);
    // The total is the sum of the three loads set in the record: 10 + 2 + 1.
    EXPECT_FLOAT_EQ(data.global().cpuTotal.last().value, 13.0f);
    EXPECT_EQ(data.global().instances.count(), 1);
    EXPECT_EQ(data.global().listener.count(), 1);
    const ProfilerInstanceData& instance = data.events()[kEvent].instances[0];
    EXPECT_EQ(instance.playing.count(), 1);
    EXPECT_EQ(instance.parameterValues[kParameter].count(), 1);
    EXPECT_FLOAT_EQ(instance.parameterValues[kParameter].last().value, 0.5f);
    EXPECT_EQ(data.events()[kEvent].voicesSelf.count(), 1);
}

// Each packet's parameter value and flags against the samples the step functions keep: a sample
// wherever the value differs from the last one; 0 and -0 are equal, a NaN differs even from a NaN.
TEST_F(ProfilerIntakeTest, SeriesKeepEveryChangeOfValueAndFlags)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each bit drives its own series: paused turns playing to 0, delayed turns
    // waitingForSampleData to 1, isVirtual turns real to 0 and restarted sets the series of that
    // name.
    const uint32_t active = 0x1, paused = 0x4, delayed = 0x8, isVirtual = 0x40, restarted = 0x400;
    struct Step
    {
        float parameter;
        uint32_t flags;
    };
    const QVector<Step> steps = {
        { 0.5f, active },          // 0: first values
        { 0.5f, active },          // 1: nothing new
        { 0.0f, active | paused }, // 2: parameter 0, not playing
        { -0.0f, active | paused },
        { -0.0f, active },         // 4: playing again
        { 0.0f, active },
        { nan, active | delayed }, // 6: NaN, waiting
        { nan, active | delayed }, // 7: NaN again
        { 1.0f, active | isVirtual },
        { 1.0f, active | isVirtual | restarted },
        { 1.0f, active | isVirtual | restarted },
        { 1.0f, active },
    };
    profiler->startRecording(&data);
    for (int n = 0; n < steps.size(); ++n) {
        Instance instance = playing(1, steps[n].parameter);
        instance.flags = steps[n].flags;
        // Step n is sent n seconds into the recording, so the times expected below can be read as
        // step numbers.
        events(uint64_t(n) * 48000, { instance });
    }
    const ProfilerInstanceData& recorded = data.events()[kEvent].instances[0];
    const auto timesOf = [](const ProfilerSeries& series) {
        QVector<double> times;
        for (const ProfilerSample& sample : series.samples())
            times << sample.time;
        return times;
    };
    // 0.5 opens the series and 0.0 follows at step 2. Steps 3 to 5 switch between 0 and -0 and add
    // nothing. Both NaN steps, 6 and 7, add a sample, and 1.0 comes at step 8.
    EXPECT_EQ(timesOf(recorded.parameterValues[kParameter]), QVector<double>({ 0, 2, 6, 7, 8 }));
    // Only the pause moves this series: off at 2 and on again at 4. Waiting at 6 and turning
    // virtual at 8 leave it alone.
    EXPECT_EQ(timesOf(recorded.playing), QVector<double>({ 0, 2, 4 }));
    EXPECT_EQ(timesOf(recorded.waitingForSampleData), QVector<double>({ 0, 6, 8 }));
    // Real until step 8 sets the virtual bit, and real again at 11 when the bit is gone. The
    // restart at 9 does not touch it.
    EXPECT_EQ(timesOf(recorded.real), QVector<double>({ 0, 8, 11 }));
    EXPECT_EQ(timesOf(recorded.restarted), QVector<double>({ 0, 9, 11 }));
    // Sample 3 is the one at time 7, the second NaN in a row.
    EXPECT_TRUE(std::isnan(recorded.parameterValues[kParameter].samples()[3].value));
    EXPECT_FLOAT_EQ(recorded.parameterValues[kParameter].last().value, 1.0f);
}

TEST_F(ProfilerIntakeTest, AnEndedInstanceWhoseKeyComesBackIsANewInstance)
{
    profiler->startRecording(&data);
    events(48000, { playing(5) });
    // The event is listed without instances, and that absence is what ends key 5.
    events(2 * 48000, {});
    events(3 * 48000, { playing(5) });
    const ProfilerEventData& event = data.events()[kEvent];
    ASSERT_EQ(event.instances.size(), 2);
    const ProfilerInstanceData& first = event.instances[0];
    // The end time is the last record that still listed the instance, at 0 s. The drop of playing
    // to 0 is stamped with the record that missed it, at 1 s.
    EXPECT_DOUBLE_EQ(first.endTime, 0.0);
    ASSERT_EQ(first.playing.count(), 2);
    EXPECT_FLOAT_EQ(first.playing.samples()[1].value, 0.0f);
    EXPECT_DOUBLE_EQ(first.playing.samples()[1].time, 1.0);
    EXPECT_DOUBLE_EQ(event.instances[1].startTime, 2.0);
    // Counts follow: 1, 0, 1.
    ASSERT_EQ(data.global().instances.count(), 3);
    EXPECT_FLOAT_EQ(data.global().instances.samples()[1].value, 0.0f);
}

TEST_F(ProfilerIntakeTest, ACopyOfTheDataKeepsWhatItHeldWhileTheRecordingGoesOn)
{
    profiler->startRecording(&data);
    events(48000, { playing(1, 0.5f), playing(2, 0.25f) });
    {
        // A reader's copy of an event shares its tables with the session until one side writes.
        const ProfilerEventData held = data.events().value(kEvent);
        // The same instances, listed the other way round; then the second one ends.
        events(2 * 48000, { playing(2, 0.75f), playing(1, 0.5f) });
        // Key 2 is no longer listed and ends, which writes to its end time, its playing series and
        // the key index. The held copy must show none of this.
        events(3 * 48000, { playing(1, 0.5f) });
        ASSERT_EQ(held.instances.size(), 2);
        EXPECT_EQ(held.instances[1].parameterValues[kParameter].count(), 1);
        EXPECT_EQ(held.instances[1].playing.count(), 1);
        EXPECT_DOUBLE_EQ(held.instances[1].endTime, 0.0);
        EXPECT_DOUBLE_EQ(held.instances[0].endTime, 0.0);
        // The copy still maps both keys, although the session has by now removed key 2.
        EXPECT_EQ(held.instanceIndexByKey.size(), 2);
    }
    const ProfilerEventData now = data.events().value(kEvent);
    ASSERT_EQ(now.instances.size(), 2);
    // Index 1 is key 2, from the order of the first record. The second record listed the keys the
    // other way round, so a value of 0.75 found here shows that instances are matched by key and
    // not by position.
    const ProfilerSeries second = now.instances[1].parameterValues[kParameter];
    ASSERT_EQ(second.count(), 2);
    EXPECT_FLOAT_EQ(second.samples()[1].value, 0.75f);
    EXPECT_DOUBLE_EQ(second.samples()[1].time, 1.0);
    // Key 2 was last listed at 2 * 48000, one second after the first record, and was missed one
    // second later. Hence an end time of 1.0 and a playing sample of 0 at 2.0.
    EXPECT_DOUBLE_EQ(now.instances[1].endTime, 1.0);
    ASSERT_EQ(now.instances[1].playing.count(), 2);
    EXPECT_FLOAT_EQ(now.instances[1].playing.last().value, 0.0f);
    EXPECT_DOUBLE_EQ(now.instances[1].playing.last().time, 2.0);
    EXPECT_EQ(now.instances[0].parameterValues[kParameter].count(), 1);
    EXPECT_EQ(now.instances[0].playing.count(), 1);
    // A live instance's end time moves on with each record that lists it, even when no series gets
    // a new sample.
    EXPECT_DOUBLE_EQ(now.instances[0].endTime, 2.0);
    // The index holds live keys only. An ended key is taken out while its instance stays in the
    // list, so a key that comes back opens a new instance instead of extending the old one.
    EXPECT_EQ(now.instanceIndexByKey.keys(), QList<int>({ 1 }));

    // A copy of one instance shares its parameter table.
    const ProfilerInstanceData instance = data.events().value(kEvent).instances.value(0);
    // Writes to the parameter table that the copied instance shares, so the session has to part
    // from the copy before it adds the sample.
    events(4 * 48000, { playing(1, 0.9f) });
    EXPECT_EQ(instance.parameterValues[kParameter].count(), 1);
    const ProfilerSeries first = data.events().value(kEvent).instances.value(0).parameterValues.value(kParameter);
    ASSERT_EQ(first.count(), 2);
    EXPECT_FLOAT_EQ(first.last().value, 0.9f);
}

TEST_F(ProfilerIntakeTest, AParameterListedTwiceTakesBothValuesInListOrder)
{
    profiler->startRecording(&data);
    for (uint64_t n = 1; n <= 2; ++n) {
        Zevo::EventMonitoringData record;
        record.time = n * 48000;
        Instance instance = playing(1);
        instance.parameters = { 0.1f, 0.2f };
        // Both values go to one series under the same id. Each differs from the one before it, so
        // two identical records still give four samples: 0.1 and 0.2 at 0 s, then 0.1 and 0.2 at 1
        // s.
        addEvent(record, kEvent, 1, { instance }, { kParameter, kParameter });
        ASSERT_EQ(profiler->processPacket(Zevo::Monitoring::EventInstances, &record, true), ZEVO_OK);
    }
    const ProfilerSeries values = data.events()[kEvent].instances[0].parameterValues[kParameter];
    ASSERT_EQ(values.count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(values.samples()[i].value, i % 2 == 0 ? 0.1f : 0.2f) << i;
        // The integer division pairs the samples by record: 0 and 1 at 0 s, 2 and 3 at 1 s.
        EXPECT_DOUBLE_EQ(values.samples()[i].time, i / 2) << i;
    }
}

TEST_F(ProfilerIntakeTest, NestedInstancesCountForTheirParent)
{
    // A packet may list the child's event before its parent's: the parent is found either way.
    for (const bool childFirst : { false, true }) {
        SCOPED_TRACE(childFirst ? "child listed first" : "parent listed first");
        // A fresh session for each order, so that the first samples read below belong to this
        // pass. It ends with the loop body, which is why the recording is stopped before then.
        ProfilerSessionData session;
        profiler->startRecording(&session);
        Zevo::EventMonitoringData record;
        record.time = 48000;
        Instance other = playing(5);
        Instance parent = playing(1);
        // A parent's counts include the voices of its nested instances: of these 4 real and 6
        // total voices, 2 and 3 belong to the child.
        parent.realVoices = 4;
        parent.voices = 6;
        Instance child = playing(9);
        child.flags = 0x1 | 0x100 | 0x40; // nested and virtual
        // The parent is named by key and event together.
        child.parentKey = 1;
        child.parentEvent = kParent;
        if (childFirst)
            addEvent(record, kEvent, 1, { child }, { kParameter });
        // The other instance comes first, so the parent sits at index 1 and a parent index left at
        // 0 would be noticed.
        addEvent(record, kParent, 2, { other, parent }, { kParameter });
        if (!childFirst)
            addEvent(record, kEvent, 1, { child }, { kParameter });
        ASSERT_EQ(profiler->processPacket(Zevo::Monitoring::EventInstances, &record, true), ZEVO_OK);
        profiler->stopRecording();
        const ProfilerEventData& p = session.events()[kParent];
        // Three instances count for the parent event: its own two and the nested child. The child
        // is virtual, so the real total below stays at 2.
        EXPECT_FLOAT_EQ(p.instancesTotal.samples().first().value, 3.0f);
        EXPECT_FLOAT_EQ(p.realInstancesTotal.samples().first().value, 2.0f);
        // The child's voices are its own, not its parent's: 3 + 6 - 3 and 2 + 4 - 2.
        EXPECT_FLOAT_EQ(p.voicesSelf.samples().first().value, 6.0f);
        EXPECT_FLOAT_EQ(p.realVoicesSelf.samples().first().value, 4.0f);
        const ProfilerInstanceData& c = session.events()[kEvent].instances[0];
        EXPECT_EQ(c.parentEventId, kParent);
        EXPECT_EQ(c.parentIndex, 1);
        EXPECT_FLOAT_EQ(c.real.samples().first().value, 0.0f);
        // Every voice counted once: 6 + 3.
        EXPECT_FLOAT_EQ(session.global().voices.samples().first().value, 9.0f);
        EXPECT_FLOAT_EQ(session.global().realInstances.samples().first().value, 2.0f);
    }
}

TEST_F(ProfilerIntakeTest, FileReadsBecomeARatePerQuarterSecond)
{
    profiler->startRecording(&data);
    frame(48000, 10.0f, 40000);
    // This record comes 0.1 s later, inside the same quarter second, so its zero bytes do not
    // close the interval or add a sample.
    frame(48000 + 4800, 10.0f, 0);
    const ProfilerSeries& sample = data.global().fileSample;
    ASSERT_EQ(sample.count(), 1);
    // 40000 bytes in a quarter of a second are 160000 bytes per second.
    EXPECT_FLOAT_EQ(sample.last().value, 160000.0f);
    EXPECT_FLOAT_EQ(data.global().fileTotal.last().value, 160000.0f);
}

TEST_F(ProfilerIntakeTest, AVanishedBusDropsToSilence)
{
    profiler->startRecording(&data);
    // The statistics record goes first because it carries the mixer buffer length, without which
    // the bus times could not become percentages.
    frame(48000);
    Zevo::MixerMonitoringData metering;
    metering.time = 48000;
    for (const QUuid& id : { kBusA, kBusB }) {
        Zevo::BusData bus;
        bus.busId = QUuid_toZevoGuid(id);
        bus.processingTime = 5000;
        bus.ownProcessingTime = 1000;
        bus.outputLevels.numchannels = 2;
        bus.outputLevels.peaklevel[0] = 0.5f;
        bus.outputLevels.peaklevel[1] = 1.0f;
        bus.outputLevels.rmslevel[0] = 0.3f;
        bus.outputLevels.rmslevel[1] = 0.4f;
        // Beyond the channel count: ignored.
        bus.outputLevels.peaklevel[2] = 8.0f;
        ASSERT_EQ(metering.buses.add(bus), ZEVO_OK);
    }
    ASSERT_EQ(profiler->processPacket(Zevo::Monitoring::Buses, &metering, true), ZEVO_OK);
    // 5000 of the buffer's 10000 microseconds make 50 percent, and the bus's own 1000 make 10.
    EXPECT_FLOAT_EQ(data.buses()[kBusB].cpuTotal.last().value, 50.0f);
    EXPECT_FLOAT_EQ(data.buses()[kBusB].cpuSelf.last().value, 10.0f);
    // The peak is that of the louder channel: 1.0 is 0 dB. Had the third channel's 8.0 been taken
    // in, it would read about 18 dB.
    EXPECT_NEAR(data.buses()[kBusB].peakLevel.last().value, 0.0f, 1e-5);
    // The channels' RMS values are joined as the root of their summed squares: sqrt(0.09 + 0.16) =
    // 0.5, about -6.02 dB.
    EXPECT_NEAR(data.buses()[kBusB].rmsLevel.last().value, 20.0 * std::log10(0.5), 1e-4);

    Zevo::MixerMonitoringData next;
    next.time = 48000 + 960;
    Zevo::BusData onlyA;
    onlyA.busId = QUuid_toZevoGuid(kBusA);
    onlyA.outputLevels.numchannels = 1;
    // Bus B is missing from this record, and the intake has to write its drop without being told
    // of it.
    ASSERT_EQ(next.buses.add(onlyA), ZEVO_OK);
    ASSERT_EQ(profiler->processPacket(Zevo::Monitoring::Buses, &next, true), ZEVO_OK);
    EXPECT_FLOAT_EQ(data.buses()[kBusB].cpuTotal.last().value, 0.0f);
    EXPECT_FLOAT_EQ(data.buses()[kBusB].peakLevel.last().value, -80.0f);
    EXPECT_FLOAT_EQ(data.buses()[kBusB].rmsLevel.last().value, -80.0f);
    // Bus A is still listed but has no level set, and it ends at the same floor of -80 dB as the
    // vanished bus.
    EXPECT_FLOAT_EQ(data.buses()[kBusA].peakLevel.last().value, -80.0f);
    // A bus that vanished stays among the recorded ones, so its earlier samples can still be
    // reached.
    EXPECT_EQ(data.recordedBusIds(), QList<QUuid>({ kBusA, kBusB }));
}

TEST_F(ProfilerIntakeTest, OnlyTheRecordedOriginIsTaken)
{
    profiler->startRecording(&data);
    // A packet of the other origin is answered with ZEVO_OK like any other, but leaves no event
    // behind.
    events(48000, { playing(1) }, false);
    EXPECT_TRUE(data.events().isEmpty());
    events(48000, { playing(1) }, true);
    EXPECT_EQ(data.events().size(), 1);
    profiler->stopRecording();
    // After the stop a packet of the right origin is accepted as well and changes nothing.
    events(96000, { playing(2) }, true);
    EXPECT_EQ(data.events()[kEvent].instances.size(), 1);
}

TEST_F(ProfilerIntakeTest, TwoHoursOfClockStopTheRecording)
{
    profiler->startRecording(&data);
    // The signal alone is not relied on to end the recording; this handler does it. Signal and
    // handler share a thread, so the call is direct and isRecording() is already false when the
    // frame() call that passed the limit returns.
    QObject::connect(profiler, &SoundSystemProfiler::recordingLimitReached, profiler, [this] { profiler->stopRecording(); });
    QSignalSpy limit(profiler, &SoundSystemProfiler::recordingLimitReached);
    frame(1000);
    // Exactly the limit is still within it. The signal comes one tick later.
    frame(1000 + SoundSystemProfiler::kRecordingLimit);
    EXPECT_EQ(limit.count(), 0);
    EXPECT_TRUE(profiler->isRecording());
    frame(1000 + SoundSystemProfiler::kRecordingLimit + 1);
    EXPECT_EQ(limit.count(), 1);
    EXPECT_FALSE(profiler->isRecording());
    // The limit's ticks at 48 kHz make 7200 s. The tolerance covers the one extra tick of about
    // 0.00002 s.
    EXPECT_NEAR(data.endTime(), 7200.0, 1e-3);
}

TEST_F(ProfilerIntakeTest, CapturesSplitAtFiveMinutesAndOnAChannelChange)
{
    profiler->startRecording(&data);
    const int frames = 48000;
    const QVector<qint16> stereo(frames * 2, 1000);
    uint64_t position = 0;
    // 300.01 s of stereo.
    for (int second = 0; second < 300; ++second, position += frames)
        sound16(soundPacket(2, position, frames, 2, 1.0f, 48000, stereo));
    // This packet begins at exactly 300 s and still goes into the first capture, which therefore
    // ends at 300.01 s.
    sound16(soundPacket(2, position, 480, 2, 1.0f, 48000, QVector<qint16>(480 * 2, 1000)));
    position += 480;
    ASSERT_EQ(data.audioCaptures().size(), 1);
    ProfilerAudioCapture* first = data.audioCaptures()[0];
    // Frames reach the file in steps of 100, so 400 of the last 480 are written now and 80 wait
    // for the finish. Waiting for all 480 would run into the timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->frameCount() >= 300 * frames + 400; }, 60000));
    sound16(soundPacket(2, position, 480, 2, 1.0f, 48000, QVector<qint16>(480 * 2, 1000)));
    position += 480;
    ASSERT_EQ(data.audioCaptures().size(), 2);
    // Opening the next capture has finished the one before it, while the recording goes on.
    EXPECT_FALSE(first->isWriting());
    EXPECT_EQ(data.audioCaptures()[1]->name(), QStringLiteral("capture-0001.wav"));
    // The second capture starts where the first one ended: 300 s plus 480 / 48000 s.
    EXPECT_NEAR(data.audioCaptures()[1]->startTime(), 300.01, 1e-9);
    // A mono packet after stereo ones starts the next capture.
    sound16(soundPacket(2, position, 480, 1, 1.0f, 48000, QVector<qint16>(480, 1000)));
    ASSERT_EQ(data.audioCaptures().size(), 3);
    EXPECT_EQ(data.audioCaptures()[2]->channelCount(), 1);
    profiler->stopRecording();
    for (const ProfilerAudioCapture* capture : data.audioCaptures())
        EXPECT_FALSE(capture->isWriting());
    // The stop has written out the remaining frames, so the size is exact: the header and 14400480
    // frames of 4 bytes.
    EXPECT_EQ(QFileInfo(folder.filePath("capture-0000.wav")).size(), 44 + qint64(300 * frames + 480) * 4);
}

TEST_F(ProfilerIntakeTest, CommandTextGoesToOneFilePerRecording)
{
    profiler->startRecording(&data);
    const QByteArray a = commandPacket(48000, "first line\n");
    const QByteArray b = commandPacket(96000, "second line\n");
    // Without its NUL, the text runs to the packet's end.
    const QByteArray c = commandPacket(96000, "third", false);
    for (const QByteArray* packet : { &a, &b, &c })
        ASSERT_EQ(profiler->processPacket(Zevo::Monitoring::CommandCapture, packet->constData(), true), ZEVO_OK);
    profiler->stopRecording();
    ASSERT_EQ(data.commandFiles().size(), 1);
    // The stop closes the file, so the whole text can be read back below.
    EXPECT_FALSE(data.commandFiles()[0]->isOpen());
    QFile file(folder.filePath("apicommands-0000.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The pieces follow each other in order of arrival, also the two with the same clock. Nothing
    // is put between them, and the closing NUL of the first two is left out.
    EXPECT_EQ(file.readAll(), QByteArray("first line\nsecond line\nthird"));

    // The first packet is used again with its old clock. A new recording takes the next file
    // number and leaves the first file as it was.
    profiler->startRecording(&data);
    ASSERT_EQ(profiler->processPacket(Zevo::Monitoring::CommandCapture, a.constData(), true), ZEVO_OK);
    profiler->stopRecording();
    ASSERT_EQ(data.commandFiles().size(), 2);
    EXPECT_EQ(data.commandFiles()[1]->name(), QStringLiteral("apicommands-0001.txt"));
}

// Records whose indexes leave their lists, and sound packets that do not add up, are dropped.
TEST_F(ProfilerIntakeTest, MalformedRecordsAreDropped)
{
    profiler->startRecording(&data);
    // Each case changes one field of a record that was valid when built, so a drop can be put down
    // to that field alone.
    struct EventCase
    {
        const char* name;
        std::function<void(Zevo::ModelData&, Zevo::EventInstanceData&)> spoil;
    };
    // The record lists two instances, one per event. A start of 5 and a count of 3 therefore both
    // leave the list, one at its start and the other at its end.
    const EventCase eventCases[] = {
        { "instance start past the list", [](Zevo::ModelData& m, Zevo::EventInstanceData&) { m.playingInstanceStartIndex = 5; } },
        { "negative instance start", [](Zevo::ModelData& m, Zevo::EventInstanceData&) { m.playingInstanceStartIndex = -1; } },
        { "more instances than listed", [](Zevo::ModelData& m, Zevo::EventInstanceData&) { m.playingInstanceCount = 3; } },
        { "parameter start past the list", [](Zevo::ModelData& m, Zevo::EventInstanceData&) { m.parameterStartIndex = 4; } },
        { "parameter values past the list", [](Zevo::ModelData&, Zevo::EventInstanceData& i) { i.firstParameterValue = 7; } },
    };
    uint64_t clock = 48000;
    for (const EventCase& c : eventCases) {
        Zevo::EventMonitoringData record;
        // The clock moves on 960 ticks before each record, so the cases share one recording whose
        // time runs forward.
        record.time = clock += 960;
        addEvent(record, kEvent, 1, { playing(1) }, { kParameter });
        // An intact second event in the same record: the spoiled one is to be dropped by itself,
        // without taking the rest of the packet with it.
        addEvent(record, kParent, 1, { playing(2) }, { kParameter });
        c.spoil(record.eventModels[0], record.eventInstances[0]);
        ASSERT_EQ(profiler->processPacket(Zevo::Monitoring::EventInstances, &record, true), ZEVO_OK);
        EXPECT_FALSE(data.events().contains(kEvent)) << c.name;
        EXPECT_TRUE(data.events().contains(kParent)) << c.name;
    }

    const QVector<qint16> samples(480 * 2, 100);
    struct SoundCase
    {
        const char* name;
        QByteArray packet;
    };
    // One sample is cut off and the size field is then set to the shorter length. The packet
    // agrees with its buffer, and the only mismatch left is that 480 stereo frames no longer fit
    // into it.
    QByteArray short16 = soundPacket(2, 0, 480, 2, 1.0f, 48000, samples);
    short16.chop(2);
    ProfilerRecords::put<uint32_t>(short16, 0, uint32_t(short16.size()));
    // The 33-channel packet needs 330 of the 960 samples, so the channel count is its only fault.
    // 0x7FFFFFFF stereo frames would need 8589934588 bytes, a product that wraps in 32 bits, so
    // the length check has to be made in a wider type.
    const SoundCase soundCases[] = {
        { "rate 0", soundPacket(2, 0, 480, 2, 1.0f, 0, samples) },
        { "negative rate", soundPacket(2, 0, 480, 2, 1.0f, -48000, samples) },
        { "no channels", soundPacket(2, 0, 480, 0, 1.0f, 48000, samples) },
        { "33 channels", soundPacket(2, 0, 10, 33, 1.0f, 48000, samples) },
        { "samples past the packet", short16 },
        { "frames past the packet", soundPacket(2, 0, 0x7FFFFFFF, 2, 1.0f, 48000, samples) },
        { "scale not finite", soundPacket(2, 0, 480, 2, std::numeric_limits<float>::quiet_NaN(), 48000, samples) },
        { "scale infinite", soundPacket(2, 0, 480, 2, std::numeric_limits<float>::infinity(), 48000, samples) },
    };
    for (const SoundCase& c : soundCases) {
        // The helper expects ZEVO_OK here too: a sound packet that does not add up is dropped
        // without an error being returned.
        sound16(c.packet);
        EXPECT_TRUE(data.audioCaptures().isEmpty()) << c.name;
    }
    // The same values in good order open a capture, so the empty list above is due to the spoiled
    // fields, and the dropped packets have not stopped the recording from taking sound.
    sound16(soundPacket(2, 0, 480, 2, 1.0f, 48000, samples));
    EXPECT_EQ(data.audioCaptures().size(), 1);
}

} // namespace
