#pragma once

#include "ManagedObject.h"

#include <QHash>
#include <QPointer>

// A detached snapshot of an object, kept by the clipboard and drag data: its values, its
// links to other copies, and the source's extra attributes. Not in any entity's instances.
class GenericCopy : public ManagedObject
{
    Q_OBJECT
public:
    QHash<QString, QVariant> extraAttributes() const override { return mExtraAttributes; }
    void setExtraAttributes(const QHash<QString, QVariant>& attributes) { mExtraAttributes = attributes; }

private:
    QHash<QString, QVariant> mExtraAttributes;
};

// The copy of an object that was copied with what it owns.
class GenericDeepCopy : public GenericCopy
{
    Q_OBJECT
};

// Stands for an object the copies refer to without copying it.
class GenericShallowCopy : public GenericCopy
{
    Q_OBJECT
public:
    // The object stood for; null once it is destroyed.
    ManagedObject* referencedObject() const { return mReferencedObject; }
    void setReferencedObject(ManagedObject* object);

private slots:
    void clearReferencedObject();

private:
    ManagedObject* mReferencedObject = nullptr;
};
