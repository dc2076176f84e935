#pragma once

#include "DurableFile.h"

#include <QByteArray>
#include <QIODevice>

// A device for writers that write through a QIODevice (and may go back to mend a header): its bytes go to a
// DurableFile, so the target is replaced only by a complete new file at commit(). A failed write fails the
// device's every later write and the commit; errorString() then names the target and the system's reason.
// A device closed or destroyed without a commit leaves the target as it was.
class DurableFileDevice : public QIODevice
{
public:
    explicit DurableFileDevice(const QString& target, QObject* parent = nullptr);
    ~DurableFileDevice() override;

    // Write-only; the target is not touched until the commit.
    bool open(OpenMode mode) override;
    // Puts what was written in the target's place and closes the device.
    bool commit();
    // Drops what was not committed.
    void close() override;

    bool isSequential() const override { return false; }
    qint64 size() const override { return mSize; }
    QString fileName() const { return mFile.fileName(); }
    bool failed() const { return !mFile.reason().isEmpty(); }
    // The descriptor of the file being written; -1 when not open.
    int handle() const { return mFile.handle(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool failWithReason();
    bool flushPending();

    DurableFile mFile;
    qint64 mSize = 0;
    // Small writes that follow each other, gathered into one write of the file.
    QByteArray mPending;
    qint64 mPendingAt = 0;
};
