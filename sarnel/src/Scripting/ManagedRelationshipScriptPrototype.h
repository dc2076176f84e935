#pragma once

#include "Scripting/ObjectModelScriptTypes.h"
#include "Scripting/ScriptableClass.h"

#include <QList>

class ManagedObjectDataSet;
class QScriptContext;

// The script class of relationship wrappers (`sarnel.project.ManagedRelationship`).
class ManagedRelationshipScriptPrototype : public ScriptableClass
{
    Q_OBJECT
public:
    explicit ManagedRelationshipScriptPrototype(QScriptEngine* engine);
    ~ManagedRelationshipScriptPrototype() override;

    static ManagedRelationshipScriptPrototype* of(QScriptEngine* engine);
    QScriptValue wrap(ManagedRelationship* relationship);
    static ManagedRelationship* unwrap(const QScriptValue& value);
    void releaseTrackedPointers(ManagedObjectDataSet* dataSet) { mTrackedPointers.release(dataSet); }

    // The destinations scripts see: an optional singleton destination type gives its instance
    // (made when missing); otherwise the loaded destinations that have an entity.
    static QList<ManagedObject*> scriptDestinations(ManagedRelationship* relationship);
    // The value of the relationship as an attribute of its owner: the destination (or null) of a
    // to-one relationship, the array of destinations of a to-many one.
    static QScriptValue readAsAttribute(QScriptEngine* engine, ManagedRelationship* relationship);
    // Whether a script may make the destination part of the relationship; when not, the reason
    // was thrown into the context.
    static bool validateScriptEdit(ManagedRelationship* relationship, ManagedObject* destination, QScriptContext* context);

    QScriptValue readAttribute(const QScriptValue& wrapper, int id) override;

private:
    ManagedObjectDataSet* mOwnDataSet = nullptr;
    TrackerTable<ManagedRelationship> mTrackedPointers;
};
