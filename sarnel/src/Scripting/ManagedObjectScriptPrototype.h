#pragma once

#include "Scripting/ObjectModelScriptTypes.h"
#include "Scripting/ScriptableClass.h"

#include <QHash>

class ManagedObjectDataSet;
class Entity;

// The script class of managed-object wrappers (`sarnel.project.ManagedObject`): the fixed
// attributes, then one attribute per property and per relationship of the wrapped object.
class ManagedObjectScriptPrototype : public ScriptableClass
{
    Q_OBJECT
public:
    enum Attribute
    {
        Id = 0,
        EntityName,
        IsValid,
        Relationships,
        Properties,
        IsOfType,
        IsOfExactType,
        Nullify,
        Native,
        Reload,
        FixedAttributeCount
    };

    explicit ManagedObjectScriptPrototype(QScriptEngine* engine);
    ~ManagedObjectScriptPrototype() override;

    // The engine's prototype, null before the first reload built one.
    static ManagedObjectScriptPrototype* of(QScriptEngine* engine);

    // A new wrapper; null for a null object.
    QScriptValue wrap(ManagedObject* object);
    static ManagedObject* unwrap(const QScriptValue& value);
    // False, with a script error naming the object, when it is no longer part of the project (deleted,
    // or its creation undone): an edit of it would be saved nowhere.
    static bool checkEditable(ManagedObject* object, QScriptContext* context);
    // Resets the wrappers of that data set's objects, releasing what they keep alive.
    void releaseTrackedPointers(ManagedObjectDataSet* dataSet) { mTrackedPointers.release(dataSet); }

    int attributeCount(const QScriptValue& wrapper) const override;
    int attributeId(const QScriptValue& wrapper, const QScriptString& name) const override;
    QScriptString attributeName(const QScriptValue& wrapper, int id) const override;
    QScriptValue readAttribute(const QScriptValue& wrapper, int id) override;
    void writeAttribute(QScriptValue& wrapper, int id, const QScriptValue& value) override;

private:
    QScriptValue propertyMap(ManagedObject* object, const QScriptValue& wrapper);
    QScriptValue relationshipMap(ManagedObject* object, const QScriptValue& wrapper);

    QScriptValue mPropertyMapPrototype;
    QScriptValue mRelationshipMapPrototype;
    QHash<const Entity*, QScriptValue> mExtensionPrototypes;
    ManagedObjectDataSet* mOwnDataSet = nullptr;
    TrackerTable<ManagedObject> mTrackedPointers;
};

// Installs the three object-model script classes on a new engine (object, relationship, property).
void installObjectModelPrototypes(QScriptEngine* engine);
