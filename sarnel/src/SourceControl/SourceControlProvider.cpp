#include "SourceControlProvider.h"

#include <QCoreApplication>

QString SourceControlProvider::unsupportedText()
{
    return QCoreApplication::translate("SourceControlProvider", "Source control is not available for this project.");
}

QString SourceControlProvider::name() const
{
    return QCoreApplication::translate("SourceControlProvider", "Source Control");
}

SourceControlFileStat SourceControlProvider::cachedFileStat(const QString& path) const
{
    Q_UNUSED(path);
    return {};
}

void SourceControlProvider::trackFile(const QString& path)
{
    Q_UNUSED(path);
}

bool SourceControlProvider::remove(const QString& path, QString& error)
{
    Q_UNUSED(path);
    error = unsupportedText();
    return false;
}

bool SourceControlProvider::checkout(const QString& path, bool lock, QString& error)
{
    Q_UNUSED(path);
    Q_UNUSED(lock);
    error = unsupportedText();
    return false;
}

bool SourceControlProvider::revert(const QString& path, bool unchangedOnly, QString& error)
{
    Q_UNUSED(path);
    Q_UNUSED(unchangedOnly);
    error = unsupportedText();
    return false;
}

unsigned int SourceControlProvider::lock(const QStringList& paths)
{
    Q_UNUSED(paths);
    return 0;
}

unsigned int SourceControlProvider::unlock(const QStringList& paths)
{
    Q_UNUSED(paths);
    return 0;
}

bool SourceControlProvider::rename(const QString& source, const QString& target, QString& error)
{
    Q_UNUSED(source);
    Q_UNUSED(target);
    error = unsupportedText();
    return false;
}

bool SourceControlProvider::refreshFileStats(const QStringList& paths, QString& error)
{
    Q_UNUSED(paths);
    error = unsupportedText();
    return false;
}

unsigned int SourceControlProvider::identifyLocalChanges(const QStringList& paths)
{
    Q_UNUSED(paths);
    return 0;
}

void SourceControlProvider::requestFolderStats(const QStringList& folders)
{
    Q_UNUSED(folders);
}

void SourceControlProvider::requestFileStats(const QStringList& paths)
{
    Q_UNUSED(paths);
}

SourceControlProvider* sourceControlProviderOf(ManagedObject* object)
{
    return qobject_cast<SourceControlProvider*>(object);
}
