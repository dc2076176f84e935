/*
 * Finds, compares, names and moves files whose paths may come with backslashes or in the wrong
 * letter case. Two ways of resolving a path exist side by side: case correction walks the
 * components and matches each against its folder's listing, leaving links as named, while the
 * containment test follows links and accepts a path whose end does not exist yet. Showing a file
 * tries the file manager over D-Bus first and the desktop's URL handler second. Answers reflect
 * the disk at the time of the call and reserve nothing.
 */
#include "PathUtilities.h"

#include "MakeUniqueName.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <QVector>

namespace {

// A backslash counts as a separator here, although the file system allows it in a name. The
// parameter is a copy, so the caller's text stays as it was.
QString toSlashes(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// The entry of the folder named like the component: the exact name when it exists, else the
// only entry that matches without letter case; empty when there is none or several.
QString matchComponent(const QString& folder, const QString& component)
{
    const QDir dir(folder);
    // An exact name returns before the folder is listed, so the listing is paid for only when the
    // case is wrong.
    if (component == QLatin1String(".") || component == QLatin1String("..") || dir.exists(component))
        return component;
    QString found;
    const QStringList entries
        = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.compare(component, Qt::CaseInsensitive) == 0) {
            // A second match makes the name ambiguous: with "Kick.wav" and "KICK.wav" on disk,
            // "kick.wav" resolves to neither.
            if (!found.isEmpty())
                return QString();
            found = entry;
        }
    }
    return found;
}

// The stored form of an absolute path when every component resolves, else a null text.
QString resolveExisting(const QString& absolutePath)
{
    // Skipping empty parts lets doubled slashes pass, and makes "/" resolve to itself with no
    // component to look up.
    const QStringList parts = absolutePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString resolved = QStringLiteral("/");
    for (const QString& part : parts) {
        const QString match = matchComponent(resolved, part);
        if (match.isEmpty())
            return QString();
        if (!resolved.endsWith(QLatin1Char('/')))
            resolved += QLatin1Char('/');
        resolved += match;
    }
    return resolved;
}

// The canonical form of a path that may not exist yet: its deepest existing ancestor is
// resolved through links, the rest is appended cleaned.
QString canonicalPath(const QString& path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList rest;
    // The existence test follows links, so a dangling link counts as missing and its name is kept
    // as plain text. With only "/a/b" existing, "/a/b/c/d" leaves "c" and "d" in the rest; if
    // "/a/b" links to "/x", the result is "/x/c/d".
    while (!QFileInfo::exists(existing)) {
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0) {
            existing = QStringLiteral("/");
            break;
        }
        rest.prepend(existing.mid(slash + 1));
        existing.truncate(slash);
    }
    QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = existing;
    for (const QString& part : rest)
        canonical += (canonical.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + part;
    return canonical;
}

const QString FileManagerService = QStringLiteral("org.freedesktop.FileManager1");

// Asks a running file manager over D-Bus; the call does not wait for it.
bool showInFileManager(const QString& method, const QString& path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Only a service already running counts. One that the bus could start on demand is treated as
    // absent, and the caller falls back to opening a folder.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(FileManagerService))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        FileManagerService, QStringLiteral("/org/freedesktop/FileManager1"), FileManagerService, method);
    call << QStringList { QUrl::fromLocalFile(path).toString() } << QString();
    // True means the message was queued, not that a window appeared.
    return bus.send(call);
}

} // namespace

QString correctPathCase(const QString& path)
{
    if (path.isEmpty())
        return path;
    const QString slashed = toSlashes(path);
    const QString absolute = QFileInfo(slashed).absoluteFilePath();
    const QString resolved = resolveExisting(QDir::cleanPath(absolute));
    if (!resolved.isNull())
        return resolved;

    if (slashed.endsWith(QLatin1Char('/'))) {
        const int slash = slashed.lastIndexOf(QLatin1Char('/'));
        return slashed.left(slash);
    }
    // Nothing matched as a whole, so the parent is corrected by recursion and the last name is
    // appended as given: "/HOME/Kits/new.wav" becomes "/home/kits/new.wav" when only "/home/kits"
    // exists. The recursion ends at the latest at the root, which always resolves.
    const QFileInfo info(absolute);
    // Both values go into one arg call, so a "%2" inside a folder name is not taken for a place
    // marker.
    return QStringLiteral("%1/%2").arg(correctPathCase(info.absolutePath()), info.fileName());
}

// Square brackets do not count, although QDir's name filters give them a meaning.
bool containsWildcard(const QString& text)
{
    static const QRegularExpression wildcard(QStringLiteral("[?*]"));
    return wildcard.match(text).hasMatch();
}

QStringList entriesMatching(const QDir& folder, const QStringList& filters, QDir::Filters kinds)
{
    if (filters.isEmpty())
        return folder.entryList(kinds, QDir::Unsorted);
    struct Test
    {
        QString text;
        bool suffix;
    };
    QVector<Test> tests;
    tests.reserve(filters.size());
    for (const QString& filter : filters) {
        const bool suffix = filter.startsWith(QLatin1String("*."));
        // The dot stays in the suffix: "*.wav" is kept as ".wav", which matches "Kick.WAV" but not
        // "kickwav".
        const QString text = suffix ? filter.mid(1) : filter;
        // Anything else of the wildcard syntax is left to QDir.
        static const QRegularExpression sSyntax(QStringLiteral("[*?\\[\\]\\\\]"));
        // One such filter sends the whole list to QDir, so a result never mixes the two ways of
        // matching.
        if (text.isEmpty() || sSyntax.match(text).hasMatch())
            return folder.entryList(filters, kinds, QDir::Unsorted);
        tests.append({ text, suffix });
    }
    QStringList matching;
    const QStringList names = folder.entryList(kinds, QDir::Unsorted);
    for (const QString& name : names) {
        for (const Test& test : qAsConst(tests)) {
            if (test.suffix ? name.endsWith(test.text, Qt::CaseInsensitive)
                            : name.compare(test.text, Qt::CaseInsensitive) == 0) {
                matching.append(name);
                // Stops at the first match, so a name that fits several filters is listed once.
                break;
            }
        }
    }
    return matching;
}

// Characters are replaced one for one, so the length stays the same: "A/B: Mix?" becomes "A=B=
// Mix=".
QString sanitizeFileName(const QString& name)
{
    QString result = name;
    result.replace(QLatin1Char('\\'), QLatin1Char('_'));
    for (const QChar c : QStringLiteral("\"/?<>:*|"))
        result.replace(c, QLatin1Char('='));
    return result;
}

QString fileManagerName()
{
    return QCoreApplication::translate("PathUtilities", "Explorer");
}

bool isPathInsideDirectory(const QString& path, const QDir& folder)
{
    return DirectoryContainment(folder).contains(path);
}

DirectoryContainment::DirectoryContainment(const QDir& folder)
    : mOuter(canonicalPath(toSlashes(folder.absolutePath())).toCaseFolded())
{
    // The separator keeps a sibling with the same beginning out: "/kits/" is no prefix of
    // "/kits2/a". The root already ends in one.
    if (!mOuter.endsWith(QLatin1Char('/')))
        mOuter += QLatin1Char('/');
}

bool DirectoryContainment::contains(const QString& path) const
{
    const QString slashed = toSlashes(path);
    // A relative path is never inside a folder, which is always taken absolute.
    if (slashed.isEmpty() || QDir::isRelativePath(slashed))
        return false;
    // Links are followed here too, so an entry inside the folder that links elsewhere counts as
    // outside. Case folding makes folders that differ only in letter case count as the same one.
    const QString inner = canonicalPath(slashed).toCaseFolded();
    // The folder itself: its path without the separator added.
    return inner.startsWith(mOuter) || inner == mOuter.leftRef(mOuter.size() - 1);
}

void revealInExplorer(const QString& path)
{
    const QFileInfo info(path);
    const QString absolute = info.absoluteFilePath();
    const bool isFolder = info.isDir();
    if (showInFileManager(isFolder ? QStringLiteral("ShowFolders") : QStringLiteral("ShowItems"), absolute))
        return;
    // The fallback cannot select a file and opens its parent folder instead. A path that does not
    // exist is handled like a file.
    QDesktopServices::openUrl(QUrl::fromLocalFile(isFolder ? absolute : info.absolutePath()));
}

QString timestampedFilePath(const QDir& folder, const QString& name)
{
    // Local time on a 24-hour clock, largest unit first, so names sort by time. Two calls within
    // one second with the same name give the same path.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss"));
    return folder.absoluteFilePath(QStringLiteral("%1-%2").arg(stamp, name));
}

QString removeFileSuffix(const QString& path)
{
    const int slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot before the last separator belongs to a folder: "/kits.v2/kick" stays whole, while
    // "a.tar.gz" becomes "a.tar". With neither dot nor separator both positions are -1, and the
    // path is returned too.
    if (dot <= slash)
        return path;
    return path.left(dot);
}

bool isSpecialFile(const QString& path)
{
    const QFileInfo info(path);
    // These tests follow links: a link to a FIFO counts as special, a dangling link does not.
    return info.exists() && !info.isFile() && !info.isDir();
}

bool filesEqual(const QString& first, const QString& second)
{
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return false;
    // Different sizes settle the answer without reading. Two empty files go on to the loop, where
    // the first read of 0 bytes makes them equal.
    if (a.size() != b.size())
        return false;
    char bufferA[2048];
    char bufferB[2048];
    for (;;) {
        // Both files advance in step, and only the bytes just read are compared. At 5000 bytes
        // each the reads give 2048, 2048, 904 and then 0, which ends the loop with true.
        const qint64 readA = a.read(bufferA, sizeof bufferA);
        const qint64 readB = b.read(bufferB, sizeof bufferB);
        if (readA < 0 || readB < 0 || readA != readB)
            return false;
        if (readA == 0)
            return true;
        if (memcmp(bufferA, bufferB, static_cast<size_t>(readA)) != 0)
            return false;
    }
}

bool moveToRecycleBin(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return false;
    // Adds the owner's write permission to those already set. A file whose permissions cannot be
    // changed, usually one owned by another user, is refused before anything is moved.
    if (!file.setPermissions(file.permissions() | QFileDevice::WriteOwner))
        return false;
    // Qt creates only the last level of the home trash folder; when the data folder above it is
    // missing, it falls back to a trash relative to the working directory.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || !QDir().mkpath(dataHome))
        return false;
    QString pathInTrash;
    // The path reported back shows which trash Qt chose, so success is claimed only after it has
    // been checked.
    if (!QFile::moveToTrash(path, &pathInTrash))
        return false;
    if (QDir::isRelativePath(pathInTrash)) {
        // Never leave the file in a trash inside the working directory: put it back.
        QFile::rename(pathInTrash, path);
        return false;
    }
    return true;
}

QString uniqueFilePath(const QString& folder, const QString& fileName, const QString& pattern)
{
    QStringList baseNames;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    // Base names are compared without their suffix, so "kick.aif" also takes the name "kick" from
    // a new "kick.wav". Hidden files count, folders do not.
    for (const QFileInfo& info : files)
        baseNames.append(info.completeBaseName());
    const QFileInfo name(fileName);
    // The base name runs to the last dot and the suffix follows it, so "a.tar.gz" is numbered as
    // "a.tar" and keeps "gz". The file is not created, so the name stays free only until something
    // else takes it.
    const QString unique = makeUniqueName(name.completeBaseName(), baseNames, pattern);
    return QStringLiteral("%1/%2.%3").arg(folder, unique, name.suffix());
}
