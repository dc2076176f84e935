#pragma once

#include "Framework/FileOperator.h"

#include <QStringList>

#include <functional>

class FileSystem;
class ProjectFileClassifier;
class SourceControlProvider;
class SourceControlReloader;
struct SourceControlFileStat;

// A project's file operator: with a provider, each copy, move and removal outside the per-user
// folder becomes the matching source-control operations, and changes that would clash with the
// depot are refused; without one, or for per-user files, plain file work. Reverts made here
// schedule no reload.
class SourceControlFileOperator : public FileOperator
{
public:
    using ProviderSource = std::function<SourceControlProvider*()>;

    SourceControlFileOperator(FileSystem* files, SourceControlReloader* reloader, const ProjectFileClassifier* classifier,
        ProviderSource provider);

    bool copyFile(const QString& source, const QString& target, QString& error) override;
    // As a copy, the target checked out first, then the source renamed over it.
    bool replaceFile(const QString& source, const QString& target, QString& error) override;
    bool moveFile(const QString& source, const QString& target, QString& error) override;
    bool removeFile(const QString& path, QString& error) override;
    // Makes a file just moved to the path changeable: checked out with lock unless opened already.
    bool acceptFile(const QString& path, QString& error) override;

private:
    // The source-control side of writing the source over the target, then `write`.
    bool writeOver(const QString& source, const QString& target, QString& error,
        bool (*write)(const QString&, const QString&, QString&));
    // The provider when source control applies to every path, else null.
    SourceControlProvider* providerFor(const QStringList& paths) const;
    bool guard(const SourceControlFileStat& stat, QString& error) const;
    // The cached state of the path, and whether the modify guard lets it change.
    bool readGuarded(SourceControlProvider* provider, const QString& path, SourceControlFileStat& stat,
        QString& error) const;

    FileSystem* mFiles;
    SourceControlReloader* mReloader;
    const ProjectFileClassifier* mClassifier;
    ProviderSource mProvider;
};
