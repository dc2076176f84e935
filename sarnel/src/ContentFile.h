#pragma once

#include <QIODevice>
#include <QSharedPointer>
#include <QString>

class FileSystem;

// A handle on one file of a project: its saved location and an optional staged copy in the
// staging folder, both relative to the file system's source directory. Writing goes to the
// staged copy; moveTo copies it over the saved file once its new content is complete.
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
    // Nothing is staged and the saved file holds exactly `bytes`: writing them would change nothing.
    bool savedHolds(const QByteArray& bytes) const;

    // Opens the current file; any mode but plain reading stages the file first. Null on failure, with the
    // system's reason in `reason` when given.
    QSharedPointer<QIODevice> open(QIODevice::OpenMode mode, QString* reason = nullptr);
    // What a commit does with the staged copy: copies it over the target and keeps it, or renames it
    // over the target (a save that clears the staging folder right after needs no copy).
    enum class StagedCopy
    {
        Kept,
        MovedIntoPlace
    };
    // Commits the staged copy to the target (the own saved path commits in place), moving the
    // saved file there first when the target differs; an empty target removes the saved file.
    bool moveTo(const QString& relativeTarget, QString& error, StagedCopy staged = StagedCopy::Kept) const;

private:
    QString absolutePath(const QString& relativePath) const;
    bool moveSavedFile(const QString& savedPath, const QString& targetPath, QString& error) const;
    bool commitStagedCopy(const QString& targetPath, QString& error, StagedCopy staged) const;

    QString mStaged;
    QString mSaved;
    FileSystem* mFileSystem = nullptr;
};
