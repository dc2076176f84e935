// "session.graphdata": the bytes of an empty session, the round trip of recorded values, the
// older versions 3 to 7 (written here by a small encoder of their layout), refused versions,
// truncation, and counts and names a hostile file may hold.
#include "ProfilerRecords.h"

#include "Profiler/ProfilerAudioCapture.h"
#include "Profiler/ProfilerSessionData.h"
#include "Profiler/ProfilerSessionFile.h"

#include <QBuffer>
#include <QDataStream>
#include <QTemporaryDir>

using namespace ProfilerRecords;

namespace {

// Checks the session stream from both ends: hand-built bytes are compared with what the writer
// gives and fed to the reader to see what comes back. versionFixture chains Bytes calls into a
// whole session, while written and readInto run the real writer and reader over memory buffers.
// The stream carries no field names or tags, so the order of calls in a fixture is the layout: one
// call moved or left out shifts everything after it. The two ids below are the keys under which
// fixtures store, and tests look up, an event and its parameter.
const QUuid kEvent = QUuid::fromString(QStringLiteral("{11111111-0000-0000-0000-000000000001}"));
const QUuid kParameter = QUuid::fromString(QStringLiteral("{22222222-0000-0000-0000-000000000001}"));

// Big-endian bytes, written by hand so that the expectations do not come from a QDataStream.
struct Bytes
{
    QByteArray b;
    // The highest byte goes first, so 8 becomes 00 00 00 08. Like the other writers it returns the
    // object, which lets a record be written as one chain in stream order.
    Bytes& u32(quint32 v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            b.append(char((v >> shift) & 0xFF));
        return *this;
    }
    Bytes& u16(quint16 v)
    {
        b.append(char(v >> 8)).append(char(v & 0xFF));
        return *this;
    }
    Bytes& f64(double d)
    {
        quint64 v = 0;
        // Copies the bit pattern of the double, not its numeric value; a cast would turn 2.5 into
        // the integer 2.
        std::memcpy(&v, &d, 8);
        for (int shift = 56; shift >= 0; shift -= 8)
            b.append(char((v >> shift) & 0xFF));
        return *this;
    }
    Bytes& uuid(const QUuid& id)
    {
        b.append(id.toRfc4122());
        return *this;
    }
    Bytes& string(const QString& text)
    {
        // The length prefix counts bytes, not characters: the 16 characters of "capture-0000.wav"
        // give 32, followed by 16 two-byte units.
        u32(quint32(text.size() * 2));
        for (QChar c : text)
            u16(c.unicode());
        return *this;
    }
    // A count of zero, then the range 0 to -1. The maximum below the minimum marks a range that no
    // sample has set yet. The range is written even without samples, so an empty series still
    // takes 20 bytes.
    Bytes& emptySeries() { return u32(0).f64(0.0).f64(-1.0); }
    // The range is taken from the caller and not worked out from the samples, so it must be the
    // one the recorder would have stored. In the fixtures it starts at 0 even where the only
    // sample is 1.
    Bytes& series(const QVector<QPair<double, float>>& samples, double minValue, double maxValue)
    {
        u32(quint32(samples.size()));
        for (const auto& s : samples)
            f64(s.first).f64(double(s.second));
        return f64(minValue).f64(maxValue);
    }
    // With no samples the bytes equal those of a plain empty series; the separate name only shows
    // which field of the layout is meant.
    Bytes& emptySeries3D() { return u32(0).f64(0.0).f64(-1.0); }
};

QByteArray written(const ProfilerSessionData& data)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    data.write(stream);
    return bytes;
}

// The bytes are taken by value because QBuffer needs a non-const array to point at. The status is
// returned since it is what tells a complete read from one that ran out of data.
QDataStream::Status readInto(ProfilerSessionData& data, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    data.read(stream);
    return stream.status();
}

// The layout of version `v` of a session with one event, one instance and one capture, written
// field by field as each version had it.
QByteArray versionFixture(int v)
{
    Bytes f;
    // The version comes first because it decides which of the later fields exist; the session's
    // end time follows.
    f.u32(quint32(v)).f64(2.5);
    f.u32(1).uuid(kEvent);
    {
        f.u32(1).u32(0); // instance index 0
        // Each version check sits exactly where the field was inserted, not at the end of the
        // record. A new version needs its check at the same place the writer puts the field.
        if (v >= 4)
            f.uuid(QUuid()).u32(0);
        f.f64(0.5).f64(2.0);
        // Goes to 1 at the start time 0.5 and back to 0 at the end time 2.0, hence the two samples
        // the version test expects.
        f.series({ { 0.5, 1.0f }, { 2.0, 0.0f } }, 0.0, 1.0); // playing
        if (v >= 6)
            f.series({ { 0.5, 1.0f } }, 0.0, 1.0); // waiting
        if (v >= 7)
            f.emptySeries(); // restarted
        f.series({ { 0.5, 1.0f } }, 0.0, 1.0); // real
        if (v >= 5)
            f.series({ { 0.5, 0.25f } }, 0.0, 0.25); // timeline position
        f.emptySeries3D();
        if (v >= 4)
            f.emptySeries();
        // A table with one entry: its count, the parameter's id as key, then the series of its
        // values.
        f.u32(1).uuid(kParameter).series({ { 0.5, 0.75f } }, 0.0, 0.75);
        f.series({ { 0.5, 1.0f } }, 0.0, 1.0); // realInstancesTotal
        f.series({ { 0.5, 1.0f } }, 0.0, 1.0); // instancesTotal
        if (v >= 8)
            f.emptySeries();
        if (v >= 4)
            f.emptySeries().emptySeries();
        if (v >= 8)
            f.emptySeries();
        f.series({ { 0.5, 3.0f } }, 0.0, 3.0); // realVoicesTotal
        f.emptySeries();
        if (v >= 4)
            f.emptySeries().emptySeries();
    }
    f.u32(0); // buses
    // From here to the captures, version 8 holds twelve series: this one, four, one, two, the 3D
    // one and three. The loops of twelve empty series in other tests rely on that total; version 3
    // has eight.
    f.series({ { 0.0, 12.5f } }, 0.0, 12.5); // cpuDsp
    f.emptySeries().emptySeries().emptySeries().emptySeries();
    if (v >= 8)
        f.emptySeries();
    f.emptySeries().emptySeries();
    f.emptySeries3D();
    if (v >= 6)
        f.series({ { 0.0, 4.0f } }, 0.0, 4.0).emptySeries().emptySeries();
    // One capture: name, start time, sample rate, channels and length in frames. 96000 frames at
    // 48000 per second are two seconds, whatever the channel count.
    f.u32(1).string(QStringLiteral("capture-0000.wav")).f64(0.25).u32(48000).u32(2).u32(96000);
    f.u32(1).string(QStringLiteral("apicommands-0000.txt")).f64(0.0);
    return f.b;
}

TEST(ProfilerStreamTest, AnEmptySessionIsItsVersionAndEmptyRecords)
{
    ProfilerSessionData data;
    Bytes expected;
    expected.u32(8).f64(0.0).u32(0).u32(0);
    for (int series = 0; series < 12; ++series)
        expected.emptySeries();
    expected.u32(0).u32(0);
    // Compared as hex so that a failure prints readable bytes.
    EXPECT_EQ(written(data).toHex(), expected.b.toHex());
}

TEST(ProfilerStreamTest, AFloatIsStoredAsTheDoubleOfTheFloat)
{
    ProfilerSessionData data;
    Zevo::SystemMonitoringData frame;
    frame.cpuUsage[0] = 0.1f;
    data.addFrameData(0.0, frame);
    const QByteArray bytes = written(data);
    // After the version, the end time and two empty hashes: the cpuDsp count and its first time.
    const int at = 4 + 8 + 4 + 4 + 4 + 8;
    // These are the bytes of 0.1f widened to a double. The double 0.1 itself would be
    // 3fb999999999999a, so the check also shows that the value passed through a float.
    EXPECT_EQ(bytes.mid(at, 8).toHex(), QByteArray("3fb99999a0000000"));
}

TEST(ProfilerStreamTest, RecordedValuesComeBack)
{
    // Declared before the session data so that it is destroyed after it: the folder outlives the
    // object whose file names resolve into it.
    QTemporaryDir folder;
    ProfilerSessionData recorded;
    recorded.setFileResolver([&](const QString& name) { return folder.filePath(name); });
    Zevo::EventMonitoringData packet;
    Instance instance;
    instance.key = 4;
    instance.flags = 0x1 | 0x20 | 0x80;
    // Milliseconds here, seconds in the series: 1500 is expected back as 1.5.
    instance.timelineMs = 1500;
    instance.intensity = 0.625f;
    instance.parameters = { 3.5f };
    // The length of this vector is the root of 1 + 4 + 4, which is 3, the maximum expected of the
    // position series below.
    instance.attributes.position = { 1.0f, 2.0f, 2.0f };
    addEvent(packet, kEvent, 1, { instance }, { kParameter });
    recorded.addEventData(1.25, packet);
    Zevo::SystemMonitoringData frame;
    frame.cpuUsage[0] = 42.0f;
    frame.memoryInUse = 123456;
    recorded.addFrameData(1.5, frame);
    // 200 values are 100 frames of two interleaved channels, so the capture must report 100 and
    // not 200.
    const QVector<qint16> samples(200, 5);
    recorded.addSoundData(0.75, 0, 48000, 2, samples.constData(), 100, 1.0f);
    recorded.addCommandData(0.5, "x\n", 2);
    // Has to come last before writing: it sets the end time and closes the instance still playing,
    // which adds the second playing sample at 2.0.
    recorded.finishRecording(2.0);

    ProfilerSessionData read;
    ASSERT_EQ(readInto(read, written(recorded)), QDataStream::Ok);
    EXPECT_DOUBLE_EQ(read.endTime(), 2.0);
    ASSERT_TRUE(read.events().contains(kEvent));
    const ProfilerInstanceData& d = read.events()[kEvent].instances[0];
    EXPECT_DOUBLE_EQ(d.startTime, 1.25);
    ASSERT_EQ(d.playing.count(), 2);
    EXPECT_DOUBLE_EQ(d.playing.samples()[1].time, 2.0);
    EXPECT_FLOAT_EQ(d.timelinePosition.last().value, 1.5f);
    EXPECT_FLOAT_EQ(d.snapshotIntensity.last().value, 0.625f);
    EXPECT_FLOAT_EQ(d.parameterValues[kParameter].last().value, 3.5f);
    ASSERT_EQ(d.position.count(), 1);
    EXPECT_FLOAT_EQ(d.position.last().attributes[2], 2.0f);
    EXPECT_DOUBLE_EQ(d.position.maxValue(), 3.0);
    EXPECT_FLOAT_EQ(read.global().cpuDsp.last().value, 42.0f);
    EXPECT_DOUBLE_EQ(read.global().cpuDsp.last().time, 1.5);
    EXPECT_FLOAT_EQ(read.global().memory.last().value, 123456.0f);
    ASSERT_EQ(read.audioCaptures().size(), 1);
    const ProfilerAudioCapture* capture = read.audioCaptures()[0];
    EXPECT_EQ(capture->name(), QStringLiteral("capture-0000.wav"));
    EXPECT_DOUBLE_EQ(capture->startTime(), 0.75);
    EXPECT_EQ(capture->sampleRate(), 48000);
    EXPECT_EQ(capture->channelCount(), 2);
    EXPECT_EQ(capture->frameCount(), 100);
    EXPECT_FALSE(capture->isWriting());
    ASSERT_EQ(read.commandFiles().size(), 1);
    EXPECT_EQ(read.commandFiles()[0]->name(), QStringLiteral("apicommands-0000.txt"));
    EXPECT_DOUBLE_EQ(read.commandFiles()[0]->startTime(), 0.5);
    // Written again, the data is the same bytes.
    EXPECT_EQ(written(read), written(recorded));
}

TEST(ProfilerStreamTest, VersionsThreeToEightAreRead)
{
    for (int v = 3; v <= 8; ++v) {
        SCOPED_TRACE(v);
        ProfilerSessionData data;
        ASSERT_EQ(readInto(data, versionFixture(v)), QDataStream::Ok);
        EXPECT_DOUBLE_EQ(data.endTime(), 2.5);
        const ProfilerInstanceData& d = data.events()[kEvent].instances[0];
        EXPECT_DOUBLE_EQ(d.endTime, 2.0);
        EXPECT_EQ(d.playing.count(), 2);
        // A field read under the wrong version would also shift the ones after it, so the later
        // values checked here guard the alignment as well as the counts.
        EXPECT_EQ(d.waitingForSampleData.count(), v >= 6 ? 1 : 0);
        EXPECT_EQ(d.timelinePosition.count(), v >= 5 ? 1 : 0);
        EXPECT_FLOAT_EQ(d.parameterValues[kParameter].last().value, 0.75f);
        EXPECT_FLOAT_EQ(data.events()[kEvent].realVoicesTotal.last().value, 3.0f);
        EXPECT_FLOAT_EQ(data.global().cpuDsp.last().value, 12.5f);
        EXPECT_EQ(data.global().fileTotal.count(), v >= 6 ? 1 : 0);
        // An older version's missing series are empty with the invalid range.
        if (v < 6) {
            EXPECT_DOUBLE_EQ(data.global().fileTotal.minValue(), 0.0);
            EXPECT_DOUBLE_EQ(data.global().fileTotal.maxValue(), -1.0);
        }
        ASSERT_EQ(data.audioCaptures().size(), 1);
        EXPECT_EQ(data.audioCaptures()[0]->frameCount(), 96000);
        ASSERT_EQ(data.commandFiles().size(), 1);
        // Written again it is version 8, and reads back the same.
        ProfilerSessionData again;
        const QByteArray rewritten = written(data);
        EXPECT_EQ(rewritten.left(4).toHex(), QByteArray("00000008"));
        ASSERT_EQ(readInto(again, rewritten), QDataStream::Ok);
        EXPECT_EQ(written(again), rewritten);
    }
    // Version 8 written by hand is what the writer makes of it.
    ProfilerSessionData data;
    readInto(data, versionFixture(8));
    EXPECT_EQ(written(data).toHex(), versionFixture(8).toHex());
}

TEST(ProfilerStreamTest, OtherVersionsWarnAndReadNothing)
{
    for (int v : { 2, 9 }) {
        QByteArray bytes = versionFixture(8);
        // The lowest byte of the big-endian version. The rest stays a valid version 8 session, so
        // only the number can be the reason for reading nothing.
        bytes[3] = char(v);
        ProfilerSessionData data;
        readInto(data, bytes);
        EXPECT_TRUE(data.events().isEmpty()) << v;
        EXPECT_DOUBLE_EQ(data.endTime(), 0.0) << v;
        EXPECT_TRUE(data.audioCaptures().isEmpty()) << v;
    }
    // No bytes at all count as an empty session: the status stays Ok instead of reporting a read
    // past the end.
    ProfilerSessionData empty;
    EXPECT_EQ(readInto(empty, QByteArray()), QDataStream::Ok);
    EXPECT_DOUBLE_EQ(empty.endTime(), 0.0);
}

TEST(ProfilerStreamTest, ATruncatedFileReadsWhatItHolds)
{
    const QByteArray whole = versionFixture(8);
    // Starts after the complete version number. Steps of 7 do not match the 4 and 8 byte fields,
    // so cuts fall inside fields as well as between them, and the whole length is never reached.
    for (int length = 4; length < whole.size(); length += 7) {
        ProfilerSessionData data;
        EXPECT_NE(readInto(data, whole.left(length)), QDataStream::Ok) << length;
        EXPECT_LE(data.audioCaptures().size(), 1);
    }
}

// Counts that the bytes left cannot hold turn the stream bad before anything is allocated, and
// capture and command names outside their patterns are dropped.
TEST(ProfilerStreamTest, HostileCountsAndNamesAreRefused)
{
    {
        Bytes f;
        f.u32(8).f64(1.0).u32(0xFFFFFFFFu);
        ProfilerSessionData data;
        EXPECT_NE(readInto(data, f.b), QDataStream::Ok);
        EXPECT_TRUE(data.events().isEmpty());
    }
    {
        Bytes f;
        // The series claims 268435456 samples of 16 bytes each, 4 GiB, while only 8 bytes follow,
        // less than a single sample.
        f.u32(8).f64(1.0).u32(0).u32(0).u32(0x10000000u).f64(0.0);
        ProfilerSessionData data;
        EXPECT_NE(readInto(data, f.b), QDataStream::Ok);
        EXPECT_TRUE(data.global().cpuDsp.isEmpty());
    }
    struct Case
    {
        QString name;
        qint32 rate;
        quint32 channels;
        bool kept;
    };
    // Each refused row departs from the first in one respect: a path around the name, too few
    // digits, letter case, the rate or the channel count. The last two rows fix the upper limit at
    // 32 channels.
    const Case cases[] = {
        { "capture-0003.wav", 48000, 2, true },
        { "../../outside.wav", 48000, 2, false },
        { "capture-0003.wav/../../x", 48000, 2, false },
        { "/tmp/capture-0003.wav", 48000, 2, false },
        { "capture-3.wav", 48000, 2, false },
        { "capture-0003.WAV", 48000, 2, false },
        { "capture-0003.wav", 0, 2, false },
        { "capture-0003.wav", -1, 2, false },
        { "capture-0003.wav", 48000, 0, false },
        { "capture-0003.wav", 48000, 33, false },
        { "capture-0003.wav", 48000, 32, true },
    };
    for (const Case& c : cases) {
        Bytes f;
        f.u32(8).f64(1.0).u32(0).u32(0);
        for (int series = 0; series < 12; ++series)
            f.emptySeries();
        f.u32(1).string(c.name).f64(0.0).u32(quint32(c.rate)).u32(c.channels).u32(10);
        // The first command file is valid and the second bears the capture's name, which never
        // fits the command pattern, so one file remains in every case.
        f.u32(2).string(QStringLiteral("apicommands-0000.txt")).f64(0.0).string(c.name).f64(1.0);
        ProfilerSessionData data;
        // A refused entry does not turn the stream bad. Its remaining fields are still consumed,
        // otherwise the command list after it would be read from the wrong place.
        EXPECT_EQ(readInto(data, f.b), QDataStream::Ok) << c.name.toStdString();
        EXPECT_EQ(data.audioCaptures().size(), c.kept ? 1 : 0) << c.name.toStdString() << " " << c.rate;
        EXPECT_EQ(data.commandFiles().size(), 1) << c.name.toStdString();
    }
    // A string longer than the bytes left.
    Bytes f;
    f.u32(8).f64(1.0).u32(0).u32(0);
    for (int series = 0; series < 12; ++series)
        f.emptySeries();
    // An even byte length, as two-byte characters need, and not 0xFFFFFFFF, which QDataStream uses
    // for a null string. That leaves the missing bytes as the only reason to fail.
    f.u32(1).u32(0x7FFFFFFEu);
    ProfilerSessionData data;
    EXPECT_NE(readInto(data, f.b), QDataStream::Ok);
    EXPECT_TRUE(data.audioCaptures().isEmpty());
}

} // namespace
