#include "ControlSurfaces/MackieControlSurfaceDevice.h"

#include "ControlSurfaces/ControlSurfaceEditState.h"
#include "ControlSurfaces/MidiControlSurfaceProtocol.h"
#include "ControlSurfaces/MidiPorts.h"

MackieControlSurfaceDevice::MackieControlSurfaceDevice(QList<MidiControlSurfaceProtocol*> units, QObject* parent)
    : ControlSurfaceDevice(parent)
    , mUnits(std::move(units))
{
    editState()->stripCount = 8 * int(mUnits.size());
    for (MidiControlSurfaceProtocol* unit : qAsConst(mUnits)) {
        for (MidiBase* port : {static_cast<MidiBase*>(unit->input()), static_cast<MidiBase*>(unit->output())}) {
            if (port)
                connect(port, &MidiBase::portOpened, this, &ControlSurfaceDevice::reconnect);
        }
    }
}
