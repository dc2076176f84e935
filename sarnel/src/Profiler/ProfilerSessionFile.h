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

    // Creates the file (truncating); a file that cannot be opened stays listed, its writes fail.
    void open();
    void write(const char* text, qint64 length);
    void close();

private:
    ProfilerSessionData* mData;
    QString mName;
    double mStartTime;
    std::unique_ptr<QFile> mFile;
};
