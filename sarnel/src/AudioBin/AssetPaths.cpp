#include "AssetPaths.h"

#include "ManagedObjectXmlWriter.h"

#include <QFile>

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

bool isDirectoryPath(const QString& path)
{
    // Relative as QDir::isRelativePath answers here (resource paths start with ":"), without
    // the file-information object it builds: re-rooting asks this for every asset.
    if (!path.startsWith(QLatin1Char('/')) && !path.startsWith(QLatin1Char(':')))
        return path.endsWith(QLatin1Char('/'));
    return QFileInfo(path).isDir();
}

QString lastPathComponent(const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}

QString parentFolderPathOf(const QString& path)
{
    static const QRegularExpression pattern(QStringLiteral("(.*\\/)([^\\/]+\\/?)$"));
    const QRegularExpressionMatch match = pattern.match(path);
    return match.hasMatch() ? match.captured(1) : QString();
}

bool isAcceptableAssetPath(const QString& path)
{
    if (path.isEmpty())
        return true;
    if (path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')))
        return false;
    // A drive letter.
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).unicode() < 128 && path.at(0).isLetter())
        return false;
    // No empty part and no "..": read in place, since every asset's path is checked on each re-root.
    const int end = path.endsWith(QLatin1Char('/')) ? path.size() - 1 : path.size();
    int start = 0;
    while (start <= end) {
        int slash = path.indexOf(QLatin1Char('/'), start);
        if (slash < 0 || slash > end)
            slash = end;
        const QStringRef part = path.midRef(start, slash - start);
        if (part.isEmpty() || part == QLatin1String(".."))
            return false;
        start = slash + 1;
    }
    return true;
}

QString unstorableAssetPathRefusal(const QString& path)
{
    const QString reason = unstorableTextReason(path);
    if (reason.isEmpty())
        return {};
    // The path is shown on one line, its control characters replaced.
    QString shown = path;
    for (QChar& c : shown) {
        if (c.unicode() < 0x20)
            c = QChar(QChar::ReplacementCharacter);
    }
    return QStringLiteral("The asset path \"%1\" holds %2, which a project file cannot store.").arg(shown, reason);
}

namespace {

// The path with every existing part's links resolved; the part that does not exist yet is
// appended unchanged. Empty when nothing of it exists.
QString resolvedPath(const QString& path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    while (!existing.isEmpty()) {
        const QFileInfo info(existing);
        if (info.exists() || info.isSymLink()) {
            const QString canonical = info.canonicalFilePath();
            // A dangling link resolves to nothing: judge it as leading nowhere safe.
            if (canonical.isEmpty())
                return QString();
            return rest.isEmpty() ? canonical : canonical + QLatin1Char('/') + rest;
        }
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return QString();
        const QString name = existing.mid(slash + 1);
        rest = rest.isEmpty() ? name : name + QLatin1Char('/') + rest;
        existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
        if (existing == QLatin1String("/") && !QFileInfo::exists(existing))
            return QString();
    }
    return QString();
}

} // namespace

namespace {

bool resolvedPathStaysInside(const QString& path, const QDir& folder)
{
    const QString root = resolvedPath(folder.absolutePath());
    const QString target = resolvedPath(path);
    if (root.isEmpty() || target.isEmpty())
        return false;
    if (target == root)
        return true;
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return target.startsWith(prefix);
}

} // namespace

bool pathStaysInsideFolder(const QString& path, const QDir& folder)
{
    const QString root = QDir::cleanPath(folder.absolutePath());
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (target == root)
        return true;
    if (!target.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/')))
        return resolvedPathStaysInside(path, folder);
    // Below the folder by its text: inside unless a part below the folder is a link.
    QString current = root;
    const QStringList parts = target.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        const QFileInfo info(current);
        if (info.isSymLink())
            return resolvedPathStaysInside(path, folder);
        if (!info.exists())
            return true; // the rest does not exist yet
    }
    return true;
}

bool assetFileStaysInsideFolder(const QString& path, const QDir& folder)
{
    if (pathStaysInsideFolder(path, folder))
        return true;
    const QFileInfo file(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    const QString root = QDir::cleanPath(folder.absolutePath());
    const QString parent = file.absolutePath();
    const bool below = parent == root || parent.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
    return below && file.isSymLink() && QFileInfo(file.canonicalFilePath()).isFile()
        && pathStaysInsideFolder(parent, folder);
}

bool regularFileStamp(const QString& path, qint64* modifiedNs, qint64* size)
{
    // A direct stat: QFileInfo's times go through local-time conversion, which dominated the
    // checks of many files.
    struct stat info;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    *modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + qint64(info.st_mtim.tv_nsec);
    *size = qint64(info.st_size);
    return true;
}
