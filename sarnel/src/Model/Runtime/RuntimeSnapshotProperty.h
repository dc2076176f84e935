#pragma once

#include "RuntimeAutomatableObject.h"

#include <QVariant>

class RuntimeAutomatableObjectProperty;
class RuntimeSnapshot;

// The twin of one property a snapshot sets: while it and its snapshot's and property's twins
// are valid it holds the snapshot's entry for the property, carrying the stored value.
class RuntimeSnapshotProperty : public RuntimeAutomatableObject
{
public:
    explicit RuntimeSnapshotProperty(QObject* parent);

    const QVariant& value() const { return mValue; }
    // Stored, and pushed as a float while valid (0 for a value that does not convert).
    void setValue(const QVariant& value);
    const Zevo::SnapshotEntryHandle& entryHandle() const { return mSnapshotEntryHandle; }

    // "value" is the entry's own property; other names have none.
    Zevo::PropertyHandle propertyHandle(const QString& propertyName) override;

    RuntimeLinkTo<RuntimeAutomatableObjectProperty> mAutomatableObjectProperty;
    RuntimeLinkTo<RuntimeSnapshot> mSnapshot;

protected:
    void createRuntime(Zevo::Manager* manager) override;
    void destroyRuntime() override;

private:
    void pushValue();

    QVariant mValue;
    Zevo::SnapshotEntryHandle mSnapshotEntryHandle;
};
