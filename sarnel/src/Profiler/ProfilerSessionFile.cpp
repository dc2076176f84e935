#include "ProfilerSessionFile.h"

#include "ProfilerSessionData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

void ProfilerSessionFile::open()
{
    const QString filePath = path();
    mFile = std::make_unique<QFile>(filePath);
    if (!filePath.isEmpty())
        QDir().mkpath(QFileInfo(filePath).absolutePath());
    mFile->open(QIODevice::WriteOnly | QIODevice::Truncate);
}

void ProfilerSessionFile::write(const char* text, qint64 length)
{
    if (mFile && mFile->isOpen())
        mFile->write(text, length);
}

void ProfilerSessionFile::close()
{
    mFile.reset();
}
