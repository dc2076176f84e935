/*
 * Ties one property to a snapshot through two links. Creation adds the property to the snapshot's
 * entries and pushes the stored value into the new entry; a value set while the twin is invalid
 * waits in mValue until then.
 */
#include "RuntimeSnapshotProperty.h"

#include "RuntimeAutomatableObjectProperty.h"
#include "RuntimeSnapshot.h"
#include "ZevoErrors.h"

RuntimeSnapshotProperty::RuntimeSnapshotProperty(QObject* parent)
    : RuntimeAutomatableObject(parent)
{
    registerLink("automatableObjectProperty", mAutomatableObjectProperty);
    registerLink("snapshot", mSnapshot);
}

void RuntimeSnapshotProperty::setValue(const QVariant& value)
{
    mValue = value;
    if (isValid())
        pushValue();
}

Zevo::PropertyHandle RuntimeSnapshotProperty::propertyHandle(const QString& propertyName)
{
    if (propertyName == QLatin1String("value"))
        return mSnapshotEntryHandle.value();
    return Zevo::PropertyHandle();
}

void RuntimeSnapshotProperty::createRuntime(Zevo::Manager*)
{
    // Both links are dereferenced untested, so creation must run only while both have a target.
    // add() fills the entry handle that pushValue() then uses.
    LOG_ZEVO_ERROR(mSnapshot->snapshotHandle().entries().add(
        mAutomatableObjectProperty->propertyHandle(), &mSnapshotEntryHandle));
    pushValue();
}

void RuntimeSnapshotProperty::destroyRuntime()
{
    LOG_ZEVO_ERROR(mSnapshotEntryHandle.destroy());
}

void RuntimeSnapshotProperty::pushValue()
{
    LOG_ZEVO_ERROR(mSnapshotEntryHandle.setValue(mValue.toFloat()));
}
