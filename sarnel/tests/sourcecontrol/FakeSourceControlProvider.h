#pragma once

#include "SourceControl/SourceControlProvider.h"

#include <QHash>
#include <QSet>
#include <QStringList>

// A provider scripted by the test: file states by path, operations that fail, and a log of
// every call. A revert reports the file as changed and the revert as complete, as a real
// provider does.
class FakeSourceControlProvider : public SourceControlProvider
{
public:
    QHash<QString, SourceControlFileStat> stats;
    QSet<QString> failing; // operation names that fail: "refresh", "checkout", "revert", "rename", "remove"
    QStringList calls;

    SourceControlFileStat cachedFileStat(const QString& path) const override
    {
        SourceControlFileStat stat = stats.value(path);
        if (stat.clientFile.isEmpty())
            stat.clientFile = path;
        return stat;
    }
    bool refreshFileStats(const QStringList& paths, QString& error) override
    {
        return record(QStringLiteral("refresh %1").arg(paths.join(QLatin1Char(','))), QStringLiteral("refresh"), error);
    }
    bool checkout(const QString& path, bool lock, QString& error) override
    {
        return record(QStringLiteral("checkout %1%2").arg(path, lock ? QStringLiteral(" lock") : QString()),
            QStringLiteral("checkout"), error);
    }
    bool revert(const QString& path, bool unchangedOnly, QString& error) override
    {
        if (!record(QStringLiteral("revert %1%2").arg(path, unchangedOnly ? QStringLiteral(" unchanged") : QString()),
                QStringLiteral("revert"), error))
            return false;
        emit fileReverted(path, true);
        emit revertCompleted();
        return true;
    }
    bool rename(const QString& source, const QString& target, QString& error) override
    {
        return record(QStringLiteral("rename %1 %2").arg(source, target), QStringLiteral("rename"), error);
    }
    bool remove(const QString& path, QString& error) override
    {
        return record(QStringLiteral("remove %1").arg(path), QStringLiteral("remove"), error);
    }

private:
    bool record(const QString& call, const QString& operation, QString& error)
    {
        calls.append(call);
        if (!failing.contains(operation))
            return true;
        error = QStringLiteral("%1 failed").arg(operation);
        return false;
    }
};
