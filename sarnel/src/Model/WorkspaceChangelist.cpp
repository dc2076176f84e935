#include "WorkspaceChangelist.h"

#include "Framework/PathUtilities.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "PropertyDescription.h"

QString WorkspaceChangelist::lockedFileKey(const QString& path)
{
    QString key = path;
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return key.toCaseFolded();
}

void WorkspaceChangelist::addExplicitlyLockedFiles(const QStringList& paths)
{
    for (const QString& path : paths)
        mLockedKeys.insert(lockedFileKey(path));
    setPropertyValue("filesExplicitlyLocked", QStringList(mLockedKeys.begin(), mLockedKeys.end()));
}

void WorkspaceChangelist::removeExplicitlyLockedFile(const QString& path)
{
    if (!mLockedKeys.remove(lockedFileKey(path)))
        return;
    setPropertyValue("filesExplicitlyLocked", QStringList(mLockedKeys.begin(), mLockedKeys.end()));
}

bool WorkspaceChangelist::isFileExplicitlyLocked(const QString& path) const
{
    return mLockedKeys.contains(lockedFileKey(path));
}

QStringList WorkspaceChangelist::filesExplicitlyLocked() const
{
    QStringList files;
    for (const QString& key : stringListPropertyValue("filesExplicitlyLocked"))
        files.append(correctPathCase(key));
    return files;
}

void WorkspaceChangelist::clearExplicitlyLockedFiles()
{
    setPropertyValue("filesExplicitlyLocked", QStringList());
    mLockedKeys.clear();
}

void WorkspaceChangelist::propertyChanged(ManagedPropertyChangeEvent* event)
{
    // Keys only join here; they leave through the operations above.
    if (event->property()->description()->name == "filesExplicitlyLocked") {
        for (const QString& key : event->value().toStringList())
            mLockedKeys.insert(key);
    }
    ManagedObject::propertyChanged(event);
}
