#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QString>

#include <dlfcn.h>

// How a failure test's disk fails: the write of a file at its start or half-way through it (a full disk), or one
// sync, rename or close (an I/O error).
enum class Failure { WriteAtStart, WriteHalfWay, Sync, Rename, Close };

// The system call a failure fails, or null for a failed write.
inline const char* callOf(Failure failure)
{
    switch (failure) {
    case Failure::Sync:
        return "fsync";
    case Failure::Rename:
        return "rename";
    case Failure::Close:
        return "close";
    default:
        return nullptr;
    }
}

// Sets the disk's variables (without their "ZEVO_" start) for as long as it lives; nothing fails after.
class FailingDisk
{
public:
    FailingDisk(const QString& folder, const QMap<QString, QString>& variables)
    {
        set(QStringLiteral("FULL_DISK_DIR"), QFileInfo(folder).canonicalFilePath());
        for (auto it = variables.cbegin(); it != variables.cend(); ++it)
            set(it.key(), it.value());
        reload();
    }
    ~FailingDisk()
    {
        for (const QByteArray& name : qAsConst(mNames))
            qunsetenv(name.constData());
        reload();
    }

private:
    void set(const QString& name, const QString& value)
    {
        mNames.append("ZEVO_" + name.toLatin1());
        qputenv(mNames.last().constData(), value.toUtf8());
    }
    static void reload()
    {
        if (auto* load = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "zevo_full_disk_reload")))
            load();
    }
    QList<QByteArray> mNames;
};
