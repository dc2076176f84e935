#include "FileSystem.h"
#include "DurableFile.h"

#include "FileOperator.h"
#include "PathUtilities.h"
#include "TemporaryDirectory.h"
#include "UserDataPath.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#include <dirent.h>

FileSystem::FileSystem(QObject* parent)
    : QObject(parent)
    , mSourceDirectory(QString())
    , mTemporaryDirectory(std::make_unique<TemporaryDirectory>(
          userDataPath(QStringLiteral("UnsavedProjects")) + QStringLiteral("/Project-XXXXXX")))
    , mFileOperator(defaultFileOperator())
{
    if (mTemporaryDirectory->isValid())
        mSourceDirectory = QDir(mTemporaryDirectory->path());
}

FileSystem::~FileSystem()
{
    if (removeUnsavedDirectoryOnClose)
        removeUnsavedDirectory();
}

void FileSystem::setSourceDirectory(const QDir& folder)
{
    mSourceDirectory = folder;
    emit sourceDirectoryChanged();
}

QDir FileSystem::unsavedDirectory() const
{
    return QDir(mSourceDirectory.filePath(QStringLiteral(".unsaved")));
}

bool FileSystem::isUnsavedProject() const
{
    return mTemporaryDirectory->isValid()
        && isPathInsideDirectory(mSourceDirectory.absolutePath(), *mTemporaryDirectory);
}

QString FileSystem::temporaryDirectoryPath() const
{
    return mTemporaryDirectory->isValid() ? mTemporaryDirectory->absolutePath() : QString();
}

void FileSystem::removeTemporaryDirectory()
{
    if (!isUnsavedProject())
        mTemporaryDirectory->remove();
}

void FileSystem::removeFoldersOfClosedProject()
{
    if (removeUnsavedDirectoryOnClose)
        removeUnsavedDirectory();
    if (!isUnsavedProject() || removeUnsavedDirectoryOnClose)
        mTemporaryDirectory->remove();
}

void FileSystem::addContentType(uint type, const ContentTypeRegistration& registration)
{
    mRegistrations.append(qMakePair(type, registration));
}

QDir FileSystem::contentDirectory(uint type) const
{
    for (auto it = mRegistrations.crbegin(); it != mRegistrations.crend(); ++it) {
        if (it->first != type)
            continue;
        const QString path = QDir::cleanPath(mSourceDirectory.absoluteFilePath(it->second.folderPattern));
        QDir().mkpath(path);
        return QDir(path);
    }
    return mSourceDirectory;
}

QStringList FileSystem::expandFolderPattern(
    const QDir& folder, QStringList components, const QString& prefix, bool create)
{
    QStringList result;
    if (components.isEmpty())
        return result;
    const QString first = components.takeFirst();
    // An empty component (a doubled or trailing "/") matches no folder.
    if (first.isEmpty())
        return result;
    if (!containsWildcard(first) && create)
        folder.mkpath(first);

    // "." and ".." are listed too, so a component "." stands for the folder itself.
    const QStringList names = entriesMatching(folder, { first }, QDir::Dirs | QDir::Hidden);
    for (const QString& name : names) {
        const QString path = (prefix.isEmpty() ? QString() : prefix + QLatin1Char('/')) + name;
        if (components.isEmpty())
            result.append(path);
        else
            result += expandFolderPattern(QDir(folder.filePath(name)), components, path, create);
    }
    return result;
}

QList<ContentFolder> FileSystem::contentFolders(uint type) const
{
    return contentFolders(type, true);
}

QList<ContentFolder> FileSystem::contentFolders(uint type, bool create) const
{
    // Newest registration first; extensions of one pattern are merged in that order.
    QMap<QString, QStringList> patterns;
    for (auto it = mRegistrations.crbegin(); it != mRegistrations.crend(); ++it) {
        if (it->first == type)
            patterns[it->second.folderPattern] += it->second.extensions;
    }

    QList<ContentFolder> folders;
    for (auto it = patterns.cbegin(); it != patterns.cend(); ++it) {
        const QStringList relativePaths
            = expandFolderPattern(mSourceDirectory, it.key().split(QLatin1Char('/')), QString(), create);
        for (const QString& relative : relativePaths)
            folders.append(ContentFolder(
                QDir(QDir::cleanPath(mSourceDirectory.absoluteFilePath(relative))), it.value()));
    }
    return folders;
}

namespace {

// The system's reason why the folder cannot be listed; empty when it can, or when it does not exist.
QString folderReadError(const QString& path)
{
    DIR* folder = ::opendir(QFile::encodeName(path).constData());
    if (folder) {
        ::closedir(folder);
        return QString();
    }
    const int code = errno;
    return code == ENOENT || code == ENOTDIR ? QString() : qt_error_string(code);
}

} // namespace

QStringList FileSystem::unreadableContentFolders(uint type) const
{
    QStringList folders;
    const auto check = [&folders](const QString& path) {
        const QString reason = folderReadError(path);
        const QString text = QCoreApplication::translate("FileSystem", "%1 (a folder that cannot be read: %2)")
                                 .arg(QDir::toNativeSeparators(path), reason);
        if (!reason.isEmpty() && !folders.contains(text))
            folders.append(text);
    };
    for (const auto& registration : mRegistrations) {
        if (registration.first != type)
            continue;
        // The folders of the pattern's plain components, up to its first wildcard.
        QDir folder = mSourceDirectory;
        for (const QString& component : registration.second.folderPattern.split(QLatin1Char('/'))) {
            if (component.isEmpty() || containsWildcard(component))
                break;
            folder.setPath(folder.filePath(component));
            check(folder.absolutePath());
        }
    }
    for (const ContentFolder& folder : contentFolders(type, false))
        check(folder.folder().absolutePath());
    return folders;
}

bool FileSystem::isContentFile(const QString& path, uint type) const
{
    const QList<ContentFolder> folders = contentFolders(type);
    for (const ContentFolder& folder : folders) {
        if (folder.matches(path))
            return true;
    }
    return false;
}

QList<ContentFile> FileSystem::contentFiles(uint type)
{
    QList<ContentFile> files = mappedFiles();
    QSet<QString> pending;
    for (const ContentFile& file : qAsConst(files))
        pending.insert(file.savedRelativePath().toCaseFolded());
    files += contentFilesOnDisk(type, pending);
    return files;
}

QList<ContentFile> FileSystem::contentFilesOnDisk(uint type, const QSet<QString>& excludedCaseFolded) const
{
    QList<ContentFile> files;
    // Reading makes no folder: a kind of object the project has none of leaves no empty folder
    // behind (a save makes the folder of a file it writes).
    const QList<ContentFolder> folders = contentFolders(type, false);
    for (const ContentFolder& folder : folders) {
        const QStringList paths = folder.files();
        for (const QString& path : paths) {
            // Per-user companion files belong to their object file.
            if (QFileInfo(path).completeSuffix() == QLatin1String("user.xml"))
                continue;
            const QString relative = mSourceDirectory.relativeFilePath(path);
            if (!excludedCaseFolded.isEmpty() && excludedCaseFolded.contains(relative.toCaseFolded()))
                continue;
            files.append(ContentFile(QString(), relative, const_cast<FileSystem*>(this)));
        }
    }
    return files;
}

QList<ContentFile> FileSystem::mappedFiles()
{
    if (mPendingFiles.isEmpty() && !mMappingFilePath.isEmpty()) {
        QFile file(mMappingFilePath);
        if (file.open(QIODevice::ReadOnly)) {
            QDataStream stream(&file);
            quint32 count = 0;
            stream >> count;
            QMultiMap<QString, QString> entries;
            for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
                QString key;
                QString value;
                stream >> key >> value;
                if (stream.status() == QDataStream::Ok)
                    entries.insert(key, value);
            }
            // A damaged file yields nothing rather than part of the list.
            if (stream.status() != QDataStream::Ok)
                entries.clear();

            for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
                const QString saved = mSourceDirectory.relativeFilePath(it.key());
                QString staged;
                if (!it.value().isNull()) {
                    staged = mSourceDirectory.relativeFilePath(it.value());
                    if (staged.compare(saved, Qt::CaseInsensitive) == 0)
                        staged.clear();
                }
                mPendingFiles.append(ContentFile(staged, saved, this));
            }
        }
    }
    return mPendingFiles;
}

ContentFile FileSystem::contentFile(const QString& path)
{
    if (path.isEmpty())
        return ContentFile();

    if (QDir::isRelativePath(path) && mappingFileExists()) {
        const QList<ContentFile> pending = mappedFiles();
        for (const ContentFile& file : pending) {
            if (file.savedRelativePath() == path || file.currentRelativePath() == path) {
                if (QFileInfo::exists(file.currentPath()))
                    return file;
                return ContentFile(QString(), file.savedRelativePath(), this);
            }
        }
    }

    const QString relative
        = QDir::isRelativePath(path) ? QDir::cleanPath(path) : mSourceDirectory.relativeFilePath(path);
    return ContentFile(QString(), relative, this);
}

void FileSystem::setMappingFilePath(const QString& path)
{
    mMappingFilePath = path;
    mMappingFileMissing = false;
}

bool FileSystem::mappingFileExists() const
{
    if (mMappingFilePath.isEmpty() || mMappingFileMissing)
        return false;
    mMappingFileMissing = !QFileInfo::exists(mMappingFilePath);
    return !mMappingFileMissing;
}

bool FileSystem::writeFileMapping(const QMap<QString, QString>& savedToStaged, const QString& path, QString* error)
{
    mMappingFilePath = path;
    mMappingFileMissing = false;
    mPendingFiles.clear();
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << static_cast<quint32>(savedToStaged.size());
        for (auto it = savedToStaged.cbegin(); it != savedToStaged.cend(); ++it)
            stream << it.key() << it.value();
    }
    // Replaced whole or not at all, with nothing left beside it: a map cut short would send the next open
    // to the wrong files.
    QString failure;
    if (DurableFile::writeWhole(path, bytes, failure))
        return true;
    if (error)
        *error = failure;
    return false;
}

bool FileSystem::removeUnsavedDirectory()
{
    mPendingFiles.clear();
    QDir unsaved = unsavedDirectory();
    if (!unsaved.exists())
        return true;
    return unsaved.removeRecursively();
}

void FileSystem::setStagingKeeper(const void* owner, StagingKeeper keeper)
{
    mStagingKeepers.insert(owner, std::move(keeper));
}

void FileSystem::removeStagingKeeper(const void* owner)
{
    mStagingKeepers.remove(owner);
}

bool FileSystem::removeStagedCopies(bool saved, const QString& part)
{
    const QDir unsaved = unsavedDirectory();
    const QString root = QDir::cleanPath(part.isEmpty() ? unsaved.absolutePath() : unsaved.absoluteFilePath(part));
    QSet<QString> kept;
    for (const StagingKeeper& keeper : qAsConst(mStagingKeepers)) {
        for (const QString& path : keeper(saved)) {
            const QString clean = QDir::cleanPath(path);
            if (clean.startsWith(root + QLatin1Char('/')) && QFileInfo(clean).isFile())
                kept.insert(clean);
        }
    }
    if (kept.isEmpty()) {
        if (part.isEmpty())
            return removeUnsavedDirectory();
        return !QFileInfo::exists(root) || QDir(root).removeRecursively();
    }
    if (part.isEmpty())
        mPendingFiles.clear();
    // Everything else goes, deepest first; a folder that still holds a kept file stays.
    bool removed = true;
    QStringList folders;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir::cleanPath(it.next());
        const QFileInfo info = it.fileInfo();
        if (info.isDir() && !info.isSymLink())
            folders.append(path);
        else if (!kept.contains(path) && !QFile::remove(path))
            removed = false;
    }
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& folder : qAsConst(folders))
        QDir().rmdir(folder);
    return removed;
}

bool FileSystem::holdsRecoveryData(const QDir& staging)
{
    return QFileInfo::exists(staging.filePath(QStringLiteral("metadataFileMapping.data")))
        || QFileInfo::exists(staging.filePath(QStringLiteral("associatedFileMapping.data")));
}

void FileSystem::removeStagedCopy(const ContentFile& file)
{
    if (!file.isStaged() || file.fileSystem() != this)
        return;
    const QString staging = QDir::cleanPath(unsavedDirectory().absolutePath());
    const QString staged = QDir::cleanPath(mSourceDirectory.absoluteFilePath(file.stagedRelativePath()));
    if (!staged.startsWith(staging + QLatin1Char('/')))
        return;
    QFile::remove(staged);
    // Up to the staging folder and its own entry in the source directory, while empty.
    for (QString folder = QFileInfo(staged).absolutePath(); folder.startsWith(staging);
         folder = QFileInfo(folder).absolutePath()) {
        if (!QDir().rmdir(folder))
            break;
    }
}

void FileSystem::setFileOperator(FileOperator* fileOperator)
{
    mFileOperator = fileOperator ? fileOperator : defaultFileOperator();
}
