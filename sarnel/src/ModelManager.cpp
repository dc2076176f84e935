/*
 * Registers schema models by name and migration models by source and destination, and runs project
 * migrations along them. load() reads "main.model" at once and notes the other named models in
 * mUnreadModels; model() and models() later take those entries out and pass them to
 * loadModelFile(), which finalizes a model before storing it. Registered classes, settings
 * handlers and the stamper are static, so they are shared by all managers and can be set before
 * one exists. migrate() follows the steps of migrationPath() and then stamps the staged files, for
 * which a stamper must have been installed.
 */
#include "ModelManager.h"

#include "Entity.h"
#include "Exception.h"
#include "MigrationModel.h"
#include "MigrationTask.h"
#include "Model.h"
#include "ModelReader.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QMutexLocker>
#include <QXmlStreamReader>
#include <QtDebug>

#include <atomic>

const char* const ModelManager::DefaultModelFolder = ":/ManagedObjectModel";


namespace {

using ClassRegistry = QHash<QString, const QMetaObject*>;

// Created at the first registration and kept for the life of the process.
ClassRegistry* sManagedObjectClasses = nullptr;
ClassRegistry* sMigrationPolicyClasses = nullptr;

ModelManager* sInstance = nullptr;
// Managers alive: objects of no model (placeholders, detached copies) may belong to any of them, so their
// tracker ends with the last one.
std::atomic<int> sLiveManagers { 0 };
ModelManager::SettingsHandler sLoadSettings = nullptr;
ModelManager::SettingsHandler sWriteSettings = nullptr;
ModelManager::SerializationModelStamper sStamper = nullptr;

void registerClass(ClassRegistry*& registry, const QMetaObject* metaObject, const char* operation)
{
    // The registry is passed as a reference to its pointer, so the map created here lands in the
    // caller's static variable.
    if (!registry)
        registry = new ClassRegistry;
    const QString name = QString::fromLatin1(metaObject->className());
    if (registry->contains(name)) {
        qWarning("%s",
            qPrintable(QStringLiteral("ModelManager::%1: Class named '%2' has already been registered!")
                           .arg(QLatin1String(operation), name)));
    }
    // A duplicate is only warned about: the later registration still replaces the earlier one.
    registry->insert(name, metaObject);
}

// The name a model file's first element gives its model; empty when the file has none.
QString modelNameInHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Parsing ends at the first start element, so noting a model for later does not parse the rest
    // of its file.
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            return xml.name() == QLatin1String("model") ? xml.attributes().value(QLatin1String("name")).toString()
                                                         : QString();
    }
    return QString();
}

} // namespace

ModelManager* ModelManager::instance()
{
    if (!sInstance) {
        // The pointer is set before load() runs, so code reached during loading that calls
        // instance() gets this manager, still partly loaded, instead of starting a second one.
        sInstance = new ModelManager;
        sInstance->load(QString::fromLatin1(DefaultModelFolder));
    }
    return sInstance;
}

void ModelManager::deleteInstance()
{
    delete sInstance;
    sInstance = nullptr;
}

ModelManager::ModelManager(QObject* parent)
    : QObject(parent)
{
    ++sLiveManagers;
}

ModelManager::~ModelManager()
{
    for (auto& byDestination : mMigrationModels)
        qDeleteAll(byDestination);
    mMigrationModels.clear();
    // Copies share the current model's global entities, so it goes last.
    Model* current = currentModel();
    for (Model* model : qAsConst(mModels)) {
        if (model != current)
            delete model;
    }
    delete current;
    mModels.clear();
    // Decrement and test are one atomic operation, so when managers end on several threads only
    // one of them sees zero and calls the hook.
    if (--sLiveManagers == 0) {
        if (Model::DestructionHook hook = Model::destructionHook())
            hook(nullptr);
    }
    // Covers the shared manager being deleted directly instead of through deleteInstance();
    // instance() then creates a new one rather than returning a dead pointer.
    if (sInstance == this)
        sInstance = nullptr;
}

void ModelManager::load(const QString& folder)
{
    const QDir directory(folder);
    const QStringList modelFiles
        = directory.entryList({ QStringLiteral("*.model") }, QDir::Files, QDir::Unsorted);
    {
        QMutexLocker lock(&mModelsMutex);
        for (const QString& fileName : modelFiles) {
            const QString path = directory.filePath(fileName);
            // An empty name sends a file past both checks below, to be read at once. That is the
            // way of "main.model" and of a file whose header gives no model name.
            const QString name = fileName == QLatin1String("main.model") ? QString() : modelNameInHeader(path);
            if (!name.isEmpty() && !mModels.contains(name) && !mUnreadModels.contains(name)) {
                mUnreadModels.insert(name, { path, fileName });
                continue;
            }
            // A name met twice: the files are read in the order met, the later one replacing the earlier.
            if (!name.isEmpty() && mUnreadModels.contains(name)) {
                // With three files naming the same model, the first is only noted, the second
                // causes both to be read in turn, and the third is read at once because mModels
                // has the name by then. The last one read stays.
                const QPair<QString, QString> earlier = mUnreadModels.take(name);
                loadModelFile(earlier.first, earlier.second);
            }
            loadModelFile(path, fileName);
        }
    }

    const QStringList migrationFiles
        = directory.entryList({ QStringLiteral("*.mmodel") }, QDir::Files, QDir::Unsorted);
    for (const QString& fileName : migrationFiles) {
        QFile file(directory.filePath(fileName));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        if (MigrationModel* migrationModel = MigrationModel::read(&file))
            addMigrationModel(migrationModel);
    }

    loadGlobalSettings();
}

// The entry is taken out before its file is read, so a file that fails to open or parse is tried
// once; after that the name gives null unless load() notes it again. An unknown name gives null
// too.
Model* ModelManager::model(const QString& name) const
{
    QMutexLocker lock(&mModelsMutex);
    if (mUnreadModels.contains(name)) {
        const QPair<QString, QString> file = mUnreadModels.take(name);
        loadModelFile(file.first, file.second);
    }
    return mModels.value(name);
}

const QHash<QString, Model*>& ModelManager::models() const
{
    QMutexLocker lock(&mModelsMutex);
    // Ends even when files cannot be read, since model() removes the entry in either case. The
    // nested call locks mModelsMutex a second time, which is why the mutex has to be recursive.
    while (!mUnreadModels.isEmpty()) {
        // A copy: reading the model drops its entry.
        const QString name = mUnreadModels.cbegin().key();
        model(name);
    }
    return mModels;
}

void ModelManager::loadModelFile(const QString& path, const QString& fileName) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    Model* model = ModelReader::read(&file);
    if (!model)
        return;
    // Inheritance and resolution come before the model is put into mModels, so lookups by name do
    // not hand out a half-built one.
    model->finalize();

    Model* earlier = mModels.value(model->name());
    // Replacing a model deletes the one stored under its name, so pointers to it must not be kept
    // across a load that brings the same name again.
    if (earlier && earlier != model)
        delete earlier;
    mModels.insert(model->name(), model);

    // The file name, not the model's own name, decides which model is current. Inconsistencies in
    // it are logged, but the model stays in use; the other models are not checked here.
    if (fileName == QLatin1String("main.model")) {
        mCurrentModelName = model->name();
        QString report;
        if (!model->checkConsistency(report)) {
            qDebug("%s", qPrintable(report));
            qWarning("%s", qPrintable(report));
        }
    }
}

Model* ModelManager::currentModel() const
{
    return model(mCurrentModelName);
}

Model* ModelManager::createModelCopy(const QString& name) const
{
    const Model* source = model(name);
    return source ? new Model(*source) : nullptr;
}

Model* ModelManager::createCurrentModelCopy() const
{
    return createModelCopy(mCurrentModelName);
}

void ModelManager::registerManagedObjectMetaObject(const QMetaObject* metaObject)
{
    registerClass(sManagedObjectClasses, metaObject, "registerManagedObjectMetaObject");
    // The models read before this registration bound their entity of this name to the generic class: they make
    // instances of the registered class from now on, as models read later do.
    if (!sInstance)
        return;
    const QString name = QString::fromLatin1(metaObject->className());
    // Goes over mModels directly because models() would read all the waiting files. Those need no
    // update: the reader looks the class up in the registry when their turn comes.
    for (Model* model : qAsConst(sInstance->mModels)) {
        if (Entity* entity = model->entities().value(name))
            entity->description().classMetaObject = metaObject;
    }
}

void ModelManager::registerMigrationPolicyMetaObject(const QMetaObject* metaObject)
{
    registerClass(sMigrationPolicyClasses, metaObject, "registerMigrationPolicyMetaObject");
}

const QMetaObject* ModelManager::managedObjectMetaObject(const QString& className)
{
    return sManagedObjectClasses ? sManagedObjectClasses->value(className) : nullptr;
}

const QMetaObject* ModelManager::migrationPolicyMetaObject(const QString& className)
{
    return sMigrationPolicyClasses ? sMigrationPolicyClasses->value(className) : nullptr;
}

void ModelManager::loadGlobalSettings()
{
    if (sLoadSettings)
        sLoadSettings(*this);
}

void ModelManager::writeSettings()
{
    if (sWriteSettings)
        sWriteSettings(*this);
    else
        qWarning("ModelManager::writeSettings: no settings writer is installed; settings not written.");
}

void ModelManager::setSettingsHandlers(SettingsHandler load, SettingsHandler write)
{
    sLoadSettings = load;
    sWriteSettings = write;
}

void ModelManager::addMigrationModel(MigrationModel* migrationModel)
{
    // The index operator creates the inner map when a source is met for the first time.
    QMap<QString, MigrationModel*>& byDestination = mMigrationModels[migrationModel->source];
    MigrationModel* earlier = byDestination.value(migrationModel->destination);
    if (earlier && earlier != migrationModel)
        delete earlier;
    byDestination.insert(migrationModel->destination, migrationModel);
}

MigrationModel* ModelManager::migrationModel(const QString& source, const QString& destination) const
{
    return mMigrationModels.value(source).value(destination);
}

// Follows the chain one destination at a time: with migration models 1 to 2 and 2 to 3, going from
// 1 to 3 gives 2, 3. If the chain ends early, the steps found so far are returned, so a non-empty
// path need not end at the wanted version.
QStringList ModelManager::migrationPath(const QString& from, const QString& to) const
{
    QStringList path;
    QString current = from;
    while (true) {
        const auto it = mMigrationModels.constFind(current);
        if (it == mMigrationModels.constEnd() || it->isEmpty())
            break;
        // QMap keeps its keys sorted, so of several destinations the one lowest in string order is
        // taken; the others are not tried. The emptiness test above is needed because firstKey()
        // requires a non-empty map.
        const QString next = it->firstKey();
        // Migration models that lead back to a version already passed would loop forever.
        if (next == from || path.contains(next))
            break;
        path.append(next);
        if (next == to)
            break;
        current = next;
    }
    return path;
}

void ModelManager::migrate(MigrationTask& task)
{
    const QStringList steps = migrationPath(task.source, task.target);
    if (steps.isEmpty())
        throw Exception(tr("Unable to migrate project version from %1 to %2.").arg(task.source, task.target));

    task.stepCount = steps.size();
    if (!task.manager)
        task.manager = this;
    for (const QString& destination : steps) {
        // The lookup uses task.source as it stands now, so step->migrate() has to move it on to
        // the version reached. For the path 2, 3 from version 1, the second round must find the
        // source at 2.
        MigrationModel* step = migrationModel(task.source, destination);
        if (!step)
            throw Exception(
                tr("Unable to migrate project version from %1 to %2.").arg(task.source, destination));
        step->migrate(task);
    }

    const QString stagingPath = task.stagingDirectory.absolutePath();
    // Files outside the staging directory are left unstamped. The stamper is asked for only once a
    // staged file turns up, so a migration without such files works with none installed.
    for (const QString& path : qAsConst(task.files)) {
        if (!path.startsWith(stagingPath, Qt::CaseSensitive))
            continue;
        if (!sStamper)
            throw Exception(tr("Unable to update the schema version of %1.").arg(path));
        // A file the stamp could not write fails the migration, which then keeps the project as it was.
        QString error;
        // Both a false result and an error text are needed to fail the migration; false with an
        // empty text goes on to the next file.
        if (!sStamper(path, task.target, &error) && !error.isEmpty())
            throw Exception(error);
    }
}

void ModelManager::setSerializationModelStamper(SerializationModelStamper stamper)
{
    sStamper = stamper;
}
