#pragma once

#include <QDir>

class FileSystem;
class QString;

// Tells a project's own object files from missing asset and plug-in files and from everything
// else. The project data set owns it and lends it to its source-control provider.
class ProjectFileClassifier
{
public:
    // The project's file system (object files, plug-ins) and the asset file system, whose
    // source directory is the assets folder; both outlive the classifier.
    ProjectFileClassifier(const FileSystem* projectFiles, const FileSystem* assetFiles);
    virtual ~ProjectFileClassifier() = default;

    // 1 for a path among the object-file folders (existing or not), 0 for a missing file in the
    // assets folder or a missing loadable library in the plug-ins folder, -1 for anything else.
    virtual int classify(const QString& path) const;

    // The folder of the content kind that holds object files and of the plug-ins.
    static constexpr unsigned ObjectFileContent = 0;
    static constexpr unsigned PluginContent = 5;

private:
    const FileSystem* mProjectFiles;
    const FileSystem* mAssetFiles;
};
