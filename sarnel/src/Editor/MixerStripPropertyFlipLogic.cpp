/*
 * Keeps one object and one property name as the flipped state and finds, for a given strip, the
 * object whose property its fader works on. The state changes only in flip and unflip, which
 * signal after it is complete; isFlippedProperty and accessorFor both rest on the match made in
 * counterpartFor.
 */
#include "MixerStripPropertyFlipLogic.h"

#include "BulkEditModel.h"
#include "BulkEditResult.h"
#include "ManagedObject.h"
#include "Model/AutomatableObject.h"
#include "Model/MixerStrip.h"

MixerStripPropertyFlipLogic::MixerStripPropertyFlipLogic(BulkEditModel* bulkEditModel, QObject* parent)
    : QObject(parent)
    , mBulkEditModel(bulkEditModel)
{
}

MixerStripPropertyFlipLogic::~MixerStripPropertyFlipLogic()
{
    release();
}

BulkEditModel* MixerStripPropertyFlipLogic::bulkEditModel() const
{
    return mBulkEditModel.data();
}

void MixerStripPropertyFlipLogic::release()
{
    // The flipped object is retained while flipped, so that it outlives a deletion until unflipped.
    if (auto* managed = qobject_cast<ManagedObject*>(mObject.data()))
        managed->release();
    mObject = nullptr;
}

void MixerStripPropertyFlipLogic::flip(QObject* object, const QByteArray& propertyName)
{
    // Retained before release() lets go of the old object: when the same object is flipped to
    // another property, the order keeps its last reference from being dropped in between.
    if (auto* managed = qobject_cast<ManagedObject*>(object))
        managed->retain();
    release();
    mObject = object;
    // A null name means not flipped, so it is stored as an empty but non-null one.
    mPropertyName = propertyName.isNull() ? QByteArray("") : propertyName;
    emit flippedChanged(true);
}

void MixerStripPropertyFlipLogic::unflip()
{
    if (!isFlipped())
        return;
    release();
    mPropertyName = QByteArray();
    emit flippedChanged(false);
}

QObject* MixerStripPropertyFlipLogic::counterpartFor(const MixerStrip* strip) const
{
    if (!isFlipped() || !strip)
        return nullptr;
    // The flipped object stands first, so it wins over an equivalent on the same strip.
    QList<QObject*> candidates { mObject.data() };
    auto* managed = qobject_cast<ManagedObject*>(mObject.data());
    if (managed && mBulkEditModel) {
        if (BulkEditResultPointer result = mBulkEditModel->resultForObject(managed)) {
            for (ManagedObject* equivalent : result->equivalentObjects())
                candidates.append(equivalent);
        }
    }
    for (QObject* candidate : candidates) {
        if (mixerStripOf(candidate) == strip)
            return candidate;
    }
    return nullptr;
}

bool MixerStripPropertyFlipLogic::isFlippedProperty(QObject* object, const QByteArray& propertyName) const
{
    if (!isFlipped() || propertyName != mPropertyName)
        return false;
    MixerStrip* strip = mixerStripOf(object);
    return strip && counterpartFor(strip) == object;
}

PropertyAccessor* MixerStripPropertyFlipLogic::accessorFor(QObject* stripObject, QObject* parent) const
{
    if (QObject* counterpart = counterpartFor(mixerStripOf(stripObject))) {
        // A counterpart that is not automatable falls through to the volume of the strip object.
        if (auto* automatable = qobject_cast<AutomatableObject*>(counterpart))
            return automatable->createPropertyAccessor(mPropertyName, parent);
    }
    if (auto* automatable = qobject_cast<AutomatableObject*>(stripObject))
        return automatable->createPropertyAccessor(QByteArrayLiteral("volume"), parent);
    return nullptr;
}
