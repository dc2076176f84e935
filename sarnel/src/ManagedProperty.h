#pragma once

#include <QVariant>

class EditCommand;
class ManagedObject;
class ManagedObjectDataSet;
class PropertyDescription;

// One property value of one managed object. An invalid value means "not set" and
// reads as the description's default.
class ManagedProperty
{
public:
    ManagedProperty() = default;
    virtual ~ManagedProperty() = default;

    void bind(const PropertyDescription* description, ManagedObject* owner);

    virtual const PropertyDescription* description() const { return mDescription; }
    ManagedObject* owner() const { return mOwner; }
    ManagedObjectDataSet* dataSet() const;

    // The stored value when valid, else the description's default; nothing is copied.
    const QVariant& value() const;
    // The stored value as it is (invalid when unset).
    const QVariant& storedValue() const { return mValue; }
    bool isSet() const { return mValue.isValid(); }

    // The text form written into object files (a string, or the string list itself).
    QVariant valueText() const;

    // The set-value command, or null when nothing would change. Owned by the caller.
    EditCommand* setValueCommand(const QVariant& value);
    // Stores the value without a command and announces it; invalid clears to the default.
    void applyValue(const QVariant& value);
    // Stores the value of an object still being built that nothing observes yet (a reader that
    // hands its objects out later): a plain generic object handles no change itself, so it gets
    // no change event. Any other object announces the value as applyValue does.
    void storeUnobserved(const QVariant& value);

private:
    const PropertyDescription* mDescription = nullptr;
    ManagedObject* mOwner = nullptr;
    QVariant mValue;
};
