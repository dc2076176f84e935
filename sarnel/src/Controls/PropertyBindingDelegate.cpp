#include "Controls/PropertyBindingDelegate.h"

#include "ManagedObject.h"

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
    return mObject->metaObject()->indexOfProperty(mPropertyName.constData()) >= 0;
}

PropertyBindingDelegate::PropertyBindingDelegate(DirectPropertyLink* link, QObject* parent)
    : QObject(parent)
    , mLink(link)
{
}
