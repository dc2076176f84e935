#pragma once

#include "ControlSurfaces/MidiControlSurfaceProtocol.h"

class OscClient;
class OscServer;

// The OSC transport of a surface: a server on `inputPort` that hears the tablet at `address`,
// and a client that sends to `address` and `outputPort`. None of them has a default.
class OscControlSurfaceProtocol : public ControlSurfaceProtocol
{
    Q_OBJECT
public:
    Q_INVOKABLE OscControlSurfaceProtocol() = default;

    OscServer* server() const { return mServer; }
    OscClient* client() const { return mClient; }
    bool isConnected() const override { return true; }

protected:
    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;

private:
    void applyInputPort();
    void applyOutputPort();
    void applyAddress();

    OscServer* mServer = nullptr;
    OscClient* mClient = nullptr;
};
