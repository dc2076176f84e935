// "session.graphdata": the recorded data of a session as a Qt data stream of fixed settings
// (version 8 written, 3 to 8 read). The file comes with packages and through source control, so
// the reader trusts no count: one that the bytes left cannot hold turns the stream bad.
#include "ProfilerAudioCapture.h"
#include "ProfilerSessionData.h"
#include "ProfilerSessionFile.h"

#include <QDataStream>
#include <QIODevice>
#include <QRegularExpression>
#include <QtDebug>
#include <QtEndian>

#include <cstring>

namespace {

// The stream's settings never follow a Qt upgrade.
void fixSettings(QDataStream& stream)
{
    // Both write() and read() apply these before the first byte, and they stay set on the caller's
    // stream. The raw sample blocks below depend on them: they assume 8-byte big-endian doubles.
    stream.setVersion(QDataStream::Qt_5_15);
    stream.setByteOrder(QDataStream::BigEndian);
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
}

// Goes through an integer of the same size because the bytes have to be swapped on a little-endian
// machine; memcpy then moves the bits without breaking aliasing rules. `at` needs no alignment but
// must have 8 readable bytes.
double doubleAt(const char* at)
{
    const quint64 bits = qFromBigEndian<quint64>(at);
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// The inverse of doubleAt(): fills exactly 8 bytes, so the caller must have sized its buffer for
// them.
void putDouble(char* at, double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    qToBigEndian(bits, at);
}

// The least number of bytes a record of each kind takes.
const qint64 kSampleBytes = 16;
// A time and 12 attributes, each stored as a double: 104 bytes.
const qint64 k3DSampleBytes = 8 + 12 * 8;
// An empty series still has its count (4) and its minimum and maximum (16).
const qint64 kSeriesBytes = 4 + 16;
const qint64 kUuidBytes = 16;

// Errors are kept in the stream's status, where the first one sticks. The methods therefore return
// empty values instead of reporting failure, and callers ask good() before they keep what was
// read.
class Reader
{
public:
    Reader(QDataStream& stream, int version, ProfilerSessionData* data)
        : s(stream)
        , version(version)
        , data(data)
    {
    }

    bool good() const { return s.status() == QDataStream::Ok; }

    // A count of records of at least `bytes` each; 0 (and a bad stream) when they cannot fit.
    quint32 count(qint64 bytes)
    {
        // With 16-byte samples a count of 100 needs 1600 bytes, so 1599 left turn the stream bad
        // before anything is allocated. The product is taken in 64 bits, as a 32-bit count times
        // 104 would overflow 32. Without a device only a count of 0 passes.
        quint32 n = 0;
        s >> n;
        if (!good())
            return 0;
        const QIODevice* device = s.device();
        const qint64 left = device ? device->bytesAvailable() : 0;
        if (qint64(n) * bytes > left) {
            s.setStatus(QDataStream::ReadCorruptData);
            return 0;
        }
        return n;
    }

    float f32()
    {
        double value = 0.0;
        s >> value;
        return float(value);
    }

    double f64()
    {
        double value = 0.0;
        s >> value;
        return value;
    }

    QUuid uuid()
    {
        QUuid id;
        s >> id;
        return good() ? id : QUuid();
    }

    // Reads the form in which QDataStream writes a QString: a length in bytes, then UTF-16 units,
    // with 0xFFFFFFFF for a null string. It is done by hand so that the length is checked before
    // the text is allocated. "ab" has length 4; an odd length cannot be whole units and is
    // corrupt.
    QString string()
    {
        quint32 bytes = 0;
        s >> bytes;
        if (!good() || bytes == 0xFFFFFFFFu)
            return QString();
        const QIODevice* device = s.device();
        if ((bytes & 1u) || qint64(bytes) > (device ? device->bytesAvailable() : 0)) {
            s.setStatus(QDataStream::ReadCorruptData);
            return QString();
        }
        QString text(int(bytes / 2), Qt::Uninitialized);
        for (int i = 0; i < text.size(); ++i) {
            quint16 unit = 0;
            s >> unit;
            text[i] = QChar(unit);
        }
        return good() ? text : QString();
    }

    // The samples of a series in one read: `doubles` 8-byte big-endian values per sample.
    bool rawSamples(quint32 n, int doubles, QByteArray& raw)
    {
        // n has passed count() with the same record size (2 doubles are 16 bytes, 13 are 104), so
        // the buffer is never larger than what the device still holds.
        const qint64 bytes = qint64(n) * doubles * 8;
        raw.resize(int(bytes));
        // A short read would leave the tail of the buffer undefined, so it marks the stream bad
        // and the samples are not decoded.
        if (bytes > 0 && s.readRawData(raw.data(), int(bytes)) != bytes) {
            s.setStatus(QDataStream::ReadPastEnd);
            return false;
        }
        return good();
    }

    // The series is filled only after samples, minimum and maximum have all been read; any failure
    // leaves it empty. Minimum and maximum come from the file and are not recomputed here.
    void series(ProfilerSeries& series)
    {
        series.clear();
        const quint32 n = count(kSampleBytes);
        QByteArray raw;
        ProfilerSamples samples;
        if (rawSamples(n, 2, raw)) {
            samples.reserve(static_cast<int>(n));
            const char* at = raw.constData();
            for (quint32 i = 0; i < n; ++i) {
                // The value was a float widened to double when written, so narrowing it gives back
                // the same float.
                samples.append({ doubleAt(at), float(doubleAt(at + 8)) });
                at += 16;
            }
        }
        const double minValue = f64();
        const double maxValue = f64();
        if (good())
            series.setSamples(std::move(samples), minValue, maxValue);
    }

    void series3D(Profiler3DSeries& series)
    {
        series.clear();
        const quint32 n = count(k3DSampleBytes);
        QByteArray raw;
        Profiler3DSamples samples;
        if (rawSamples(n, 13, raw)) {
            samples.reserve(static_cast<int>(n));
            const char* at = raw.constData();
            for (quint32 i = 0; i < n; ++i) {
                Profiler3DSample sample;
                sample.time = doubleAt(at);
                at += 8;
                // The 104-byte step holds only while a sample has exactly 12 attributes. Another
                // number would shift every following sample and needs k3DSampleBytes and the 13
                // above changed with it.
                for (float& value : sample.attributes) {
                    value = float(doubleAt(at));
                    at += 8;
                }
                samples.append(sample);
            }
        }
        const double minValue = f64();
        const double maxValue = f64();
        if (good())
            series.setSamples(std::move(samples), minValue, maxValue);
    }

    // Entries are read while the stream is good; a bad end empties the container.
    template <typename Container, typename ReadEntry> void container(Container& c, qint64 entryBytes, ReadEntry entry)
    {
        // `entry` reads one record and inserts it itself. As the error status sticks, a failure
        // deep inside empties each enclosing container too: a bad parameter series clears its
        // instance's parameters, the event's instances and then all events. If a key occurs twice,
        // the later record replaces the earlier one.
        c.clear();
        const quint32 n = count(entryBytes);
        for (quint32 i = 0; i < n && good(); ++i)
            entry();
        if (!good())
            c.clear();
    }

    // Fields are read in file order, which is not the order in which versions added them. Those a
    // version lacks keep the defaults of the fresh `d` passed in: a version 5 file gives
    // timelinePosition but leaves waitingForSampleData and restarted empty.
    void instance(ProfilerInstanceData& d)
    {
        if (version >= 4) {
            d.parentEventId = uuid();
            s >> d.parentIndex;
        }
        d.startTime = f64();
        d.endTime = f64();
        series(d.playing);
        if (version >= 6)
            series(d.waitingForSampleData);
        if (version >= 7)
            series(d.restarted);
        series(d.real);
        if (version >= 5)
            series(d.timelinePosition);
        series3D(d.position);
        if (version >= 4)
            series(d.snapshotIntensity);
        container(d.parameterValues, kUuidBytes + kSeriesBytes, [&] {
            const QUuid id = uuid();
            ProfilerSeries values;
            series(values);
            if (good())
                d.parameterValues.insert(id, values);
        });
    }

    void event(ProfilerEventData& e)
    {
        // The index and the two times are only a lower bound for an instance. That is enough,
        // since the size is used to reject impossible counts, not to step through the file.
        container(e.instances, 4 + 16, [&] {
            qint32 index = 0;
            s >> index;
            ProfilerInstanceData d;
            instance(d);
            if (good())
                e.instances.insert(index, d);
        });
        series(e.realInstancesTotal);
        series(e.instancesTotal);
        if (version >= 8)
            series(e.totalInstancesTotal);
        if (version >= 4) {
            series(e.realInstancesSelf);
            series(e.instancesSelf);
        }
        if (version >= 8)
            series(e.totalInstancesSelf);
        series(e.realVoicesTotal);
        series(e.voicesTotal);
        if (version >= 4) {
            series(e.realVoicesSelf);
            series(e.voicesSelf);
        }
    }

    // The layout of a bus is the same in all versions read, so nothing here depends on the
    // version.
    void bus(ProfilerBusData& b)
    {
        series(b.cpuSelf);
        series(b.cpuTotal);
        series(b.peakLevel);
        series(b.rmsLevel);
    }

    // The order is that of the file, not of the struct: the listener stands between the voices and
    // the file series.
    void global(ProfilerGlobalData& g)
    {
        series(g.cpuDsp);
        series(g.cpuTotal);
        series(g.memory);
        series(g.realInstances);
        series(g.instances);
        if (version >= 8)
            series(g.totalInstances);
        series(g.realVoices);
        series(g.voices);
        series3D(g.listener);
        if (version >= 6) {
            series(g.fileTotal);
            series(g.fileSample);
            series(g.fileSampleStream);
        }
    }

    QDataStream& s;
    // Already checked by read() to lie in the supported range, so the branches need no case for
    // other values.
    const int version;
    ProfilerSessionData* data;
};

// Samples go out in one write each series, as QDataStream would write them one by one.
void writeSeries(QDataStream& s, const ProfilerSeries& series)
{
    // The layout series() reads back: count, samples, minimum, maximum. Three samples take 4 + 48
    // + 16 = 68 bytes.
    s << quint32(series.count());
    QByteArray raw(series.count() * 16, Qt::Uninitialized);
    char* at = raw.data();
    for (const ProfilerSample& sample : series.samples()) {
        putDouble(at, sample.time);
        putDouble(at + 8, double(sample.value));
        at += 16;
    }
    s.writeRawData(raw.constData(), raw.size());
    s << series.minValue() << series.maxValue();
}

void writeSeries3D(QDataStream& s, const Profiler3DSeries& series)
{
    s << quint32(series.count());
    QByteArray raw(series.count() * 13 * 8, Qt::Uninitialized);
    char* at = raw.data();
    for (const Profiler3DSample& sample : series.samples()) {
        putDouble(at, sample.time);
        at += 8;
        for (float value : sample.attributes) {
            putDouble(at, double(value));
            at += 8;
        }
    }
    s.writeRawData(raw.constData(), raw.size());
    s << series.minValue() << series.maxValue();
}

// Hashes and maps in iteration order (the reader takes any order).
template <typename Container, typename WriteEntry> void writeContainer(QDataStream& s, const Container& c, WriteEntry entry)
{
    // `entry` has to write the key as well as the value; only the count is written here.
    s << quint32(c.size());
    for (auto it = c.cbegin(); it != c.cend(); ++it)
        entry(it.key(), it.value());
}

// Must match Reader::instance() at the current version, field for field. Nothing in the file marks
// where a field begins, so a new or moved one needs a higher kStreamVersion and a version check in
// the reader.
void writeInstance(QDataStream& s, const ProfilerInstanceData& d)
{
    s << d.parentEventId << qint32(d.parentIndex) << d.startTime << d.endTime;
    for (const ProfilerSeries* series : { &d.playing, &d.waitingForSampleData, &d.restarted, &d.real, &d.timelinePosition })
        writeSeries(s, *series);
    writeSeries3D(s, d.position);
    writeSeries(s, d.snapshotIntensity);
    writeContainer(s, d.parameterValues, [&](const QUuid& id, const ProfilerSeries& values) {
        s << id;
        writeSeries(s, values);
    });
}

const QRegularExpression& captureNamePattern()
{
    // \A and \z tie the pattern to the whole name, and \z, unlike $, does not let a trailing
    // newline through. "capture-0001.wav" matches, "../capture-0001.wav" does not.
    static const QRegularExpression pattern(QStringLiteral("\\Acapture-[0-9]{4}\\.wav\\z"));
    return pattern;
}

const QRegularExpression& commandNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\Aapicommands-[0-9]{4}\\.txt\\z"));
    return pattern;
}

} // namespace

// Order of the file: version, end time, events, buses, global series, captures, command files. The
// stream's status is not looked at here, so a failed write shows only to a caller that checks it.
void ProfilerSessionData::write(QDataStream& stream) const
{
    QDataStream& s = stream;
    fixSettings(s);
    s << qint32(kStreamVersion) << mEndTime;
    writeContainer(s, mEvents, [&](const QUuid& id, const ProfilerEventData& e) {
        s << id;
        writeContainer(s, e.instances, [&](int index, const ProfilerInstanceData& d) {
            s << qint32(index);
            writeInstance(s, d);
        });
        // The same order as Reader::event() at version 8, where the "self" instance series come
        // before the voices.
        for (const ProfilerSeries* series :
             { &e.realInstancesTotal, &e.instancesTotal, &e.totalInstancesTotal, &e.realInstancesSelf, &e.instancesSelf,
               &e.totalInstancesSelf, &e.realVoicesTotal, &e.voicesTotal, &e.realVoicesSelf, &e.voicesSelf })
            writeSeries(s, *series);
    });
    writeContainer(s, mBuses, [&](const QUuid& id, const ProfilerBusData& b) {
        s << id;
        for (const ProfilerSeries* series : { &b.cpuSelf, &b.cpuTotal, &b.peakLevel, &b.rmsLevel })
            writeSeries(s, *series);
    });
    const ProfilerGlobalData& g = mGlobal;
    for (const ProfilerSeries* series :
         { &g.cpuDsp, &g.cpuTotal, &g.memory, &g.realInstances, &g.instances, &g.totalInstances, &g.realVoices, &g.voices })
        writeSeries(s, *series);
    writeSeries3D(s, g.listener);
    for (const ProfilerSeries* series : { &g.fileTotal, &g.fileSample, &g.fileSampleStream })
        writeSeries(s, *series);
    // A capture or command file that could not be written has no file to list.
    QVector<const ProfilerAudioCapture*> captures;
    // Filtered into a list first because the count goes out before the entries and must equal
    // their number.
    for (const ProfilerAudioCapture* capture : mAudioCaptures) {
        if (capture->errorString().isEmpty())
            captures.append(capture);
    }
    QVector<const ProfilerSessionFile*> files;
    for (const ProfilerSessionFile* file : mCommandFiles) {
        if (file->errorString().isEmpty())
            files.append(file);
    }
    s << quint32(captures.size());
    for (const ProfilerAudioCapture* capture : qAsConst(captures))
        s << capture->name() << capture->startTime() << quint32(capture->sampleRate())
          << quint32(capture->channelCount()) << quint32(capture->frameCount());
    s << quint32(files.size());
    for (const ProfilerSessionFile* file : qAsConst(files))
        s << file->name() << file->startTime();
}

// An empty stream or an unsupported version returns before anything is cleared, so the present
// data stays. The unsupported version leaves only a warning, not a bad status. Once reading has
// begun, a failure keeps the sections already complete: damage in the buses leaves the events
// loaded.
void ProfilerSessionData::read(QDataStream& stream)
{
    fixSettings(stream);
    if (stream.atEnd())
        return;
    qint32 version = 0;
    stream >> version;
    if (stream.status() != QDataStream::Ok)
        return;
    if (version < kOldestStreamVersion || version > kStreamVersion) {
        qWarning("Unable to load ProfilerSessionData with version %d.", version);
        return;
    }
    Reader r(stream, version, this);
    // Has to come before the loops below, which only append to the capture and command file lists.
    clearFiles();
    // The live instances' places belong to the data replaced here.
    forgetLiveInstances();
    mEndTime = r.f64();
    r.container(mEvents, kUuidBytes + 4, [&] {
        const QUuid id = r.uuid();
        ProfilerEventData e;
        r.event(e);
        if (r.good())
            mEvents.insert(id, e);
    });
    r.container(mBuses, kUuidBytes + 4 * kSeriesBytes, [&] {
        const QUuid id = r.uuid();
        ProfilerBusData b;
        r.bus(b);
        if (r.good())
            mBuses.insert(id, b);
    });
    // Starts from empty series so that those an older version lacks, such as totalInstances before
    // version 8, do not keep earlier data.
    mGlobal = ProfilerGlobalData();
    r.global(mGlobal);

    // A name outside its pattern would reach, and on save be copied from, outside the session folder.
    const quint32 captures = r.count(4 + 8 + 12);
    for (quint32 i = 0; i < captures && r.good(); ++i) {
        const QString name = r.string();
        const double startTime = r.f64();
        quint32 rate = 0, channels = 0, frames = 0;
        stream >> rate >> channels >> frames;
        if (!r.good())
            break;
        // The unsigned rate is tested as signed, so values above 2147483647 count as negative and
        // are refused along with 0; the constructor below takes an int.
        if (!captureNamePattern().match(name).hasMatch() || qint32(rate) <= 0 || channels < 1 || channels > 32) {
            qWarning() << "ProfilerSessionData: dropped the audio capture" << name << "with rate" << qint32(rate)
                       << "and" << channels << "channels";
            // Skipping is possible because all fields of the entry have been read: the stream
            // already stands at the next one.
            continue;
        }
        mAudioCaptures.append(new ProfilerAudioCapture(this, name, startTime, int(rate), int(channels), int(frames)));
    }
    const quint32 files = r.count(4 + 8);
    // A bad read ends the loop without adding the entry at hand; the files appended before it
    // stay.
    for (quint32 i = 0; i < files && r.good(); ++i) {
        const QString name = r.string();
        const double startTime = r.f64();
        if (!r.good())
            break;
        if (!commandNamePattern().match(name).hasMatch()) {
            qWarning() << "ProfilerSessionData: dropped the command file" << name;
            continue;
        }
        mCommandFiles.append(new ProfilerSessionFile(this, name, startTime));
    }
}
