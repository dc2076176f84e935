// Peak-data cache files (".pdc", a project's waveform cache) as the audio bin reads them: whatever bytes come are
// the peak file of a small audio file whose modification time the entry sets to the time stamp the bytes carry
// (so that the reader goes past that check); a record read is drawn as waveform lines at several zooms and
// discarded. A damaged file must be refused without sizing anything from counts the file does not back.
#include "AudioBin/PeakDataSource.h"
#include "fuzz_temp_folder.h"

#include <QByteArray>
#include <QFile>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <QVector>

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/time.h>

namespace {

[[noreturn]] void stop(const char* why)
{
    fprintf(stderr, "fuzz_peak_data: %s\n", why);
    abort();
}

class CacheSource : public PeakDataSource
{
public:
    CacheSource(const QString& audio, const QString& peak)
        : mAudio(audio)
        , mPeak(peak)
    {
    }
    ~CacheSource() override { discardPeakData(); }
    QString peakFilePath() const override { return mPeak; }
    QString audioFilePath() const override { return mAudio; }
    void notifyPeakDataAdded() override {}

private:
    QString mAudio;
    QString mPeak;
};

struct Files
{
    FuzzTempFolder folder { "zevo_fuzz_peak_data" };
    QString audio = QString::fromStdString(folder.file("sound.wav"));
    QString peak = QString::fromStdString(folder.file("sound.pdc"));
    Files()
    {
        // Never decoded: the peak file alone is read. A short mono 16-bit wave all the same.
        QByteArray wav("RIFF\x2c\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x44\xac\x00\x00\x88\x58\x01\x00"
                       "\x02\x00\x10\x00"
                       "data\x08\x00\x00\x00\x00\x10\x00\x20\x00\x30\x00\x40",
            52);
        QFile file(audio);
        if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size())
            stop("the audio file cannot be written");
    }
};

Files& files()
{
    static Files made;
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Files& f = files();
    if (size > 0x100000)
        return 0;
    {
        QFile peak(f.peak);
        if (!peak.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || peak.write((const char*)data, (qint64)size) != (qint64)size)
            stop("the peak file cannot be written");
    }
    // The audio file's time becomes the stamp at offset 12 (big-endian seconds).
    const uint32_t stamp = size >= 16
        ? (uint32_t)data[12] << 24 | (uint32_t)data[13] << 16 | (uint32_t)data[14] << 8 | (uint32_t)data[15]
        : 0;
    const struct timeval times[2] = { { (time_t)stamp, 0 }, { (time_t)stamp, 0 } };
    const QByteArray audioPath = f.audio.toLocal8Bit();
    if (utimes(audioPath.constData(), times) != 0)
        stop("the audio file's time cannot be set");

    CacheSource source(f.audio, f.peak);
    if (!source.loadPeakDataFile(f.peak, f.audio))
        return 0;
    const PeakData* record = source.currentPeakData();
    if (!record)
        stop("a peak file was read but no record is kept");
    QVector<QLineF> lines;
    for (double width : { 7.0, 300.0, 20000.0 }) {
        lines.clear();
        source.waveformLines(lines, QRectF(0, 0, width, 64), width, 3.0, QRectF());
    }
    lines.clear();
    source.waveformLinesForRange(lines, 64, 0, 0.5, 0, int(record->totalFrames() > 5000 ? 5000 : record->totalFrames()));
    return 0;
}
