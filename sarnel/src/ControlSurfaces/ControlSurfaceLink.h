#pragma once

#include "ManagedObjectPtr.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

class BulkEditModel;
class EditorContext;
class ManagedObject;
class ManagedObjectSelectionModel;
class PropertyAccessorInterface;
class PropertyDescriptor;
class QGraphicsView;

// What a surface delegate works on, as a small object that says when that changes: link
// groups re-point the links of the built-in layout as banks and views change.
class ControlSurfaceLink : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void setObject(QObject* object) = 0;

public slots:
    void clearObject();
};

// An object (retained when it is a managed object) at a position of its link group.
class ObjectLink : public ControlSurfaceLink
{
    Q_OBJECT
public:
    using ControlSurfaceLink::ControlSurfaceLink;

    void setObject(QObject* object) override;
    virtual QObject* target() const;

    QObject* object() const { return mObject; }
    ManagedObject* managedObject() const { return mManagedObject.data(); }
    int index() const { return mIndex; }
    void setIndex(int index) { mIndex = index; }

signals:
    void objectChanged();

private:
    QPointer<QObject> mObject;
    ManagedObjectPtr mManagedObject;
    int mIndex = 0;
};

// A property of the linked object: its value, or with an attribute the property of that
// name of the property's descriptor ("displayName"). Delegates edit through the bulk-edit
// model and inside the snapshot the link carries.
class PropertyLink : public ObjectLink
{
    Q_OBJECT
public:
    explicit PropertyLink(QObject* parent = nullptr);

    QObject* target() const override;
    virtual bool isValid() const = 0;
    virtual QByteArray propertyName() const = 0;

    QByteArray attribute() const { return mAttribute; }
    void setAttribute(const QByteArray& attribute);
    BulkEditModel* bulkEditModel() const;
    void setBulkEditModel(BulkEditModel* model);
    ManagedObject* snapshot() const { return mSnapshot.data(); }
    void setSnapshot(ManagedObject* snapshot);

    QByteArray effectivePropertyName() const;
    bool isTargetValid() const;
    PropertyDescriptor* propertyDescriptor() const;
    PropertyAccessorInterface* accessorInterface() const;

signals:
    void propertyChanged();
    void bulkEditModelChanged();
    void snapshotChanged();

private:
    QByteArray mAttribute;
    // Guarded: the model goes with its editor view, possibly before the group re-points the link.
    QPointer<QObject> mBulkEditModel;
    ManagedObjectPtr mSnapshot;
};

// A property named directly.
class DirectPropertyLink : public PropertyLink
{
    Q_OBJECT
public:
    explicit DirectPropertyLink(QObject* parent = nullptr);
    DirectPropertyLink(QObject* object, const QByteArray& propertyName, QObject* parent = nullptr);

    QByteArray propertyName() const override { return mPropertyName; }
    void setPropertyName(const QByteArray& name);
    bool isValid() const override;

private:
    QByteArray mPropertyName;
};

// The property at a position of the object's property list, shifted by a bank offset.
class RelativePropertyLink : public PropertyLink
{
    Q_OBJECT
public:
    using PropertyLink::PropertyLink;

    int propertyIndex() const { return mPropertyIndex; }
    void setPropertyIndex(int index);
    int propertyOffset() const { return mPropertyOffset; }
    void setPropertyOffset(int offset);
    QByteArray propertyName() const override;
    bool isValid() const override;

private:
    int mPropertyIndex = 0;
    int mPropertyOffset = 0;
};

class EditorContextLink : public ControlSurfaceLink
{
    Q_OBJECT
public:
    using ControlSurfaceLink::ControlSurfaceLink;

    void setObject(QObject* object) override;
    EditorContext* editorContext() const { return mEditorContext; }

signals:
    void editorContextChanged();

private:
    EditorContext* mEditorContext = nullptr;
};

// The graphics view of the current editor. Guarded, so a view destroyed before its context
// clears it never dangles; the link group still clears the link through the context.
class GraphicsViewLink : public ControlSurfaceLink
{
    Q_OBJECT
public:
    using ControlSurfaceLink::ControlSurfaceLink;

    void setObject(QObject* object) override;
    QGraphicsView* graphicsView() const;

signals:
    void graphicsViewChanged();

private:
    QPointer<QGraphicsView> mGraphicsView;
};

class SelectionModelLink : public ControlSurfaceLink
{
    Q_OBJECT
public:
    using ControlSurfaceLink::ControlSurfaceLink;

    void setObject(QObject* object) override;
    ManagedObjectSelectionModel* selectionModel() const { return mSelectionModel; }

signals:
    void selectionModelChanged();

private:
    ManagedObjectSelectionModel* mSelectionModel = nullptr;
};

// The ordered property names an object offers controls (effects and descriptors); empty for
// an object without a descriptor list.
QList<QByteArray> controlPropertyNames(QObject* object);
// Whether the object has the property as a managed or a Qt property.
bool hasControlProperty(const QObject* object, const QByteArray& name);
