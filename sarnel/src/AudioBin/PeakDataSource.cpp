/*
 * Keeps a source's waveform peaks at hand and turns them into lines. ensurePeakData starts a
 * worker thread when neither a running generation, the pool nor the peak file can supply the
 * record. The worker only reads the audio; its batches are queued to the creating thread, where
 * the record is filled. On completion savePeakData moves the record from the thread into the pool
 * and writes the peak file. The pool owns its records and may evict them, so the drawing methods
 * each ask currentPeakData for the record anew.
 */
#include "PeakDataSource.h"

#include "Framework/DurableFile.h"
#include "Log.h"
#include "PeakDataGenerator.h"
#include "SoundSystem.h"
#include "ZevoErrors.h"

#include "zevo.h"

#include <QCache>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>

namespace {

const quint32 kFileMagic = 0x48444B50;
const quint32 kFileVersion = 1;

QCache<PeakDataSource*, PeakData>& pool()
{
    // Costs are in kB. The cache owns its records and deletes the least recently used ones when
    // the total would pass the limit.
    static QCache<PeakDataSource*, PeakData> cache(256000);
    return cache;
}

} // namespace

void PeakDataThread::appendPeakData(const FloatVector& min, const FloatVector& max, unsigned int frames)
{
    // A batch queued before cancel() can still arrive after it; the cleared source turns it into a
    // no-op.
    if (!mSource || !mRecord)
        return;
    mRecord->append(min, max, frames);
    mSource->notifyPeakDataAdded();
}

void PeakDataThread::savePeakData()
{
    PeakData* record = mRecord;
    // Ownership leaves the thread here, so its destructor does not delete a record that the pool
    // holds.
    mRecord = nullptr;
    if (!mSource) {
        delete record;
        return;
    }
    PeakDataSource* source = mSource;
    record->buildLevels();
    PeakDataSource::insertIntoPool(source, record);
    // Cleared before saving: savePeakDataFile takes its record from currentPeakData, which prefers
    // mPending, and that thread no longer has a record.
    source->mPending = nullptr;
    source->savePeakDataFile(source->peakFilePath());
    mSource = nullptr;
}

FileBasedPeakDataThread::FileBasedPeakDataThread(const QString& audioPath, PeakDataSource* source, PeakData* record)
    : mGenerator(new PeakDataGenerator)
{
    mSource = source;
    mRecord = record;
    mGenerator->setSoundFilePath(audioPath);
    // Replaces the smaller block size set by the generator's constructor; larger blocks mean fewer
    // batches.
    mGenerator->setBlockSize(0x400000);
    // Batches and the completion reach this object on the creating thread, queued.
    connect(mGenerator, &PeakDataGenerator::newPeakDataGenerated, this, &FileBasedPeakDataThread::appendBatch,
            Qt::QueuedConnection);
    connect(mGenerator, &PeakDataGenerator::completed, this, [this] { savePeakData(); }, Qt::QueuedConnection);
    connect(this, &QThread::finished, this, &QObject::deleteLater, Qt::QueuedConnection);
    // Started last, once the members and connections the run relies on are in place.
    start(InheritPriority);
}

FileBasedPeakDataThread::~FileBasedPeakDataThread()
{
    // The finished signal is emitted from the worker just before it ends, so the thread must be
    // waited for before its generator is deleted.
    wait();
    delete mGenerator;
    delete mRecord;
}

void FileBasedPeakDataThread::run()
{
    mGenerator->readFile();
}

void FileBasedPeakDataThread::appendBatch(FloatVector min, FloatVector max, unsigned int frames)
{
    appendPeakData(min, max, frames);
}

void FileBasedPeakDataThread::cancel()
{
    // Cleared first, so that batches or a completion already queued no longer reach the source.
    // The object is not deleted here; the finished connection sees to that.
    mSource = nullptr;
    mGenerator->cancel();
    wait();
}

PeakDataSource::~PeakDataSource()
{
    // The pool and a running thread hold this object's raw address, so both must let go of it
    // before it is gone.
    discardPeakData();
}

PeakDataThread* PeakDataSource::generatePeakData()
{
    const QString path = audioFilePath();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.size() == 0)
        return nullptr;
    SoundSystem* files = globalSoundSystem();
    Zevo::System* system = files ? files->system() : nullptr;
    Zevo::Sound* sound = nullptr;
    ZEVO_CREATESOUNDEXINFO exinfo;
    std::memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = int(sizeof(exinfo));
    exinfo.decodebuffersize = 4096;
    const QByteArray name = path.toUtf8();
    const int result = system ? LOG_ZEVO_ERROR(system->createStream(name.constData(),
                                    ZEVO_OPENONLY | ZEVO_ACCURATETIME, &exinfo, &sound))
                              : int(ZEVO_ERR_NOT_READY);
    if (result != ZEVO_OK) {
        QString text = QStringLiteral("Sarnel could not load the audio file \"%1\".").arg(path);
        if (result == ZEVO_ERR_TRUNCATED)
            text += QStringLiteral(" Please make sure the file path is less than 255 characters by either replace the "
                                   "audio file with one of shorter name or move the project to a shallower location.");
        writeLog(LogCategoryGeneral, LogLevelError, text);
        return nullptr;
    }
    // The stream is opened just for the length and the channel count. Errors here are only logged;
    // waveformLines draws nothing for a record whose length stays 0.
    unsigned int frames = 0;
    int channels = 0;
    LOG_ZEVO_ERROR(sound->getLength(&frames, ZEVO_TIMEUNIT_PCM));
    LOG_ZEVO_ERROR(sound->getFormat(nullptr, nullptr, &channels, nullptr));
    LOG_ZEVO_ERROR(sound->release());
    // The file's modification time goes into the record and from there into the peak file, where
    // loading compares it with the audio.
    auto* record = new PeakData(frames, channels, 100.0, info.lastModified());
    return new FileBasedPeakDataThread(path, this, record);
}

bool PeakDataSource::ensurePeakData()
{
    // True also during a generation, when the record may be only partly filled.
    if (mPending || poolLookup(this))
        return true;
    if (loadPeakDataFile(peakFilePath(), audioFilePath()))
        return true;
    // The file thread's completion is queued, so it cannot clear mPending before this assignment.
    // If no thread was started, the next call tries again.
    mPending = generatePeakData();
    return mPending != nullptr;
}

void PeakDataSource::discardPeakData()
{
    if (mPending) {
        PeakDataThread* pending = mPending;
        mPending = nullptr;
        pending->cancel();
    }
    // Taking a record out of the pool passes its ownership to the caller; deleting null does
    // nothing.
    delete takeFromPool(this);
}

// The pointer is borrowed: a later insertion into the pool may evict and delete the record.
PeakData* PeakDataSource::currentPeakData() const
{
    if (mPending)
        return mPending->record();
    return pool().object(const_cast<PeakDataSource*>(this));
}

bool PeakDataSource::savePeakDataFile(const QString& path)
{
    const PeakData* record = currentPeakData();
    if (!record || path.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Order and widths must match what loadPeakDataFile reads. The time stamp is stored in whole
    // seconds.
    stream << kFileMagic << kFileVersion << quint32(12) << quint32(record->timeStamp().toTime_t())
           << qint32(record->channels()) << quint32(record->totalFrames());
    record->writeTo(stream);
    if (stream.status() != QDataStream::Ok)
        return false;
    // A peak file cut short by a full disk would be read as the audio's peaks: it is replaced only whole.
    QString error;
    return DurableFile::writeWhole(path, bytes, error);
}

bool PeakDataSource::loadPeakDataFile(const QString& peakPath, const QString& audioPath)
{
    if (peakPath.isNull() || audioPath.isEmpty() || !QFileInfo::exists(audioPath))
        return false;
    QFile file(peakPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDataStream stream(&file);
    quint32 magic = 0, version = 0, skipped = 0, stamp = 0, total = 0;
    qint32 channels = 0;
    stream >> magic >> version >> skipped >> stamp;
    // A stamp that differs from the audio's modification time marks the peaks as stale; false then
    // lets ensurePeakData generate new ones.
    if (stream.status() != QDataStream::Ok || magic != kFileMagic || version != kFileVersion
        || stamp != QFileInfo(audioPath).lastModified().toTime_t())
        return false;
    stream >> channels >> total;
    if (stream.status() != QDataStream::Ok)
        return false;
    PeakData* record = PeakData::readFrom(stream, total, channels, QDateTime::fromTime_t(stamp));
    if (!record)
        return false;
    record->buildLevels();
    insertIntoPool(this, record);
    return true;
}

void PeakDataSource::waveformLines(QVector<QLineF>& lines, const QRectF& item, double loopWidth, double offset,
                                   const QRectF& exposed)
{
    if (loopWidth <= 0.0 || !ensurePeakData())
        return;
    const PeakData* record = currentPeakData();
    if (!record || record->totalFrames() == 0)
        return;
    // Frames are counted in doubles: a record may hold up to 2^32 - 1 of them, past what an int holds.
    const double total = record->totalFrames();
    // A record of 48,000 frames over a loop width of 480 has 100 frames per pixel. With offset 400
    // and an exposed width of 200 from x = 0, s is 40,000, e is 60,001, g is 48,000 and wrapped is
    // 12,001. Frames 40,000 to 48,000 are drawn from x = 0, then frames 0 to 12,001 from x = 80,
    // where the loop starts over.
    const double p = total / loopWidth;
    const QRectF r = exposed.isValid() ? exposed : QRectF(0.0, item.top(), loopWidth, item.height());
    const double s = std::fmod(std::round(offset) + r.x(), loopWidth) * p;
    const double e = std::ceil(r.width() * p) + 1 + s;
    const double g = std::min(total, e);
    const double wrapped = std::max(0.0, std::min(e - g, total));
    if (std::round(s) < std::round(g))
        waveformLinesForRange(lines, item.height(), 0.0, p, std::round(s), std::round(g));
    if (std::round(wrapped) != 0.0)
        waveformLinesForRange(lines, item.height(), (g - s) / p, p, 0.0, std::round(wrapped));
}

void PeakDataSource::waveformLinesForRange(QVector<QLineF>& lines, double height, double x0, double framesPerPixel,
                                           double start, double end)
{
    const PeakData* record = currentPeakData();
    if (!record)
        return;
    const double total = record->totalFrames();
    start = std::max(0.0, std::min(start, total));
    end = std::max(start, std::min(end, total));
    const QString path = audioFilePath();
    // The record is too coarse for this zoom, so the range is read again from the audio, on the
    // calling thread. At 25 frames per pixel it gets one peak per 25 frames; below 1 frame per
    // pixel it stays at one peak per frame.
    if (record->framesPerPeak() > framesPerPixel && !path.isNull()) {
        const double r = std::max(framesPerPixel, 1.0);
        PeakDataGenerator generator;
        generator.setSoundFilePath(path);
        generator.setResolution(r, false);
        generator.setRange(unsigned(start), unsigned(end));
        generator.readFile();
        PeakData fine(0, generator.channelCount(), r, QDateTime::currentDateTime());
        fine.append(generator.minima(), generator.maxima(), unsigned(end - start));
        // The fine record begins at `start`, so its frames are counted from 0.
        fine.appendLines(x0, height, framesPerPixel, 0.0, end - start, lines);
        return;
    }
    record->appendLines(x0, height, framesPerPixel, start, end, lines);
}

void PeakDataSource::insertIntoPool(PeakDataSource* source, PeakData* record)
{
    QCache<PeakDataSource*, PeakData>& cache = pool();
    const int cost = record->costInKB();
    // QCache deletes an object at once when its cost exceeds the limit, so the limit has to grow
    // before the insertion.
    if (cache.maxCost() < cost) {
        logQtWarning(QStringLiteral("Readjusting peak data pool size from %1 kB to %2 kB").arg(cache.maxCost()).arg(cost));
        cache.setMaxCost(cost);
    }
    // Deletes the source's earlier record; `record` must therefore not be the one already pooled.
    cache.remove(source);
    cache.insert(source, record, cost);
}

PeakData* PeakDataSource::poolLookup(PeakDataSource* source)
{
    return pool().object(source);
}

PeakData* PeakDataSource::takeFromPool(PeakDataSource* source)
{
    return pool().take(source);
}

int PeakDataSource::poolLimitKB()
{
    return pool().maxCost();
}

int PeakDataSource::poolTotalKB()
{
    return pool().totalCost();
}
