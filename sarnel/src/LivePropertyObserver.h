#pragma once

#include <QVariant>

class AutomatablePropertyAccessor;
class RuntimeAutomatableObjectProperty;
class SnapshotProperty;

// Follows the value a playing snapshot gives one property in the runtime, so that a control
// shows it and does not overwrite the stored value with it. Following observers are sampled
// by one process-wide 50 ms poller; observers of properties no snapshot holds cost nothing.
class LivePropertyObserver
{
public:
    explicit LivePropertyObserver(AutomatablePropertyAccessor* accessor);
    ~LivePropertyObserver();
    LivePropertyObserver(const LivePropertyObserver&) = delete;
    LivePropertyObserver& operator=(const LivePropertyObserver&) = delete;

    // Starts or stops following as snapshots scope the property in or out, or as a snapshot
    // becomes the edited one.
    void reconnect();
    void reconnectForSnapshotProperty(SnapshotProperty* property);
    // False while the live value differs from the stored one: the caller must not write.
    // Else drops the live value.
    bool releaseForWrite();

    const QVariant& liveValue() const { return mLiveValue; }
    bool isFollowing() const { return mRuntimeProperty != nullptr; }
    bool isInSync() const { return mInSync; }

    // One sample of the runtime's value (the poller's tick).
    void poll();

    // Qt's fuzzy comparison for floats, equality otherwise.
    static bool liveValuesEqual(const QVariant& a, const QVariant& b);

private:
    bool shouldFollow() const;

    AutomatablePropertyAccessor* mAccessor;
    QVariant mLiveValue;
    RuntimeAutomatableObjectProperty* mRuntimeProperty = nullptr;
    bool mInSync = true;
};
