/*
 * Lists and tests the files of one content folder by extension. The two listings turn the
 * extensions into wildcard filters and return absolute paths, while matches judges a path by its
 * text alone, so it also works for a file that does not exist yet.
 */
#include "ContentFolder.h"

#include "PathUtilities.h"

#include <QRegularExpression>

ContentFolder::ContentFolder(const QDir& folder, const QStringList& extensions)
    : mFolder(folder)
    , mExtensions(extensions)
{
}

QStringList ContentFolder::files() const
{
    // The extension "txt" becomes the filter "*.txt".
    QStringList filters;
    for (const QString& extension : mExtensions)
        filters.append(QStringLiteral("*.%1").arg(extension));
    QStringList paths;
    const QStringList names = entriesMatching(mFolder, filters, QDir::Files);
    for (const QString& name : names)
        paths.append(mFolder.absoluteFilePath(name));
    return paths;
}

QStringList ContentFolder::foldersNamedAsFiles() const
{
    if (mExtensions.isEmpty())
        return {};
    QStringList filters;
    for (const QString& extension : mExtensions)
        filters.append(QStringLiteral("*.%1").arg(extension));
    QStringList paths;
    for (const QString& name : entriesMatching(mFolder, filters, QDir::Dirs | QDir::NoDotAndDotDot))
        paths.append(mFolder.absoluteFilePath(name));
    return paths;
}

bool ContentFolder::matches(const QString& path) const
{
    if (!isPathInsideDirectory(path, mFolder))
        return false;
    if (mExtensions.isEmpty())
        return true;
    // The extensions "txt" and "xml" give the pattern .*\.(txt|xml)$, so "a.xml" matches and
    // "a.xml.bak" does not.
    const QRegularExpression pattern(QStringLiteral(".*\\.(%1)$").arg(mExtensions.join(QLatin1Char('|'))));
    return pattern.match(path).hasMatch();
}
