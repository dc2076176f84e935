#include "UserDataPath.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QString>

namespace {

QString userDataBase()
{
    for (const char* name : { "LOCALAPPDATA", "APPDATA", "XDG_DATA_HOME" }) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return qEnvironmentVariable("HOME") + QStringLiteral("/.local/share");
}

// Creation time where the file system records one, else the modification time.
QDateTime creationTime(const QFileInfo& info)
{
    const QDateTime birth = info.birthTime();
    return birth.isValid() ? birth : info.lastModified();
}

bool isOlderThan(const QFileInfo& info, const QDateTime& cutOff)
{
    return creationTime(info) < cutOff && info.lastModified() < cutOff;
}

void removeOlderThan(const QDir& folder, int days, const QDateTime& cutOff)
{
    if (!folder.exists())
        return;

    // Linked folders are not followed: what they point to lies outside the folder being aged.
    const QFileInfoList folders =
        folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo& info : folders) {
        removeOlderThan(QDir(info.absoluteFilePath()), days, cutOff);
        // Removes the folder only when everything in it has gone by now.
        if (isOlderThan(info, cutOff))
            folder.rmdir(info.fileName());
    }

    const QFileInfoList files = folder.entryInfoList(QDir::Files, QDir::Unsorted);
    for (const QFileInfo& info : files) {
        if (isOlderThan(info, cutOff))
            QFile::remove(info.absoluteFilePath());
    }
}

} // namespace

QString userDataPath(const QString& subFolder)
{
    QString path = userDataBase() + QStringLiteral("/Zevo Sarnel");
    if (!subFolder.isNull())
        path += QLatin1Char('/') + subFolder;
    QDir().mkpath(path);
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString applicationDirectory()
{
    return QCoreApplication::applicationDirPath();
}

void removeEntriesOlderThan(const QDir& folder, int days)
{
    removeOlderThan(folder, days, QDateTime::currentDateTime().addDays(-days));
}
