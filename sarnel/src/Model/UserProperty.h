#pragma once

#include "ManagedObject.h"

class RuntimeUserProperty;

// A key and a value the user attaches to an event; the game reads them at run time. Its
// runtime twin writes the entry into its event's runtime model.
class UserProperty : public ManagedObject
{
    Q_OBJECT
public:
    Q_INVOKABLE UserProperty() = default;

    QString key() const { return stringPropertyValue("key"); }
    QString value() const { return stringPropertyValue("value"); }
    void setKey(const QString& key) { setPropertyValue("key", key); }
    void setValue(const QString& value) { setPropertyValue("value", value); }
    // Made once as the object is set up; never null afterwards.
    RuntimeUserProperty* runtimeUserProperty() const { return mRuntime; }

    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

signals:
    void keyChanged(const QString& key);
    void valueChanged(const QString& value);

private:
    RuntimeUserProperty* mRuntime = nullptr;
};
