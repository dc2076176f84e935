#pragma once

#include "SourceControl/SourceControlFileStat.h"

#include <QHash>
#include <QObject>
#include "SourceControl/CountingSemaphore.h"

// One request to a source-control system: it carries its inputs to the provider's worker
// thread, collects its results there and reports once, through resultChanged, when it is done.
// An empty error text means success.
class SourceControlOperation : public QObject
{
    Q_OBJECT

public:
    explicit SourceControlOperation(qint16 type = 0);

    // Run on the worker thread, prepare first. execute ends by emitting resultChanged once, after
    // its results are in place; a thrown Exception becomes the error text instead.
    virtual void prepare() { }
    virtual void execute() { }

    // Stores the error text and reports the operation as finished.
    void setError(const QString& text);
    QString errorText() const { return mErrorText; }
    unsigned int id() const { return mId; }
    void setId(unsigned int id) { mId = id; }
    qint16 type() const { return mType; }
    QList<SourceControlFileStat> modifiedFileStats() const { return mStats.values(); }

    // The worker marks the operation once prepare and execute have returned; whoever deletes an
    // operation that ran waits for that first, since resultChanged comes before the return.
    void markReturned() { mReturned.release(); }
    void waitUntilReturned() { mReturned.acquire(); mReturned.release(); }

public slots:
    void addModifiedFileStat(const SourceControlFileStat& fs);
    void addModifiedFileStat(const QList<SourceControlFileStat>& statList);

signals:
    void resultChanged();
    void modifiedFileStatAdded(const SourceControlFileStat& fs);

private:
    // Keyed by depotFile; a file the repository does not know has none and goes by its clientFile,
    // so that several of them do not collapse into one entry.
    QHash<QString, SourceControlFileStat> mStats;
    qint16 mType = 0;
    QString mErrorText;
    unsigned int mId = 0;
    CountingSemaphore mReturned;
};
