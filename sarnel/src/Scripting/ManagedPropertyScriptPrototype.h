#pragma once

#include "Scripting/ObjectModelScriptTypes.h"
#include "Scripting/ScriptableClass.h"

class ManagedObjectDataSet;

// The script class of property wrappers (`sarnel.project.ManagedProperty`).
class ManagedPropertyScriptPrototype : public ScriptableClass
{
    Q_OBJECT
public:
    explicit ManagedPropertyScriptPrototype(QScriptEngine* engine);
    ~ManagedPropertyScriptPrototype() override;

    static ManagedPropertyScriptPrototype* of(QScriptEngine* engine);
    QScriptValue wrap(ManagedProperty* property);
    static ManagedProperty* unwrap(const QScriptValue& value);
    void releaseTrackedPointers(ManagedObjectDataSet* dataSet) { mTrackedPointers.release(dataSet); }

    // The effective value in script form.
    static QScriptValue readValue(QScriptEngine* engine, ManagedProperty* property);
    // Parses text through the owner's descriptor, converts to the data type, and sets the value
    // through an undo command. A value that is not finite or lies outside the descriptor's range is
    // refused: a script error with the reason is thrown, nothing is set and the result is false.
    static bool setValueFromScript(ManagedProperty* property, const QScriptValue& value);

    QScriptValue readAttribute(const QScriptValue& wrapper, int id) override;

private:
    ManagedObjectDataSet* mOwnDataSet = nullptr;
    TrackerTable<ManagedProperty> mTrackedPointers;
};
