#pragma once

#include "SourceControl/SourceControlProvider.h"

#include <QDir>

class FileSystem;
class QString;

// Tells a project's own object files from missing asset and plug-in files and from everything
// else. The project data set owns it and lends it to its source-control provider.
class ProjectFileClassifier : public SourceControlFileTypeResolver
{
public:
    // The project's file system (object files, plug-ins) and the asset file system, whose
    // source directory is the assets folder; both outlive the classifier.
    ProjectFileClassifier(const FileSystem* projectFiles, const FileSystem* assetFiles);

    // Text for a path among the object-file folders (existing or not), Binary for a missing file
    // in the assets folder or a missing loadable library in the plug-ins folder, Auto for anything
    // else.
    SourceControlFileType::Type fileType(const QString& path) const override;
    // The same as a number: 1, 0, -1.
    int classify(const QString& path) const { return fileType(path); }

    // The folder of the content kind that holds object files and of the plug-ins.
    static constexpr unsigned ObjectFileContent = 0;
    static constexpr unsigned PluginContent = 5;

private:
    const FileSystem* mProjectFiles;
    const FileSystem* mAssetFiles;
};
