/*
 * Exposes project objects to QtScript by resolving a wrapper's attribute names to numeric ids and
 * then reading or writing those ids on the wrapped ManagedObject. Built-in members take the ids
 * below FixedAttributeCount, then come the properties, then the relationships, and the id methods
 * have to agree on that layout. Writes to properties and relationships pass the editability check
 * before they reach the classes that handle them. Wrapping picks a prototype by entity from a
 * table that the constructor fills. The script functions share one check of `this` that leaves a
 * script error pending when it yields null.
 */
#include "Scripting/ManagedObjectScriptPrototype.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "Model.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"
#include "Scripting/ManagedPropertyScriptPrototype.h"
#include "Scripting/ManagedRelationshipScriptPrototype.h"
#include "Scripting/ScriptConversions.h"
#include "Scripting/ScriptEngineLocker.h"
#include "ScriptSystem.h"
#include "UnitOfWork.h"

#include <QCoreApplication>
#include <QScriptContext>
#include <QScriptEngine>
#include <QScriptValueIterator>

namespace {

// Gives the free functions below the class name as translation context, since they cannot use a
// member tr().
QString tr(const char* text)
{
    return QCoreApplication::translate("ManagedObjectScriptPrototype", text);
}

// The wrapped object of `this`, after the argument check; null when the check threw.
ManagedObject* checkedThis(QScriptContext* context, const char* method, const QStringList& arguments)
{
    ManagedObject* object = ManagedObjectScriptPrototype::unwrap(context->thisObject());
    return checkScriptCall(context, object != nullptr, method, arguments) ? object : nullptr;
}

// Shared body of isOfType and isOfExactType, which differ in whether the super entities of the
// object's entity are searched too. With an entity Leaf derived from Base, asking a Leaf object
// for "Base" is meant to succeed in the first and fail in the second.
QScriptValue typeCheck(QScriptContext* context, const char* method, bool searchSuperEntities)
{
    ManagedObject* object = checkedThis(context, method, { QStringLiteral("entityName") });
    // checkedThis has thrown by now, so the empty value is a placeholder and the script sees the
    // pending error.
    if (!object)
        return QScriptValue();
    if (!object->entity())
        return context->throwError(tr("Cannot test the type of generic object '%1'.").arg(object->description()));
    return object->entity()->isOfType(context->argument(0).toString(), searchSuperEntities);
}

QScriptValue isOfType(QScriptContext* context, QScriptEngine*)
{
    return typeCheck(context, "ManagedObject.isOfType", true);
}

QScriptValue isOfExactType(QScriptContext* context, QScriptEngine*)
{
    return typeCheck(context, "ManagedObject.isOfExactType", false);
}

// Deletes the wrapped object from script. The entity test has to stay ahead of the singleton test,
// which dereferences the entity, and a generic object has none.
QScriptValue nullify(QScriptContext* context, QScriptEngine*)
{
    ManagedObject* object = checkedThis(context, "ManagedObject.nullify", {});
    if (!object)
        return QScriptValue();
    if (!object->entity())
        return context->throwError(tr("Cannot nullify generic object '%1'.").arg(object->description()));
    if (object->entity()->isSingleton())
        return context->throwError(tr("Cannot nullify singleton object '%1'.").arg(object->description()));
    object->deleteObject();
    return true;
}

QScriptValue reload(QScriptContext* context, QScriptEngine*)
{
    ManagedObject* object = checkedThis(context, "ManagedObject.reload", {});
    if (!object)
        return QScriptValue();
    // A missing data set or unit of work counts as having nothing uncommitted, so the reload goes
    // ahead.
    ManagedObjectDataSet* dataSet = object->dataSet();
    if (dataSet && dataSet->unitOfWork() && dataSet->unitOfWork()->hasUncommittedWork())
        return context->throwError(tr("Cannot reload object '%1' if there is unsaved changes.").arg(object->description()));
    ManagedObject::reloadFromFile(object);
    return true;
}

} // namespace

// The three evaluate() calls run in the initializer list, before the body takes the locker. One
// that fails leaves an exception on the engine, which the body clears so that it does not surface
// in a later, unrelated script.
ManagedObjectScriptPrototype::ManagedObjectScriptPrototype(QScriptEngine* engine)
    : ScriptableClass(engine, engine->evaluate(QStringLiteral("sarnel.project.ManagedObject")))
    , mPropertyMapPrototype(engine->evaluate(QStringLiteral("sarnel.project.ManagedPropertyMap")))
    , mRelationshipMapPrototype(engine->evaluate(QStringLiteral("sarnel.project.ManagedRelationshipMap")))
{
    ScriptEngineLocker locker(static_cast<QObject*>(engine));
    // A prelude without these members leaves the wrappers with plain prototypes.
    engine->clearExceptions();
    // Kept for wrap(), which hands it to the wrapper bookkeeping together with mTrackedPointers.
    mOwnDataSet = locker.dataSet();
    // The order must match the Attribute enum, because the position of a name becomes its id. A
    // new enumerator needs its name here too, or the loop below reads past the end of the array.
    static const char* const names[] = { "id", "entity", "isValid", "relationships", "properties", "isOfType",
        "isOfExactType", "nullify", "_native", "_reload" };
    for (int id = 0; id < FixedAttributeCount; ++id)
        addAttribute(names[id], id);

    // One extension object per entity, holding the members that `_extensions` gives for the
    // entity and for every entity it derives from (at any depth, through all its super entities).
    const QScriptValue extensions = prototype().property(QStringLiteral("_extensions"));
    // Without a data set or a model the table stays empty, and wrappers keep the common class
    // prototype.
    if (mOwnDataSet && mOwnDataSet->model()) {
        for (Entity* entity : mOwnDataSet->model()->entities()) {
            QScriptValue extension = engine->newObject();
            // wrap() replaces the wrapper's prototype with this object, so the chain back to the
            // class prototype is what keeps the common members reachable.
            extension.setPrototype(prototype());
            // When the prelude defines no `_extensions`, the iterator has nothing to visit and the
            // extension object stays empty.
            QScriptValueIterator kinds(extensions);
            while (kinds.hasNext()) {
                kinds.next();
                // The keys of `_extensions` are taken as entity names. With keys "Base" and "Leaf"
                // and Leaf derived from Base, the object for Leaf receives both sets of members
                // and the one for Base just its own.
                if (kinds.value().isObject() && entity->isOfType(kinds.name(), true))
                    copyScriptProperties(kinds.value(), extension);
            }
            mExtensionPrototypes.insert(entity, extension);
        }
    }

    // The meta-type registry belongs to the process while this constructor runs per engine, and Qt
    // rejects a second registration of the same pair. The static initializer makes the lambda run
    // once. The converters let a variant that holds a tracked pointer be read as the raw pointer
    // type.
    static const bool registered = [] {
        QMetaType::registerConverter<TrackedSmartPtr<ManagedObject>, ManagedObject*>(&TrackedSmartPtr<ManagedObject>::data);
        QMetaType::registerConverter<TrackedSmartPtr<ManagedProperty>, ManagedProperty*>(&TrackedSmartPtr<ManagedProperty>::data);
        QMetaType::registerConverter<TrackedSmartPtr<ManagedRelationship>, ManagedRelationship*>(
            &TrackedSmartPtr<ManagedRelationship>::data);
        return true;
    }();
    Q_UNUSED(registered);
    // Registers this instance for the engine, which is how of() finds it.
    WrapperKind<ManagedObject, ManagedObjectScriptPrototype>::install(engine, this);
}

// Drops the engine's entry so that of() yields null afterwards instead of a dangling pointer.
ManagedObjectScriptPrototype::~ManagedObjectScriptPrototype()
{
    WrapperKind<ManagedObject, ManagedObjectScriptPrototype>::prototypes().remove(engine());
}

ManagedObjectScriptPrototype* ManagedObjectScriptPrototype::of(QScriptEngine* engine)
{
    return WrapperKind<ManagedObject, ManagedObjectScriptPrototype>::prototypes().value(engine);
}

QScriptValue ManagedObjectScriptPrototype::wrap(ManagedObject* object)
{
    ScriptEngineLocker locker(static_cast<QObject*>(engine()));
    QScriptValue wrapper = WrapperKind<ManagedObject, ManagedObjectScriptPrototype>::wrap(this, object, mOwnDataSet, mTrackedPointers);
    // A null object, or one whose entity has no entry in the table, ends up at constEnd() and
    // keeps the prototype it was wrapped with.
    const auto extension = object ? mExtensionPrototypes.constFind(object->entity()) : mExtensionPrototypes.constEnd();
    if (extension != mExtensionPrototypes.constEnd())
        wrapper.setPrototype(extension.value());
    return wrapper;
}

ManagedObject* ManagedObjectScriptPrototype::unwrap(const QScriptValue& value)
{
    return WrapperKind<ManagedObject, ManagedObjectScriptPrototype>::unwrap(value);
}

// The count varies by object: with 10 fixed attributes, 3 properties and 2 relationships it is 15.
// A wrapper without an object has the fixed ones alone.
int ManagedObjectScriptPrototype::attributeCount(const QScriptValue& wrapper) const
{
    ManagedObject* object = unwrap(wrapper);
    return FixedAttributeCount + (object ? object->properties().size() + object->relationships().size() : 0);
}

// Turns a name into an id, trying fixed names, then properties, then relationships, and gives -1
// for an unknown name. With 10 fixed attributes and 3 properties, the second property gets id 11
// and the first relationship id 13.
int ManagedObjectScriptPrototype::attributeId(const QScriptValue& wrapper, const QScriptString& name) const
{
    // Fixed names win, so a property called "id" is reachable through the `properties` map and not
    // directly.
    const int fixed = ScriptableClass::attributeId(wrapper, name);
    if (fixed >= 0)
        return fixed;
    ManagedObject* object = unwrap(wrapper);
    if (!object || !object->entity())
        return -1;
    const QByteArray latin1 = name.toString().toLatin1();
    const int property = object->entity()->propertyIndex(latin1);
    // The index comes from the entity but is used as a position in the object's own list, so both
    // must be in the same order. The size test guards against an object that holds fewer
    // properties than its entity lists.
    if (property >= 0 && property < object->properties().size())
        return FixedAttributeCount + property;
    const int relationship = object->entity()->relationshipIndex(latin1);
    if (relationship >= 0 && relationship < object->relationships().size())
        return FixedAttributeCount + object->properties().size() + relationship;
    return -1;
}

// The inverse of attributeId(): subtracts the fixed count, then the property count, and gives an
// invalid handle when the id lies past the last relationship.
QScriptString ManagedObjectScriptPrototype::attributeName(const QScriptValue& wrapper, int id) const
{
    if (id < FixedAttributeCount)
        return ScriptableClass::attributeName(wrapper, id);
    ManagedObject* object = unwrap(wrapper);
    if (!object)
        return QScriptString();
    const int property = id - FixedAttributeCount;
    if (property < object->properties().size())
        return engine()->toStringHandle(QString::fromLatin1(object->properties().at(property)->description()->name));
    const int relationship = property - object->properties().size();
    if (relationship < object->relationships().size())
        return engine()->toStringHandle(QString::fromLatin1(object->relationships().at(relationship)->name()));
    return QScriptString();
}

QScriptValue ManagedObjectScriptPrototype::readAttribute(const QScriptValue& wrapper, int id)
{
    // Methods exist on every wrapper: on a reset one they report the invalid context.
    switch (id) {
    case IsOfType:
        return engine()->newFunction(isOfType, 0);
    case IsOfExactType:
        return engine()->newFunction(isOfExactType, 0);
    case Nullify:
        return engine()->newFunction(nullify, 0);
    case Reload:
        return engine()->newFunction(reload, 0);
    default:
        break;
    }
    // The four methods were answered above without touching the object. From here on an object is
    // needed.
    ManagedObject* object = unwrap(wrapper);
    // The other attributes of a reset wrapper read undefined.
    if (!object)
        return QScriptValue();
    switch (id) {
    case Id:
        return object->id().toString();
    case EntityName:
        return object->entity() ? object->entity()->name() : QString();
    case IsValid:
        return object->isInGraph();
    case Relationships:
        return relationshipMap(object, wrapper);
    case Properties:
        return propertyMap(object, wrapper);
    case Native:
        // QtOwnership keeps the script garbage collector from deleting the project's object along
        // with its script wrapper.
        return engine()->newQObject(object, QScriptEngine::QtOwnership, QScriptEngine::SkipMethodsInEnumeration);
    default:
        break;
    }
    // Both switches together cover the fixed ids, so the subtraction cannot go negative for an id
    // that attributeId() handed out.
    const int property = id - FixedAttributeCount;
    if (property < object->properties().size())
        return ManagedPropertyScriptPrototype::readValue(engine(), object->properties().at(property));
    const int relationship = property - object->properties().size();
    if (relationship < object->relationships().size())
        return ManagedRelationshipScriptPrototype::readAsAttribute(engine(), object->relationships().at(relationship));
    return QScriptValue();
}

// Passes null and generic objects, so true does not mean that the object can be dereferenced. The
// context may be null, in which case the refusal is reported by the result alone.
bool ManagedObjectScriptPrototype::checkEditable(ManagedObject* object, QScriptContext* context)
{
    // A generic object belongs to no project; its own checks name it.
    if (!object || !object->entity() || object->state() != ManagedObject::Removed)
        return true;
    if (context)
        context->throwError(tr("Cannot modify object '%1': it has been deleted from the project.")
                                .arg(object->description()));
    return false;
}

void ManagedObjectScriptPrototype::writeAttribute(QScriptValue& wrapper, int id, const QScriptValue& value)
{
    ManagedObject* object = unwrap(wrapper);
    // Fixed attributes and reset wrappers are left to the base class. This also keeps the
    // subtraction below from going negative.
    if (!object || id < FixedAttributeCount) {
        ScriptableClass::writeAttribute(wrapper, id, value);
        return;
    }
    if (!checkEditable(object, engine()->currentContext()))
        return;
    const int property = id - FixedAttributeCount;
    if (property < object->properties().size()) {
        // A refused value has raised its script error inside the call, so the result is not looked
        // at.
        ManagedPropertyScriptPrototype::setValueFromScript(object->properties().at(property), value);
        return;
    }
    const int index = property - object->properties().size();
    if (index >= object->relationships().size())
        return;
    ManagedRelationship* relationship = object->relationships().at(index);
    if (!relationship->isToOne()) {
        throwError(tr("The assignment operator is not support for ToMany relationships. Please use the "
                      "ManagedRelationship.add API."));
        return;
    }
    // Null is a legal destination here: validateScriptEdit() lets it through for a to-one
    // relationship, and it then goes on to addRefusal() and the edit itself.
    ManagedObject* destination = unwrap(value);
    if (!ManagedRelationshipScriptPrototype::validateScriptEdit(
            relationship, destination, engine()->currentContext()))
        return;
    const QString refusal = relationship->addRefusal(destination);
    if (!refusal.isEmpty()) {
        throwError(refusal);
        return;
    }
    object->addRelationshipDestination(relationship->name(), destination);
}

// Builds a fresh map on each read, holding property wrappers by name and the object's wrapper as
// `parent`. The property class must be installed on the engine, because its pointer is used
// unchecked.
QScriptValue ManagedObjectScriptPrototype::propertyMap(ManagedObject* object, const QScriptValue& wrapper)
{
    QScriptValue map = engine()->newObject();
    map.setPrototype(mPropertyMapPrototype);
    map.setProperty(QStringLiteral("parent"), wrapper);
    ManagedPropertyScriptPrototype* properties = ManagedPropertyScriptPrototype::of(engine());
    for (ManagedProperty* property : object->properties())
        map.setProperty(QString::fromLatin1(property->description()->name), properties->wrap(property));
    return map;
}

QScriptValue ManagedObjectScriptPrototype::relationshipMap(ManagedObject* object, const QScriptValue& wrapper)
{
    QScriptValue map = engine()->newObject();
    map.setPrototype(mRelationshipMapPrototype);
    map.setProperty(QStringLiteral("parent"), wrapper);
    ManagedRelationshipScriptPrototype* relationships = ManagedRelationshipScriptPrototype::of(engine());
    for (ManagedRelationship* relationship : object->relationships())
        map.setProperty(QString::fromLatin1(relationship->name()), relationships->wrap(relationship));
    return map;
}

// The new objects are not kept here, as each constructor registers its instance for the engine.
// Install all three together: reading one kind of wrapper looks up the classes of the others
// through of().
void installObjectModelPrototypes(QScriptEngine* engine)
{
    new ManagedObjectScriptPrototype(engine);
    new ManagedRelationshipScriptPrototype(engine);
    new ManagedPropertyScriptPrototype(engine);
}
