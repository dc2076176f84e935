/*
 * Keeps one entry in the event's user property lists in step with a key and a text value. The
 * setters store the new text and write it only while the twin is valid; creation writes what has
 * been stored by then. Writing and removing share a record of the key and kind last written, so an
 * old entry can still be found after the key has changed.
 */
#include "RuntimeUserProperty.h"

#include "RuntimeEvent.h"
#include "ZevoErrors.h"

RuntimeUserProperty::RuntimeUserProperty(const QUuid& id, QObject* owner)
    : RuntimeObject(owner)
{
    // The runtime keys user properties by name: the model id is only the twin's.
    Q_UNUSED(id);
    registerLink("owner", mOwner);
}

void RuntimeUserProperty::setKey(const QString& key)
{
    mKey = key;
    updateValidity();
    // The comparison skips a second write when the validity update has already written this key.
    if (isValid() && mWrittenKey != mKey.toUtf8())
        write();
}

void RuntimeUserProperty::setValue(const QString& value)
{
    mValue = value;
    if (isValid())
        write();
}

bool RuntimeUserProperty::computeValidity()
{
    return !mKey.isEmpty() && RuntimeObject::computeValidity();
}

void RuntimeUserProperty::createRuntime(Zevo::Manager*)
{
    write();
}

void RuntimeUserProperty::destroyRuntime()
{
    removeWritten();
}

void RuntimeUserProperty::write()
{
    RuntimeEvent* owner = mOwner.get();
    if (!owner)
        return;
    bool isNumber = false;
    const float number = mValue.toFloat(&isNumber);
    const QByteArray key = mKey.toUtf8();
    // Numbers and texts live in separate lists, so going from "12" to "loud" must first take the
    // float entry out, or both would remain.
    if (mWritten && (mWrittenKey != key || mWrittenAsNumber != isNumber))
        removeWritten();
    Zevo::EventHandle& event = owner->eventHandle();
    if (isNumber)
        LOG_ZEVO_ERROR(event.userPropertyFloatList().set(key.constData(), number));
    else
        LOG_ZEVO_ERROR(event.userPropertyStringList().set(key.constData(), mValue.toUtf8().constData()));
    mWritten = true;
    mWrittenAsNumber = isNumber;
    mWrittenKey = key;
}

void RuntimeUserProperty::removeWritten()
{
    if (!mWritten)
        return;
    mWritten = false;
    RuntimeEvent* owner = mOwner.get();
    if (!owner)
        return;
    Zevo::EventHandle& event = owner->eventHandle();
    if (mWrittenAsNumber)
        LOG_ZEVO_ERROR(event.userPropertyFloatList().remove(mWrittenKey.constData()));
    else
        LOG_ZEVO_ERROR(event.userPropertyStringList().remove(mWrittenKey.constData()));
}
