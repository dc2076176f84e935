/*
 * Ties a binding to one named property of one object: the link points weakly at its target, and
 * the delegate holds the link. Bindings are compared by object and property name, so one matches
 * every accessor for the same target, not just the one it was made from.
 */
#include "Controls/PropertyBindingDelegate.h"

#include "ManagedObject.h"
#include "PropertyAccessor.h"

DirectPropertyLink::DirectPropertyLink(QObject* object, const QByteArray& propertyName, QObject* parent)
    : QObject(parent)
    , mObject(object)
    , mPropertyName(propertyName)
{
}

bool DirectPropertyLink::isValid() const
{
    if (!mObject || mPropertyName.isEmpty())
        return false;
    if (auto* managed = qobject_cast<ManagedObject*>(mObject.data()); managed && managed->property(mPropertyName))
        return true;
    // Finds properties declared with Q_PROPERTY; dynamic ones are not in the meta-object and do
    // not count.
    return mObject->metaObject()->indexOfProperty(mPropertyName.constData()) >= 0;
}

PropertyBindingDelegate::PropertyBindingDelegate(DirectPropertyLink* link, QObject* parent)
    : QObject(parent)
    , mLink(link)
{
}

PropertyBindingDelegate* createPropertyBindingDelegate(const PropertyAccessor* accessor)
{
    if (!accessor)
        return nullptr;
    auto* link = new DirectPropertyLink(accessor->object(), accessor->propertyName());
    auto* delegate = new PropertyBindingDelegate(link);
    // The delegate's constructor needs the link first, so the link gets its parent afterwards and
    // is then deleted with the delegate.
    link->setParent(delegate);
    return delegate;
}

bool isPropertyBindingFor(QObject* binding, const PropertyAccessor* accessor)
{
    auto* delegate = qobject_cast<PropertyBindingDelegate*>(binding);
    // The validity test comes first, so that a link whose object is gone cannot match an accessor
    // whose object is null as well.
    if (!accessor || !delegate || !delegate->link() || !delegate->link()->isValid())
        return false;
    return delegate->link()->object() == accessor->object()
        && delegate->link()->propertyName() == accessor->propertyName();
}
