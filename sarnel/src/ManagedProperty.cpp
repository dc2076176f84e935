/*
 * Keeps one property's value and offers two ways to change it. setValueCommand stores nothing
 * itself but hands back a command when there is something to change, while applyValue stores at
 * once and tells the owner. Reads go through value(), which puts the schema default in place of an
 * unset value, so bind must have supplied a description first.
 */
#include "ManagedProperty.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedPropertySetValueCommand.h"
#include "ObjectModelServices.h"
#include "PropertyDescription.h"
#include "UndoManager.h"

#include <QCoreApplication>
#include <QStringList>

#include <typeinfo>

void ManagedProperty::bind(const PropertyDescription* description, ManagedObject* owner)
{
    mDescription = description;
    mOwner = owner;
}

ManagedObjectDataSet* ManagedProperty::dataSet() const
{
    return mOwner ? mOwner->dataSet() : nullptr;
}

const QVariant& ManagedProperty::value() const
{
    // Returns a reference into this property or its description, so a caller that needs the old
    // value across applyValue has to copy it.
    return mValue.isValid() ? mValue : mDescription->defaultValue;
}

QVariant ManagedProperty::valueText() const
{
    const QVariant& current = value();
    switch (static_cast<int>(current.type())) {
    case QMetaType::QStringList:
        return current;
    case QMetaType::QByteArray:
        return QString::fromLatin1(current.toByteArray().toBase64());
    case QMetaType::Float:
        // Nine significant digits restore every float exactly.
        return QString::number(double(current.value<float>()), 'g', 9);
    case QMetaType::Double:
        // Seventeen significant digits do for a double what nine do for a float.
        return QString::number(current.toDouble(), 'g', 17);
    default:
        return current.toString();
    }
}

EditCommand* ManagedProperty::setValueCommand(const QVariant& value)
{
    // An object read lazily holds only part of its values: its file is read first, so that the edit is
    // measured against the value it replaces and counts as a change of that file.
    mOwner->ensureLoaded();
    // Compares with the effective value: setting 0 on an unset property whose default is 0 gives
    // no command. Byte arrays skip this shortcut and get a command even when equal.
    if (value == this->value() && mDescription->dataType != DataType::ByteArray)
        return nullptr;
    if (UndoManager::instance()->isMacroOpen()) {
        const Entity* entity = mOwner->entity();
        ObjectModelServices::sendThrottledUsageEvent(QStringLiteral("managedObject"),
            QStringLiteral("setPropertyValue"),
            QStringLiteral("%1.%2").arg(
                entity ? entity->name() : QString(), QString::fromLatin1(mDescription->name)),
            value.toInt());
    }
    return new ManagedPropertySetValueCommand(this, value);
}

void ManagedProperty::applyValue(const QVariant& value)
{
    mValue = value;
    // The value is stored before the event is built, and the event carries the effective value, so
    // clearing with an invalid variant announces the default. The owner handles the change itself
    // before the event is sent to it.
    ManagedPropertyChangeEvent event(this, this->value());
    mOwner->handleRelationshipChange(&event);
    QCoreApplication::sendEvent(mOwner, &event);
}

void ManagedProperty::storeUnobserved(const QVariant& value)
{
    // typeid tests for the exact class, so any subclass of ManagedObject takes the announcing path
    // and can react to the change.
    if (mOwner->instanceKind() != 0 || typeid(*mOwner) != typeid(ManagedObject)) {
        applyValue(value);
        return;
    }
    mValue = value;
}
