#pragma once

#include <QIODevice>
#include <QSharedPointer>
#include <QString>

class FileSystem;

// A handle on one file of a project: its saved location and an optional staged copy in the
// staging folder, both relative to the file system's source directory. Writing goes to the
// staged copy; moveTo puts it in the saved file's place once its new content is complete.
class ContentFile
{
public:
    ContentFile() = default;
    ContentFile(const QString& stagedRelativePath, const QString& savedRelativePath, FileSystem* fileSystem);

    FileSystem* fileSystem() const { return mFileSystem; }
    QString stagedRelativePath() const { return mStaged; }
    QString savedRelativePath() const { return mSaved; }
    // The staged location when there is one, else the saved one.
    QString currentRelativePath() const;
    QString savedPath() const;
    QString currentPath() const;

    bool isStaged() const { return !mStaged.isEmpty(); }
    // Nothing exists at the saved location yet.
    bool isNew() const;
    bool differsFrom(const QString& relativePath) const;

    // Opens the current file; any mode but plain reading stages the file first. Null on failure.
    QSharedPointer<QIODevice> open(QIODevice::OpenMode mode);
    // Commits the staged copy to the target (the own saved path commits in place), moving the
    // saved file there first when the target differs; an empty target removes the saved file.
    bool moveTo(const QString& relativeTarget, QString& error) const;

private:
    QString absolutePath(const QString& relativePath) const;
    bool moveSavedFile(const QString& savedPath, const QString& targetPath, QString& error) const;
    bool commitStagedCopy(const QString& targetPath, QString& error) const;

    QString mStaged;
    QString mSaved;
    FileSystem* mFileSystem = nullptr;
};
