#pragma once

#include "ManagedObject.h"

#include <QUuid>

// The output driver and device the user chose: a global object of the current schema model,
// kept in the per-user settings file. Each project's sound system follows its signals.
class AudioSettings : public ManagedObject
{
    Q_OBJECT
public:
    Q_INVOKABLE AudioSettings() = default;

    static AudioSettings* instance();

    QString driverName() const { return stringPropertyValue("driverName"); }
    void setDriverName(const QString& name);
    // A stored value that is not an id reads as the null id.
    QUuid deviceId() const { return uuidPropertyValue("deviceId"); }
    QString deviceName() const { return stringPropertyValue("deviceName"); }
    void setDevice(const QUuid& id, const QString& name);

signals:
    void driverNameChanged(const QString& name);
    void deviceChanged();
};
