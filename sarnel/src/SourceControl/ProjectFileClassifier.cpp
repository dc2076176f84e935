#include "ProjectFileClassifier.h"

#include "FileSystem.h"
#include "Framework/PathUtilities.h"

#include <QFileInfo>
#include <QLibrary>

ProjectFileClassifier::ProjectFileClassifier(const FileSystem* projectFiles, const FileSystem* assetFiles)
    : mProjectFiles(projectFiles)
    , mAssetFiles(assetFiles)
{
}

int ProjectFileClassifier::classify(const QString& path) const
{
    if (mProjectFiles && mProjectFiles->isContentFile(path, ObjectFileContent))
        return 1;
    if (QFileInfo::exists(path))
        return -1;
    if (mAssetFiles && isPathInsideDirectory(path, mAssetFiles->sourceDirectory()))
        return 0;
    if (mProjectFiles && QLibrary::isLibrary(path)) {
        for (const ContentFolder& folder : mProjectFiles->contentFolders(PluginContent)) {
            if (isPathInsideDirectory(path, folder.folder()))
                return 0;
        }
    }
    return -1;
}
