#pragma once

#include "ManagedObject.h"

// A key and a value the user attaches to an event; the game reads them at run time.
class UserProperty : public ManagedObject
{
    Q_OBJECT
public:
    Q_INVOKABLE UserProperty() = default;

    QString key() const { return stringPropertyValue("key"); }
    QString value() const { return stringPropertyValue("value"); }
    void setKey(const QString& key) { setPropertyValue("key", key); }
    void setValue(const QString& value) { setPropertyValue("value", value); }

    void propertyChanged(ManagedPropertyChangeEvent* event) override;

signals:
    void keyChanged(const QString& key);
    void valueChanged(const QString& value);
};
