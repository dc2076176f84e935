#pragma once

#include "PropertyAccessorInterface.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>

class ControlSurfaceBinding;
class ControlSurfaceBindingsController;

// A named on/off state of the layout (a mode switch), readable as the property "checked"
// and, without descriptors, through property accessors like any model property.
class EditStateFlag : public QObject, public PropertyAccessorInterface
{
    Q_OBJECT
    Q_INTERFACES(PropertyAccessorInterface)
    Q_PROPERTY(bool checked READ isChecked WRITE setChecked NOTIFY checkedChanged)
public:
    using QObject::QObject;

    bool isChecked() const { return mChecked; }

    PropertyDescriptor* descriptor(const QByteArray&) const override { return nullptr; }
    PropertyAccessor* createPropertyAccessor(const QByteArray& name, QObject* parent) override;
    void addDescriptor(const QByteArray&, PropertyDescriptor*) override {}

public slots:
    // Emits checkedChanged also when the value is unchanged.
    void setChecked(bool checked);

signals:
    void checkedChanged(bool checked);

private:
    bool mChecked = false;
};

// An offset into the objects of a link group; the base is the constant offset 0.
class LinkGroupOffset : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual int offset() const { return 0; }
    virtual void setObjectCount(int count) { Q_UNUSED(count); }

signals:
    void offsetChanged();
};

// A named offset of the layout (a bank position) with its page size.
class EditStateObjectOffset : public LinkGroupOffset
{
    Q_OBJECT
public:
    EditStateObjectOffset(int pageSize, bool clampsToCount, QObject* parent = nullptr)
        : LinkGroupOffset(parent)
        , mPageSize(pageSize)
        , mClampsToCount(clampsToCount)
    {
    }

    int offset() const override { return mOffset; }
    // No range check; emits offsetChanged also when unchanged.
    void setOffset(int value);
    // Keeps a clamping offset within the last full page; emits nothing.
    void setObjectCount(int count) override;
    int pageSize() const { return mPageSize; }

private:
    int mOffset = 0;
    int mPageSize;
    bool mClampsToCount;
};

// What a surface's layout and delegates share while it is used: named flags, held modifiers,
// the strip count and the settings the value delegates read.
class ControlSurfaceEditState : public QObject
{
    Q_OBJECT
public:
    enum Modifier { ModifierControl = 0, ModifierShift = 1 };

    using QObject::QObject;

    ControlSurfaceBindingsController* bindingsController() const { return mBindingsController; }
    void setBindingsController(ControlSurfaceBindingsController* c) { mBindingsController = c; }
    // Every binding of the surface, through its controller; empty before one exists.
    QList<ControlSurfaceBinding*> allBindings() const;

    // A new flag filed under the name; a flag filed there before is forgotten, not deleted.
    EditStateFlag* createFlag(const QString& name);
    EditStateFlag* flag(const QString& name) const { return mFlags.value(name); }
    // A new offset at 0 filed under the name, the same way.
    EditStateObjectOffset* createOffset(const QString& name, int pageSize, bool clampsToCount);
    EditStateObjectOffset* offset(const QString& name) const { return mOffsets.value(name); }

    bool isModifierPressed(int modifier) const { return mModifierCounts.value(modifier) > 0; }
    // Counts presses, so two controls on one modifier report one press and one release.
    void setModifierPressed(int modifier, bool pressed);

    int stripCount = 0;
    int valueTextLength = 6;
    int coarseStepCount = 400;
    int fineStepCount = 2000;
    int ticksPerStep = 20;

signals:
    void modifierPressed(int modifier, bool pressed);

private:
    ControlSurfaceBindingsController* mBindingsController = nullptr;
    QHash<QString, EditStateFlag*> mFlags;
    QHash<QString, EditStateObjectOffset*> mOffsets;
    QMap<int, int> mModifierCounts;
};
