#pragma once

#include "PeakData.h"

#include <QLineF>
#include <QRectF>
#include <QString>
#include <QThread>
#include <QVector>

class PeakDataGenerator;
class PeakDataSource;

// A running generation of one source's peaks.
class PeakDataThread
{
public:
    virtual ~PeakDataThread() = default;
    PeakDataSource* source() const { return mSource; }
    PeakData* record() const { return mRecord; }
    // Detaches the source and stops the worker after its current block; blocks until it ended.
    virtual void cancel() = 0;
    void appendPeakData(const FloatVector& min, const FloatVector& max, unsigned int frames);
    void savePeakData();

protected:
    PeakDataSource* mSource = nullptr;
    PeakData* mRecord = nullptr;
};

// Generates the peaks of an audio file on a thread of its own; batches and completion come back
// to the creating thread through queued signals. Deletes itself when done.
class FileBasedPeakDataThread : public QThread, public PeakDataThread
{
    Q_OBJECT
public:
    FileBasedPeakDataThread(const QString& audioPath, PeakDataSource* source, PeakData* record);
    ~FileBasedPeakDataThread() override;
    void cancel() override;

protected:
    void run() override;

private slots:
    void appendBatch(FloatVector min, FloatVector max, unsigned int frames);

private:
    PeakDataGenerator* mGenerator;
};

// An object whose waveform the tool draws: its peaks come from its running generation, the
// process-wide pool, its peak file, or a new generation, in that order.
class PeakDataSource
{
public:
    PeakDataSource() = default;
    virtual ~PeakDataSource();

    virtual PeakDataThread* generatePeakData();
    // Empty when the source keeps no peak file.
    virtual QString peakFilePath() const = 0;
    virtual QString audioFilePath() const = 0;
    virtual void notifyPeakDataAdded() = 0;

    bool ensurePeakData();
    void discardPeakData();
    bool loadPeakDataFile(const QString& peakPath, const QString& audioPath);
    bool savePeakDataFile(const QString& path);
    // The pending or pooled record; null when there is none.
    PeakData* currentPeakData() const;
    PeakDataThread* pendingGeneration() const { return mPending; }

    void waveformLines(QVector<QLineF>& lines, const QRectF& item, double loopWidth, double offset,
                       const QRectF& exposed);
    // Frames `start` to `end` of the record (clamped to it), drawn from `x0` on.
    void waveformLinesForRange(QVector<QLineF>& lines, double height, double x0, double framesPerPixel,
                               double start, double end);

    // The pool of records, in kB; its limit starts at 256,000 kB and only grows.
    static void insertIntoPool(PeakDataSource* source, PeakData* record);
    static PeakData* poolLookup(PeakDataSource* source);
    static PeakData* takeFromPool(PeakDataSource* source);
    static int poolLimitKB();
    static int poolTotalKB();

private:
    friend class PeakDataThread;
    PeakDataThread* mPending = nullptr;
};
