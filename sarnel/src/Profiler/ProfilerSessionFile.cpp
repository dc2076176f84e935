/*
 * Writes one recording file through a single QFile and keeps the reason of the first failure.
 * open(), write() and close() run in that order and share mError: once it is set, write() drops
 * what it is given and close() removes the file. fail() is the one place that sets it, logs it and
 * tells the session's data.
 */
#include "ProfilerSessionFile.h"

#include "Framework/FileOperator.h"
#include "Framework/Log.h"
#include "ProfilerSessionData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <cerrno>
#include <cstring>

ProfilerSessionFile::ProfilerSessionFile(ProfilerSessionData* data, const QString& name, double startTime)
    : mData(data)
    , mName(name)
    , mStartTime(startTime)
{
}

ProfilerSessionFile::~ProfilerSessionFile() = default;

QString ProfilerSessionFile::path() const
{
    return mData ? mData->resolveFilePath(mName) : QString();
}

bool ProfilerSessionFile::isOpen() const
{
    return mFile != nullptr;
}

void ProfilerSessionFile::fail(const QString& reason)
{
    // A later failure, such as a close after a failed sync, must not replace the first cause.
    if (!mError.isEmpty())
        return;
    mError = QCoreApplication::translate("DurableFile", "Failed to write \"%1\": %2")
                 .arg(QDir::toNativeSeparators(QFileInfo(mFile->fileName()).absoluteFilePath()), reason);
    writeLog(LogCategoryGeneral, LogLevelError, mError);
    if (mData)
        emit mData->recordingFileFailed(mError);
}

void ProfilerSessionFile::open()
{
    const QString filePath = path();
    mFile = std::make_unique<QFile>(filePath);
    mError.clear();
    // Without session data the path is empty: no folder is made and the open below fails.
    if (!filePath.isEmpty())
        QDir().mkpath(QFileInfo(filePath).absolutePath());
    // Unbuffered: each write goes to the descriptor, whose failure gives the system's reason.
    if (!mFile->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        fail(mFile->errorString());
}

void ProfilerSessionFile::write(const char* text, qint64 length)
{
    QString reason;
    if (mFile && mFile->isOpen() && mError.isEmpty() && !writeAllBytes(mFile->handle(), text, length, -1, reason))
        fail(reason);
}

void ProfilerSessionFile::close()
{
    if (mFile && mFile->isOpen()) {
        // The sync needs the descriptor, so it comes before close(); an earlier error already
        // condemns the file.
        if (mError.isEmpty() && ::fsync(mFile->handle()) != 0)
            fail(QString::fromLocal8Bit(std::strerror(errno)));
        mFile->close();
        if (mError.isEmpty() && mFile->error() != QFileDevice::NoError)
            fail(mFile->errorString());
        // A file that could not be written whole is not left to be replayed as if it were.
        if (!mError.isEmpty())
            mFile->remove();
    }
    // Also drops a QFile whose open failed; mError stays readable until the next open().
    mFile.reset();
}
