/*
 * Samples the runtime's value of the accessor's property and announces it through the accessor
 * when it differs from the value shown. reconnect() joins or leaves the poller, poll() refreshes
 * the live value and the in-sync flag, and releaseForWrite() lets a write through according to
 * that flag.
 */
#include "LivePropertyObserver.h"

#include "AutomatablePropertyAccessor.h"
#include "LivePropertyPoller.h"
#include "Model/AutomatableObject.h"
#include "Model/Runtime/RuntimeAutomatableObjectProperty.h"
#include "Model/SnapshotProperty.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

LivePropertyObserver::LivePropertyObserver(AutomatablePropertyAccessor* accessor)
    : mAccessor(accessor)
{
    reconnect();
}

LivePropertyObserver::~LivePropertyObserver()
{
    // The poller keeps raw pointers and outlives its observers, so a destroyed one left in its set
    // would still be polled.
    LivePropertyPoller::instance().remove(this);
}

bool LivePropertyObserver::shouldFollow() const
{
    if (mAccessor->activeSnapshot())
        return false;
    AutomatableObject* object = mAccessor->automatableObject();
    if (!object)
        return false;
    const QString name = QString::fromLatin1(mAccessor->propertyName());
    const QSet<SnapshotProperty*> properties = object->snapshotProperties();
    return std::any_of(properties.begin(), properties.end(),
        [&name](SnapshotProperty* property) { return property && property->propertyName() == name; });
}

void LivePropertyObserver::reconnect()
{
    const bool follow = shouldFollow();
    // Only a change of state acts, so repeated calls are harmless.
    if (follow && !mRuntimeProperty) {
        LivePropertyPoller::instance().add(this);
        mRuntimeProperty = mAccessor->automatableObject()->runtimeProperty(QString::fromLatin1(mAccessor->propertyName()));
    } else if (!follow && mRuntimeProperty) {
        LivePropertyPoller::instance().remove(this);
        mLiveValue = QVariant();
        mRuntimeProperty = nullptr;
        // No poll updates the flag after following ends; a leftover false would make
        // releaseForWrite() refuse every later write.
        mInSync = true;
    }
}

void LivePropertyObserver::reconnectForSnapshotProperty(SnapshotProperty* property)
{
    if (property && property->propertyName() == QString::fromLatin1(mAccessor->propertyName()))
        reconnect();
}

bool LivePropertyObserver::releaseForWrite()
{
    if (!mInSync)
        return false;
    mLiveValue = QVariant();
    return true;
}

bool LivePropertyObserver::liveValuesEqual(const QVariant& a, const QVariant& b)
{
    const auto isFloat = [](const QVariant& value) {
        return value.userType() == QMetaType::Float || value.userType() == QMetaType::Double;
    };
    if (isFloat(a) && isFloat(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        // The tolerance is relative to the smaller magnitude: 1000 and 1000.005 count as equal,
        // while zero equals only zero.
        return std::fabs(x - y) * 100000.0 <= std::min(std::fabs(x), std::fabs(y));
    }
    return a == b;
}

void LivePropertyObserver::poll()
{
    if (!mRuntimeProperty)
        return;
    const QVariant live = mRuntimeProperty->liveValue();
    // An invalid live value counts as in sync, so it does not block writes.
    mInSync = !live.isValid()
        || liveValuesEqual(live, PropertyAccessor::readProperty(mAccessor->automatableObject(), mAccessor->propertyName()));
    if (!liveValuesEqual(mAccessor->value(), live)) {
        // Stored before the signal, so that slots reading liveValue() already see the new sample.
        mLiveValue = live;
        mAccessor->emitValueChanged();
    }
}
