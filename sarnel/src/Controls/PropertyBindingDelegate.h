#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

class PropertyAccessor;

// A control-surface link that drives one named property of one object.
class DirectPropertyLink : public QObject
{
    Q_OBJECT
public:
    DirectPropertyLink(QObject* object, const QByteArray& propertyName, QObject* parent = nullptr);

    QObject* object() const { return mObject; }
    QByteArray propertyName() const { return mPropertyName; }
    // The object is alive and has the property.
    bool isValid() const;

private:
    QPointer<QObject> mObject;
    QByteArray mPropertyName;
};

// The binding delegate over a property link.
class PropertyBindingDelegate : public QObject
{
    Q_OBJECT
public:
    PropertyBindingDelegate(DirectPropertyLink* link, QObject* parent = nullptr);

    DirectPropertyLink* link() const { return mLink; }

private:
    QPointer<DirectPropertyLink> mLink;
};

// A new delegate (owned by the caller, holding its link) for the accessor's object and property;
// null without an accessor.
PropertyBindingDelegate* createPropertyBindingDelegate(const PropertyAccessor* accessor);
// Whether the binding is a delegate whose valid link drives the accessor's object and property.
bool isPropertyBindingFor(QObject* binding, const PropertyAccessor* accessor);
