#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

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
