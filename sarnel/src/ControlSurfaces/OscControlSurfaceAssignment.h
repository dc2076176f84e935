#pragma once

#include "ControlSurfaces/ControlSurface.h"
#include "ControlSurfaces/ControlSurfaceAssignment.h"
#include "ManagedObjectPtr.h"

class OscControlSurfaceProtocol;

// One OSC address of a protocol: fed by messages that arrive on it, sending the tool's
// values back to it.
class OscControlSurfaceAssignment : public ControlSurfaceAssignment
{
    Q_OBJECT
public:
    OscControlSurfaceAssignment(
        const QString& path, OscControlSurfaceProtocol* protocol, QObject* parent = nullptr);

    QString path() const { return mPath; }
    // Sent instead of an invalid value: the float 0 unless set (an empty text for texts).
    QVariant resetValue() const { return mResetValue; }
    void setResetValue(const QVariant& value) { mResetValue = value; }
    void setEchoes(bool echoes) { mEchoes = echoes; }

    bool matches(const ControlSurfaceAssignment* other) const override;
    QObject* protocol() const override;
    QVariant key() const override { return mPath; }
    QString description() const override { return mPath; }
    bool sendsWhileReceiving() const override { return mEchoes; }
    void sendValue(const QVariant& v) override;

public slots:
    void handleValueChanged(const QString& path, const QVariant& value);

private:
    QString mPath;
    ManagedObjectPtr mProtocol;
    QVariant mResetValue = 0.0f;
    bool mEchoes = false;
    bool mRefusedLogged = false;
};

// Learns a custom binding from any OSC address while a bindable is selected in the overlay.
class OscControlSurfaceCustomBindingGenerator : public ControlSurfaceCustomBindingGenerator
{
    Q_OBJECT
public:
    OscControlSurfaceCustomBindingGenerator(ControlSurfaceCustomBindings* customBindings,
        OscControlSurfaceProtocol* protocol, QObject* parent = nullptr);
    OscControlSurfaceProtocol* protocol() const;

public slots:
    void handleValueChanged(const QString& path, const QVariant& value);

private:
    ManagedObjectPtr mProtocol;
};
