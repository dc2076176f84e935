#pragma once

#include <QHash>
#include <QObject>
#include <QScriptClass>
#include <QScriptString>
#include <QScriptValue>

// A script class whose attributes are computed natively: the engine asks it for every attribute
// of its objects by id. Attributes it does not know stay ordinary script properties of the object.
class ScriptableClass : public QObject, public QScriptClass
{
    Q_OBJECT
public:
    ScriptableClass(QScriptEngine* engine, const QScriptValue& prototype);
    ~ScriptableClass() override;

    virtual int attributeCount(const QScriptValue& wrapper) const;
    virtual int attributeId(const QScriptValue& wrapper, const QScriptString& name) const;
    virtual QScriptString attributeName(const QScriptValue& wrapper, int id) const;
    virtual QScriptValue readAttribute(const QScriptValue& wrapper, int id) = 0;
    // Throws "Attempted to set read-only attribute '%1'.".
    virtual void writeAttribute(QScriptValue& wrapper, int id, const QScriptValue& value);

    // QScriptClass
    QueryFlags queryProperty(const QScriptValue& object, const QScriptString& name, QueryFlags flags, uint* id) override;
    QScriptValue property(const QScriptValue& object, const QScriptString& name, uint id) override;
    void setProperty(QScriptValue& object, const QScriptString& name, uint id, const QScriptValue& value) override;
    QScriptValue::PropertyFlags propertyFlags(const QScriptValue& object, const QScriptString& name, uint id) override;
    QScriptClassPropertyIterator* newIterator(const QScriptValue& object) override;
    QScriptValue prototype() const override { return mPrototype; }
    QString name() const override;

protected:
    void addAttribute(const char* name, int id);
    int fixedAttributeCount() const { return mAttributeIds.size(); }
    // Throws a script error with the text into the engine's current context.
    void throwError(const QString& text) const;

private:
    QScriptValue mPrototype;
    QHash<QScriptString, int> mAttributeIds;
    QHash<int, QScriptString> mAttributeNames;
};
