/*
 * Connects scripts to the data set's current project and to its schema. The slots work under a
 * ScriptEngineLocker, through which they reach the engine, the data set and the workspace, and
 * they turn results into script values. The project is looked up again on access:
 * followWorkspace() moves the signal connections to a new project and then refreshes the file
 * path. The schema description is built once, and its entity objects carry an Entity pointer that
 * the native functions findInstances and singletonInstance read back from `this`.
 */
#include "Scripting/ProjectScriptable.h"

#include "AudioBin/Asset.h"
#include "AudioBin/MasterAssetFolder.h"
#include "AudioFile.h"
#include "BuildCommand.h"
#include "Entity.h"
#include "ExportGUIDsCommand.h"
#include "FileSystem.h"
#include "Framework/CommandLineOutput.h"
#include "Framework/Log.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "Model.h"
#include "ObjectGraphBatch.h"
#include "ProfilerSession.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"
#include "ScriptServer.h"
#include "Scripting/ObjectModelScriptTypes.h"
#include "Scripting/ScriptConversions.h"
#include "Scripting/ScriptEngineLocker.h"
#include "Workspace.h"
#include "Workspace/SaveCommand.h"

#include <QCoreApplication>
#include <QMap>
#include <QMetaEnum>
#include <QScriptContext>
#include <QScriptEngine>
#include <QUuid>

// Lets an Entity pointer travel inside a QVariant, from buildModelObject() to entityOf(). The
// macro must stand at global scope, hence its place before the anonymous namespace.
Q_DECLARE_METATYPE(Entity*)

namespace {

// The entity of an entity object; null for any other value.
Entity* entityOf(const QScriptValue& value)
{
    const QScriptValue data = value.data();
    return data.isVariant() ? data.toVariant().value<Entity*>() : nullptr;
}

// Lets a script give one name or several: a string becomes a list of one, and array elements are
// converted to text. Anything else, a missing property included, gives an empty list.
QStringList textList(const QScriptValue& value)
{
    if (value.isArray()) {
        QStringList list;
        for (const QScriptValue& element : scriptValuesFromArray(value))
            list.append(element.toString());
        return list;
    }
    if (value.isString())
        return { value.toString() };
    return QStringList();
}

// Two routes lead to the result. With a search context it scans the members of that object's file
// and compares entities by identity, so an object of a derived entity does not match. Without one
// it first loads the files that mention the entity, then asks the entity for its instances.
QScriptValue findInstances(QScriptContext* context, QScriptEngine* engine)
{
    Entity* entity = entityOf(context->thisObject());
    if (!checkScriptCall(context, entity != nullptr, "Entity.findInstances", { QStringLiteral("searchContext (optional)") }))
        return QScriptValue();
    QList<ManagedObject*> found;
    if (context->argumentCount() == 1) {
        ManagedObject* searchContext = managedObjectFromScriptValue(context->argument(0));
        if (!searchContext)
            return context->throwError(QCoreApplication::translate("ProjectScriptable",
                "The searchContext passed is not a valid managed object."));
        searchContext->ensureLoaded();
        // An object never saved is stored in no file yet: nothing shares one with it.
        if (ManagedObjectFileMapper* file = searchContext->fileMapper()) {
            for (ManagedObject* object : file->memberObjects()) {
                if (object->entity() == entity && object->state() != ManagedObject::Removed)
                    found.append(object);
            }
        }
    } else {
        ScriptEngineLocker locker(static_cast<QObject*>(engine));
        ManagedObjectDataSet* dataSet = locker.dataSet();
        if (ManagedObjectDataSetRegistry* registry = dataSet ? dataSet->registry() : nullptr) {
            for (ManagedObjectFileMapper* file : registry->fileMappers()) {
                // Keeps the loading small: live files and files without an object of this entity
                // are passed over.
                if (file->isLive() || !file->objectEntities().contains(entity))
                    continue;
                // The ids do not tell their entity, so all that the file lists are loaded. The
                // results are not collected here, as entity->instances() gives them below.
                for (const QUuid& id : file->objectIds())
                    registry->loadObjectWithId(id);
            }
        }
        // The entity also knows the objects that undo keeps for a redo (a deleted or undone-created
        // one): a script lists only what the project holds.
        for (ManagedObject* object : entity->instances(false)) {
            if (object->state() != ManagedObject::Removed)
                found.append(object);
        }
    }
    return scriptArrayFromObjects(engine, found);
}

QScriptValue singletonInstance(QScriptContext* context, QScriptEngine* engine)
{
    Entity* entity = entityOf(context->thisObject());
    // The empty name list means that a single argument is already refused.
    if (!checkScriptCall(context, entity != nullptr, "Entity.singletonInstance", {}))
        return QScriptValue();
    if (!entity->isSingleton())
        return context->throwError(
            QCoreApplication::translate("ProjectScriptable", "Entity '%1' is not a singleton.").arg(entity->name()));
    return engine->toScriptValue(entity->singletonInstance());
}

// Keeps "not stated" apart from "false" in the model description: an invalid or null variant gives
// an empty text, while QVariant(false) gives "false".
QString boolText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    return value.toString();
}

} // namespace

ProjectScriptable::ProjectScriptable(QScriptEngine* engine, RemoteScriptSystem* remoteSystem)
    : Scriptable(QStringLiteral("project"), engine, remoteSystem)
{
    ScriptEngineLocker locker(this);
    addEntityFunctions();
    // Set before followWorkspace() compares against it: with no project open, nothing differs and
    // only the file path is looked at.
    mWorkspace = QScriptValue(QScriptValue::NullValue);
    followWorkspace();
}

QScriptValue ProjectScriptable::model()
{
    // The built value is a valid object even when there is no schema to describe, so validity
    // serves as the "already built" mark and later reads return the same object.
    if (!mModel.isValid())
        mModel = buildModelObject();
    return mModel;
}

QScriptValue ProjectScriptable::workspace()
{
    followWorkspace();
    return mWorkspace;
}

QString ProjectScriptable::filePath()
{
    // This ends in updateFilePath(), so reading the path can itself emit filePathChanged.
    followWorkspace();
    return mFilePath;
}

void ProjectScriptable::followWorkspace()
{
    ScriptEngineLocker locker(this);
    Workspace* project = locker.workspace();
    // The second test covers a destroyed project: the QPointer mFollowed has then become null and
    // equals the null project, yet mWorkspace still wraps the old object and must be replaced by
    // null.
    if (project != mFollowed || (!project && !mWorkspace.isNull())) {
        // Cut before the new project is followed, or signals of a former project that still exists
        // would go on updating the path and reporting imports.
        for (const QMetaObject::Connection& connection : qAsConst(mWorkspaceConnections))
            disconnect(connection);
        mWorkspaceConnections.clear();
        mFollowed = project;
        // toScriptValue() picks its conversion by the static type, so the cast selects the one for
        // ManagedObject pointers.
        mWorkspace = project ? locker.engine()->toScriptValue(static_cast<ManagedObject*>(project))
                             : QScriptValue(QScriptValue::NullValue);
        if (project) {
            mWorkspaceConnections << connect(project, &Workspace::nameChanged, this, &ProjectScriptable::updateFilePath);
            if (auto* assets = qobject_cast<MasterAssetFolder*>(project->masterAssetFolder()))
                mWorkspaceConnections
                    << connect(assets, &MasterAssetFolder::assetImported, this, &ProjectScriptable::emitAudioFileImported);
        }
    }
    // Stands outside the branch because the path can change while the project stays the same.
    updateFilePath();
}

// Puts the native functions on the shared prototype that buildModelObject() gives its entity
// objects. A call such as model.X.findInstances() thus arrives with the entity object as `this`.
void ProjectScriptable::addEntityFunctions()
{
    ScriptEngineLocker locker(this);
    QScriptEngine* engine = locker.engine();
    QScriptValue entityPrototype = engine->evaluate(QStringLiteral("sarnel.project.Entity"));
    // A failed evaluate() leaves its exception in the engine, where it would otherwise show up in
    // unrelated script code.
    engine->clearExceptions();
    if (entityPrototype.isObject()) {
        entityPrototype.setProperty(QStringLiteral("findInstances"), engine->newFunction(findInstances, 0));
        entityPrototype.setProperty(QStringLiteral("singletonInstance"), engine->newFunction(singletonInstance, 0));
    }
}

// Builds plain nested objects, so a script reads for instance model.X.properties.y.dataType.
// Without a data set or a schema the result has its prototype but no entities.
QScriptValue ProjectScriptable::buildModelObject()
{
    ScriptEngineLocker locker(this);
    QScriptEngine* engine = locker.engine();
    const QScriptValue modelPrototype = engine->evaluate(QStringLiteral("sarnel.project.Model"));
    const QScriptValue entityPrototype = engine->evaluate(QStringLiteral("sarnel.project.Entity"));
    engine->clearExceptions();
    QScriptValue model = engine->newObject();
    model.setPrototype(modelPrototype);
    ManagedObjectDataSet* dataSet = locker.dataSet();
    if (!dataSet || !dataSet->model())
        return model;
    // QMap iterates by key, so the entities are added in name order, whatever order entities()
    // has.
    QMap<QString, Entity*> ordered;
    for (Entity* entity : dataSet->model()->entities())
        ordered.insert(entity->name(), entity);
    const QMetaEnum dataTypes = QMetaEnum::fromType<DataType::Type>();
    for (Entity* entity : qAsConst(ordered)) {
        QScriptValue object = engine->newObject();
        object.setPrototype(entityPrototype);
        // This is the value entityOf() reads. It is a bare pointer, so the script object does not
        // own the entity.
        object.setData(engine->newVariant(QVariant::fromValue(entity)));
        QStringList supers;
        for (Entity* super : entity->superEntities())
            supers.append(super->name());
        object.setProperty(QStringLiteral("superEntities"), engine->toScriptValue(supers));
        object.setProperty(QStringLiteral("isAbstract"), entity->isAbstract());
        object.setProperty(QStringLiteral("isGlobal"), entity->isGlobal());
        object.setProperty(QStringLiteral("isSingleton"), entity->isSingleton());
        QScriptValue properties = engine->newObject();
        for (const PropertyDescription* property : entity->properties()) {
            QScriptValue description = engine->newObject();
            // Scripts see the name of the enum key instead of its number; a value without a key
            // gives an empty text.
            description.setProperty(QStringLiteral("dataType"), QString::fromLatin1(dataTypes.valueToKey(property->dataType)));
            // Defaults are given as text, so a number 0.5 arrives as "0.5" and a script must
            // convert it before calculating.
            description.setProperty(QStringLiteral("defaultValue"), property->defaultValue.toString());
            properties.setProperty(QString::fromLatin1(property->name), description);
        }
        object.setProperty(QStringLiteral("properties"), properties);
        QScriptValue relationships = engine->newObject();
        for (const RelationshipDescription* relationship : entity->relationships()) {
            QScriptValue description = engine->newObject();
            description.setProperty(QStringLiteral("cardinality"),
                relationship->cardinality == Cardinality::ToOne ? QStringLiteral("ToOne") : QStringLiteral("ToMany"));
            description.setProperty(QStringLiteral("destinationType"), relationship->destinationType);
            description.setProperty(QStringLiteral("isRequired"), boolText(relationship->isRequired));
            relationships.setProperty(QString::fromLatin1(relationship->name), description);
        }
        object.setProperty(QStringLiteral("relationships"), relationships);
        model.setProperty(entity->name(), object);
    }
    return model;
}

bool ProjectScriptable::save()
{
    ScriptEngineLocker locker(this);
    SaveCommand command(locker.workspace(), false);
    // Must precede attemptToExecute(), as it sets how that run treats the project.
    command.refuseIncompleteProject();
    const bool saved = command.attemptToExecute() && command.succeeded();
    // A context exists only during a call from a script; a call from C++ gets just the returned
    // false.
    if (!command.refusal().isEmpty() && context())
        context()->throwError(command.refusal());
    return saved;
}

bool ProjectScriptable::build()
{
    // The invalid value is no object, so the other overload passes empty lists for banks and
    // platforms.
    return build(QScriptValue());
}

// With { banks: "Music", platforms: ["Desktop"] } the command gets the lists ["Music"] and
// ["Desktop"]; an option left out gives an empty list.
bool ProjectScriptable::build(const QScriptValue& options)
{
    ScriptEngineLocker locker(this);
    const bool given = options.isObject();
    BuildCommand command(locker.workspace(), given ? textList(options.property(QStringLiteral("banks"))) : QStringList(),
        given ? textList(options.property(QStringLiteral("platforms"))) : QStringList());
    return command.attemptToExecute() && command.succeeded();
}

bool ProjectScriptable::exportGUIDs()
{
    ScriptEngineLocker locker(this);
    ExportGUIDsCommand command(locker.workspace());
    return command.attemptToExecute() && command.succeeded();
}

QScriptValue ProjectScriptable::lookup(const QString& id)
{
    ScriptEngineLocker locker(this);
    const QString text = id.trimmed();
    // Accepts an id with or without braces and with spaces around it. Text that is no id parses to
    // a null QUuid, for which the script gets null instead of an error.
    const QUuid uuid(text.startsWith(QLatin1Char('{')) ? text : QLatin1Char('{') + text + QLatin1Char('}'));
    ManagedObjectDataSet* dataSet = locker.dataSet();
    if (uuid.isNull() || !dataSet || !dataSet->registry())
        return QScriptValue(QScriptValue::NullValue);
    return locker.engine()->toScriptValue(dataSet->registry()->loadObjectWithId(uuid));
}

QScriptValue ProjectScriptable::create(const QString& type)
{
    ScriptEngineLocker locker(this);
    ManagedObjectDataSet* dataSet = locker.dataSet();
    Entity* entity = dataSet && dataSet->model() ? dataSet->model()->entity(type) : nullptr;
    // Collects one reason, so that a single place throws. The test for a missing entity must stay
    // first, since the later ones dereference it.
    QString refusal;
    if (!entity)
        refusal = tr("sarnel.project.create expects a valid entity name.");
    else if (entity->isAbstract())
        refusal = tr("sarnel.project.create cannot create an abstract entity.");
    else if (entity->isSingleton())
        refusal = tr("sarnel.project.create cannot create a singleton entity.");
    else if (entity->isGlobal())
        refusal = tr("sarnel.project.create cannot create a global entity.");
    // It stands in for objects of classes the schema no longer has: no file holds one a script makes.
    else if (entity->name() == QLatin1String("ObsoleteObject"))
        refusal = tr("sarnel.project.create cannot create an ObsoleteObject: it stands for objects of classes the schema no longer has.");
    if (!refusal.isEmpty()) {
        throwScriptError(refusal);
        return QScriptValue(QScriptValue::NullValue);
    }
    // Holds the new object during its set-up, until the script value has been made.
    ManagedObjectPtr object(entity->createInstance(QUuid::createUuid()));
    initializeNewObject(object.data());
    // A session gets what the tool's own New Session gives it, the track of the master bus among them: every
    // open gives a session that track.
    if (auto* session = qobject_cast<ProfilerSession*>(object.data()))
        session->setUpNewSession(locker.workspace());
    return locker.engine()->toScriptValue(object.data());
}

QScriptValue ProjectScriptable::importAudioFile(const QString& filePath)
{
    ScriptEngineLocker locker(this);
    Workspace* project = locker.workspace();
    auto* assets = project ? qobject_cast<MasterAssetFolder*>(project->masterAssetFolder()) : nullptr;
    if (!assets || !assets->assetFileSystem())
        return QScriptValue(QScriptValue::NullValue);
    // A relative path is taken from the source directory, an absolute one stays. With /p/Assets as
    // that directory, "sfx/../a.wav" gives /p/Assets/a.wav. The outer cleanPath() is needed for a
    // leading "..": "../a.wav" gives /p/Assets/../a.wav and then /p/a.wav.
    const QString path =
        QDir::cleanPath(assets->assetFileSystem()->sourceDirectory().absoluteFilePath(QDir::cleanPath(QDir::fromNativeSeparators(filePath))));
    // Comes before the look-up of known assets, so a missing file is an error even when the
    // project has an asset for it.
    if (!QFileInfo::exists(path)) {
        throwScriptError(tr("The file path '%1' does not exist.").arg(path));
        return QScriptValue(QScriptValue::NullValue);
    }
    // A file the project knows already is not imported again.
    if (auto* known = qobject_cast<AudioFile*>(assets->findAsset(path, false)))
        return locker.engine()->toScriptValue(static_cast<ManagedObject*>(known));
    QStringList errors;
    QStringList warnings;
    AudioFile* audioFile = assets->importAudioFile(path, QString(), errors, &warnings);
    if (!audioFile) {
        throwScriptError(errors.join(QLatin1Char(' ')));
        return QScriptValue(QScriptValue::NullValue);
    }
    // Taken, but not whole: the script's console and the log say so, as a script's own warning does.
    for (const QString& warning : qAsConst(warnings)) {
        writeLog(LogCategoryScripting, LogLevelWarning, warning);
        ScriptServer::instance()->printWarning(warning);
        if (isCommandLineMode())
            printWarningToCommandLine(warning);
    }
    return locker.engine()->toScriptValue(static_cast<ManagedObject*>(audioFile));
}

void ProjectScriptable::updateFilePath()
{
    ScriptEngineLocker locker(this);
    Workspace* project = locker.workspace();
    const QString path = project ? project->projectPath() : QString();
    if (path != mFilePath) {
        // Stored before the signal: a handler that reads filePath() comes back through this
        // method, finds the paths equal and causes no second signal.
        mFilePath = path;
        emit filePathChanged();
    }
}

void ProjectScriptable::emitAudioFileImported(Asset* asset)
{
    ScriptEngineLocker locker(this);
    // qobject_cast gives null for an asset of another kind, so handlers must expect a null
    // argument.
    emit audioFileImported(qobject_cast<AudioFile*>(static_cast<QObject*>(asset)));
}
