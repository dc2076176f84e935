#pragma once

#include <QString>

#include <memory>

class QFile;
class ProfilerSessionData;

// One file of captured API commands, "apicommands-NNNN.txt": open while its recording runs.
class ProfilerSessionFile
{
public:
    ProfilerSessionFile(ProfilerSessionData* data, const QString& name, double startTime);
    ~ProfilerSessionFile();

    QString name() const { return mName; }
    double startTime() const { return mStartTime; }
    QString path() const;
    bool isOpen() const;

    // Creates the file (truncating); a file that cannot be opened stays listed, its writes fail. The file is
    // written in place: the session moves it while it is written.
    void open();
    void write(const char* text, qint64 length);
    // Syncs and closes the file; a write, sync or close that failed is logged and kept as the error, and the
    // file removed.
    void close();
    // The file and the system's reason of the first failure; empty when none.
    QString errorString() const { return mError; }

private:
    ProfilerSessionData* mData;
    QString mName;
    double mStartTime;
    std::unique_ptr<QFile> mFile;
    QString mError;

    void fail(const QString& reason);
};
