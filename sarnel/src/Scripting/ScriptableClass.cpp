/*
 * Answers the script engine's property queries for objects whose attributes are computed in C++.
 * The engine first asks queryProperty, which turns a name into an id, and then passes that id to
 * property or setProperty, which hand it to the subclass's readAttribute or to writeAttribute.
 * Fixed attributes are held in two maps, name to id and id to name, that must mirror each other.
 * Enumeration walks the ids through an iterator that asks the same virtual methods.
 */
#include "Scripting/ScriptableClass.h"

#include <QCoreApplication>
#include <QScriptClassPropertyIterator>
#include <QScriptContext>
#include <QScriptEngine>

namespace {

// Walks the ids 0 .. count - 1; -1 before the first and after the last.
class AttributeIterator : public QScriptClassPropertyIterator
{
public:
    // The count is taken once, through the virtual method, so a subclass may let it depend on the
    // object. Attributes added during the walk are not visited.
    AttributeIterator(const QScriptValue& object, ScriptableClass* owner)
        : QScriptClassPropertyIterator(object)
        , mOwner(owner)
        , mCount(owner->attributeCount(object))
    {
    }

    bool hasNext() const override { return mNext < mCount; }
    void next() override { mCurrent = mNext++; }
    bool hasPrevious() const override { return mNext > 0; }
    // mNext stands between two ids. With three attributes, three calls of next give 0, 1, 2 and
    // leave mNext at 3, so previous then gives 2 again.
    void previous() override { mCurrent = --mNext; }
    void toFront() override
    {
        mNext = 0;
        mCurrent = -1;
    }
    void toBack() override
    {
        mNext = mCount;
        mCurrent = -1;
    }
    QScriptString name() const override { return mOwner->attributeName(object(), mCurrent); }
    uint id() const override { return uint(mCurrent); }

private:
    ScriptableClass* mOwner;
    int mCount;
    int mNext = 0;
    int mCurrent = -1;
};

} // namespace

ScriptableClass::ScriptableClass(QScriptEngine* engine, const QScriptValue& prototype)
    : QObject(engine)
    , QScriptClass(engine)
    , mPrototype(prototype)
{
}

ScriptableClass::~ScriptableClass() = default;

QString ScriptableClass::name() const
{
    return QString::fromLatin1(metaObject()->className());
}

// Use each name and each id once, and number the ids from 0 without gaps, because the iterator
// visits 0 to count - 1.
void ScriptableClass::addAttribute(const char* name, int id)
{
    // Interned handles make later lookups a comparison of handles instead of strings.
    const QScriptString interned = engine()->toStringHandle(QString::fromLatin1(name));
    mAttributeIds.insert(interned, id);
    mAttributeNames.insert(id, interned);
}

int ScriptableClass::attributeCount(const QScriptValue&) const
{
    return mAttributeIds.size();
}

int ScriptableClass::attributeId(const QScriptValue&, const QScriptString& name) const
{
    // A negative id means "not ours" to queryProperty, which then leaves the name to the engine.
    return mAttributeIds.value(name, -1);
}

QScriptString ScriptableClass::attributeName(const QScriptValue&, int id) const
{
    // An unknown id gives an invalid QScriptString.
    return mAttributeNames.value(id);
}

void ScriptableClass::writeAttribute(QScriptValue& wrapper, int id, const QScriptValue&)
{
    throwError(QCoreApplication::translate("ScriptableClass", "Attempted to set read-only attribute '%1'.")
                   .arg(attributeName(wrapper, id).toString()));
}

void ScriptableClass::throwError(const QString& text) const
{
    if (QScriptContext* context = engine()->currentContext())
        context->throwError(text);
}

QScriptClass::QueryFlags ScriptableClass::queryProperty(
    const QScriptValue& object, const QScriptString& name, QueryFlags flags, uint* id)
{
    const int found = attributeId(object, name);
    if (found < 0)
        return QueryFlags();
    *id = uint(found);
    // Write access is claimed for read-only attributes too. The write then reaches writeAttribute
    // and its error, instead of quietly creating an ordinary property on the object.
    return flags & (HandlesReadAccess | HandlesWriteAccess);
}

QScriptValue ScriptableClass::property(const QScriptValue& object, const QScriptString&, uint id)
{
    return readAttribute(object, int(id));
}

void ScriptableClass::setProperty(QScriptValue& object, const QScriptString&, uint id, const QScriptValue& value)
{
    writeAttribute(object, int(id), value);
}

QScriptValue::PropertyFlags ScriptableClass::propertyFlags(const QScriptValue&, const QScriptString&, uint)
{
    // No flags, so attributes show up in enumeration. Refusing a write is left to writeAttribute,
    // not to a ReadOnly flag.
    return QScriptValue::PropertyFlags();
}

QScriptClassPropertyIterator* ScriptableClass::newIterator(const QScriptValue& object)
{
    return new AttributeIterator(object, this);
}
