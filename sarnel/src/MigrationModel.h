#pragma once

#include <QString>

class QIODevice;
class MigrationTask;

// One version step of the schema, read from a ".mmodel" file.
// Only the step's header is read here; its mappings and the step itself are not
// available yet, so migrate() fails.
class MigrationModel
{
public:
    MigrationModel() = default;
    MigrationModel(const QString& name, const QString& source, const QString& destination);
    virtual ~MigrationModel();

    QString name;
    QString source;
    QString destination;
    bool transferUnaffectedSource = false;

    // Reads the header of a migration model file; null when the file has no "model" element.
    static MigrationModel* read(QIODevice* device);

    // Runs the step on the task; throws Exception on failure.
    virtual void migrate(MigrationTask& task);
};
