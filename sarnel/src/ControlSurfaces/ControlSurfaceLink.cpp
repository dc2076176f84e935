/*
 * Points delegates at objects, properties, views and selections, and emits a change signal only
 * when a setter receives something different. A property link resolves in two steps: the object
 * and property name first, then, if an attribute is set, that property's descriptor, which becomes
 * the target. Links without a guarded pointer clear themselves when their object is destroyed.
 */
#include "ControlSurfaces/ControlSurfaceLink.h"

#include "BulkEditModel.h"
#include "Editor/EditorContext.h"
#include "ManagedObject.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/AutomatableObject.h"
#include "Model/PropertyDescriptor.h"
#include "PropertyAccessorInterface.h"

#include <QGraphicsView>
#include <QMetaObject>

QList<QByteArray> controlPropertyNames(QObject* object)
{
    if (auto* automatable = qobject_cast<AutomatableObject*>(object))
        return automatable->descriptorSet().descriptorNames();
    if (auto* descriptor = qobject_cast<PropertyDescriptor*>(object))
        return descriptor->descriptorSet().descriptorNames();
    return {};
}

bool hasControlProperty(const QObject* object, const QByteArray& name)
{
    if (!object || name.isEmpty())
        return false;
    if (auto* managed = qobject_cast<const ManagedObject*>(object); managed && managed->property(name))
        return true;
    // Finds declared Qt properties only; dynamic ones set with setProperty() are not in the
    // meta-object.
    return object->metaObject()->indexOfProperty(name.constData()) >= 0;
}

void ControlSurfaceLink::clearObject()
{
    // Goes through the virtual setObject, so each kind of link emits its own change signal.
    setObject(nullptr);
}

// Object links

void ObjectLink::setObject(QObject* object)
{
    if (object == mObject.data())
        return;
    mObject = object;
    mManagedObject = qobject_cast<ManagedObject*>(object);
    emit objectChanged();
}

QObject* ObjectLink::target() const
{
    return mObject.data();
}

PropertyLink::PropertyLink(QObject* parent)
    : ObjectLink(parent)
{
    // A new object means another property, so listeners of propertyChanged need not watch
    // objectChanged too.
    connect(this, &ObjectLink::objectChanged, this, &PropertyLink::propertyChanged);
}

QObject* PropertyLink::target() const
{
    // Without an attribute the object is returned even if the property is not valid on it;
    // isTargetValid makes that check.
    if (mAttribute.isNull())
        return object();
    if (!isValid())
        return nullptr;
    PropertyAccessorInterface* accessors = qobject_cast<PropertyAccessorInterface*>(object());
    return accessors ? accessors->descriptor(propertyName()) : nullptr;
}

void PropertyLink::setAttribute(const QByteArray& attribute)
{
    // A null and an empty QByteArray compare equal, yet only null means no attribute, so nullness
    // is compared too.
    if (attribute == mAttribute && attribute.isNull() == mAttribute.isNull())
        return;
    mAttribute = attribute;
    emit propertyChanged();
}

BulkEditModel* PropertyLink::bulkEditModel() const
{
    // The guard holds a plain QObject; the cast holds because setBulkEditModel is the only writer.
    return static_cast<BulkEditModel*>(mBulkEditModel.data());
}

void PropertyLink::setBulkEditModel(BulkEditModel* model)
{
    if (model == bulkEditModel())
        return;
    mBulkEditModel = model;
    emit bulkEditModelChanged();
}

void PropertyLink::setSnapshot(ManagedObject* snapshot)
{
    if (snapshot == mSnapshot.data())
        return;
    mSnapshot = snapshot;
    emit snapshotChanged();
}

QByteArray PropertyLink::effectivePropertyName() const
{
    // For property "volume" with attribute "displayName", target() is the descriptor of "volume"
    // and the name read on it is "displayName".
    return mAttribute.isNull() ? propertyName() : mAttribute;
}

bool PropertyLink::isTargetValid() const
{
    if (!isValid())
        return false;
    QObject* targetObject = target();
    return targetObject && hasControlProperty(targetObject, effectivePropertyName());
}

PropertyDescriptor* PropertyLink::propertyDescriptor() const
{
    if (!isTargetValid())
        return nullptr;
    PropertyAccessorInterface* accessors = accessorInterface();
    return accessors ? accessors->descriptor(effectivePropertyName()) : nullptr;
}

PropertyAccessorInterface* PropertyLink::accessorInterface() const
{
    return qobject_cast<PropertyAccessorInterface*>(target());
}

DirectPropertyLink::DirectPropertyLink(QObject* parent)
    : PropertyLink(parent)
{
}

DirectPropertyLink::DirectPropertyLink(QObject* object, const QByteArray& propertyName, QObject* parent)
    : PropertyLink(parent)
{
    setObject(object);
    setPropertyName(propertyName);
}

void DirectPropertyLink::setPropertyName(const QByteArray& name)
{
    if (name == mPropertyName)
        return;
    mPropertyName = name;
    emit propertyChanged();
}

bool DirectPropertyLink::isValid() const
{
    return object() && hasControlProperty(object(), mPropertyName);
}

void RelativePropertyLink::setPropertyIndex(int index)
{
    if (index == mPropertyIndex)
        return;
    mPropertyIndex = index;
    emit propertyChanged();
}

void RelativePropertyLink::setPropertyOffset(int offset)
{
    if (offset == mPropertyOffset)
        return;
    mPropertyOffset = offset;
    emit propertyChanged();
}

QByteArray RelativePropertyLink::propertyName() const
{
    // Index 3 with offset 8 names entry 11; value() returns an empty name when the position is out
    // of range.
    return controlPropertyNames(object()).value(mPropertyIndex + mPropertyOffset);
}

bool RelativePropertyLink::isValid() const
{
    if (!object() || !qobject_cast<PropertyAccessorInterface*>(object()))
        return false;
    // Position 11 needs at least 12 names; a negative sum also fails.
    const int position = mPropertyIndex + mPropertyOffset;
    return position >= 0 && position < controlPropertyNames(object()).size();
}

// Context, view and selection links

void EditorContextLink::setObject(QObject* object)
{
    // An object of another type casts to null and so clears the link.
    auto* context = qobject_cast<EditorContext*>(object);
    if (context == mEditorContext)
        return;
    // Without this, the old context's destruction would later clear a link that already points to
    // a new one.
    if (mEditorContext)
        disconnect(mEditorContext, nullptr, this, nullptr);
    mEditorContext = context;
    if (mEditorContext)
        connect(mEditorContext, &QObject::destroyed, this, &ControlSurfaceLink::clearObject);
    emit editorContextChanged();
}

void GraphicsViewLink::setObject(QObject* object)
{
    auto* view = qobject_cast<QGraphicsView*>(object);
    if (view == mGraphicsView.data())
        return;
    // The guard turns null by itself when the view is destroyed, and graphicsViewChanged is not
    // emitted then.
    mGraphicsView = view;
    emit graphicsViewChanged();
}

QGraphicsView* GraphicsViewLink::graphicsView() const
{
    return mGraphicsView.data();
}

void SelectionModelLink::setObject(QObject* object)
{
    auto* model = qobject_cast<ManagedObjectSelectionModel*>(object);
    if (model == mSelectionModel)
        return;
    // As with the editor context, the old model must not clear the link after it has moved on.
    if (mSelectionModel)
        disconnect(mSelectionModel, nullptr, this, nullptr);
    mSelectionModel = model;
    if (mSelectionModel)
        connect(mSelectionModel, &QObject::destroyed, this, &ControlSurfaceLink::clearObject);
    emit selectionModelChanged();
}
