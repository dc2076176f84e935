#pragma once

#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class ModelManager;
class MigrationPolicy;
class MigrationTask;
class QIODevice;
class QXmlStreamReader;

// One "mapping" of a migration model: which source objects it takes and the policy that
// migrates them.
struct MigrationMapping
{
    MigrationMapping();
    ~MigrationMapping();
    MigrationMapping(const MigrationMapping&) = delete;
    MigrationMapping& operator=(const MigrationMapping&) = delete;

    QString source;
    // Empty: the policy names the destination entity per object.
    QString destination;
    bool retainId = false;
    bool includeDerivedTypes = false;
    QString fileFilter;
    // The registered class name the model file gives; empty when it names none.
    QString policyName;
    // Null when the name is not registered (the step then refuses to run).
    std::unique_ptr<MigrationPolicy> policy;

    // True when the filter is empty or matches anywhere in the path.
    bool appliesTo(const QString& path) const;
    // Makes and configures the policy when its class was registered after the model file was read
    // (the model manager may read its models before the policies are registered); true when the
    // mapping has its policy.
    bool resolvePolicy();

private:
    friend class MigrationModel;
    QRegularExpression mFilter;
    // The policy's element as the model file gives it, kept while its class is not registered.
    QString mPolicyElement;
};

// One version step of the schema, read from a ".mmodel" file: the source and destination
// schema names and the mappings that carry objects from one to the other.
class MigrationModel
{
public:
    // Runs one step on a task; installed by the migration library.
    using StepRunner = void (*)(MigrationModel& model, MigrationTask& task);

    MigrationModel() = default;
    MigrationModel(const QString& name, const QString& source, const QString& destination);
    virtual ~MigrationModel();
    MigrationModel(const MigrationModel&) = delete;
    MigrationModel& operator=(const MigrationModel&) = delete;

    QString name;
    QString source;
    QString destination;
    bool transferUnaffectedSource = false;
    std::vector<std::unique_ptr<MigrationMapping>> mappings;

    // Reads a migration model file; null when the file has no "model" element.
    static MigrationModel* read(QIODevice* device);
    static MigrationModel* read(QXmlStreamReader& xml);

    // The mappings, in model order, whose filter selects the path.
    QList<MigrationMapping*> mappingsForFile(const QString& path) const;
    // Every path of the task's file list that some mapping selects, with its mappings.
    QMap<QString, QList<MigrationMapping*>> filesToMigrate(const MigrationTask& task) const;
    // What the step lacks to run with the manager's models (unknown models, entities or
    // policies); empty when it can run.
    QStringList missingParts(const ModelManager& manager) const;

    // Runs the step on the task; throws Exception on failure. Refuses, before any file is
    // read, when a part is missing or no step runner is installed.
    virtual void migrate(MigrationTask& task);

    static void setStepRunner(StepRunner runner);

private:
    void readMapping(QXmlStreamReader& xml);
};
