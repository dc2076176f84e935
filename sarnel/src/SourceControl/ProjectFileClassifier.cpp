/*
 * Decides a path's type by a chain of tests in which the first match wins, so their order is part
 * of the result.
 */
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

SourceControlFileType::Type ProjectFileClassifier::fileType(const QString& path) const
{
    if (mProjectFiles && mProjectFiles->isContentFile(path, ObjectFileContent))
        return SourceControlFileType::Text;
    // Tested ahead of the asset and plug-in folders, so an existing asset gives Auto and only a
    // missing one can reach the Binary answers.
    if (QFileInfo::exists(path))
        return SourceControlFileType::Auto;
    if (mAssetFiles && isPathInsideDirectory(path, mAssetFiles->sourceDirectory()))
        return SourceControlFileType::Binary;
    if (mProjectFiles && QLibrary::isLibrary(path)) {
        for (const ContentFolder& folder : mProjectFiles->contentFolders(PluginContent)) {
            if (isPathInsideDirectory(path, folder.folder()))
                return SourceControlFileType::Binary;
        }
    }
    return SourceControlFileType::Auto;
}
