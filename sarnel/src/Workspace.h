#pragma once

#include "ContentFile.h"
#include "ManagedObject.h"

// The root object of a project. Saving its object file also writes the project file, which
// names the schema version of the project and lies in the project folder.
class Workspace : public ManagedObject
{
    Q_OBJECT
public:
    Q_INVOKABLE Workspace();
    ~Workspace() override;

    // The project file; only its name is kept, so it follows the project into a new folder.
    QString projectPath() const;
    void setProjectPath(const QString& path);

    // The project file is backed up with the workspace's own file.
    QStringList ownedFilePaths() const override;
    // Writes the project file to its staged copy.
    bool writeData(QString* errorMessage) override;
    // Moves the staged project file into place.
    bool moveFilesIntoPlace(QString* errorMessage) override;

private:
    QString mProjectFileName;
    // The project file as last written, until it is moved into place.
    ContentFile mWrittenProjectFile;
};
