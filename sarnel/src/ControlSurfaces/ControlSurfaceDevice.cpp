#include "ControlSurfaces/ControlSurfaceDevice.h"

#include "ControlSurfaces/ControlSurfaceAssignment.h"
#include "ControlSurfaces/ControlSurfaceBinding.h"
#include "ControlSurfaces/ControlSurfaceDefaultBindings.h"
#include "ControlSurfaces/ControlSurfaceEditState.h"

#include <utility>

ControlSurfaceDevice::ControlSurfaceDevice(QObject* parent)
    : QObject(parent)
    , mEditState(new ControlSurfaceEditState(this))
{
}

ControlSurfaceDevice::~ControlSurfaceDevice() = default;

ControlSurfaceAssignment* ControlSurfaceDevice::adopt(ControlSurfaceAssignment* made)
{
    if (!made)
        made = new NullControlSurfaceAssignment;
    made->setParent(this);
    return made;
}

ControlSurfaceAssignment* ControlSurfaceDevice::assignment(int id)
{
    ControlSurfaceAssignment*& stored = mAssignments[id];
    if (!stored)
        stored = adopt(createAssignment(id));
    return stored;
}

ControlSurfaceAssignment* ControlSurfaceDevice::stripAssignment(int id, int strip)
{
    ControlSurfaceAssignment*& stored = mStripAssignments[id][strip];
    if (!stored)
        stored = adopt(createStripAssignment(id, strip));
    return stored;
}

ControlSurfaceAssignment* ControlSurfaceDevice::findStripAssignment(int id, int strip) const
{
    return mStripAssignments.value(id).value(strip);
}

void ControlSurfaceDevice::reconnect()
{
    resendDisplays();
    emit rebindRequired();
}

ControlSurfaceFlipEdit::ControlSurfaceFlipEdit(EditStateFlag* flag, ControlSurfaceDefaultBindings* defaultBindings,
                                               ControlSurfaceDevice* device, QObject* parent)
    : QObject(parent)
    , mDefaultBindings(defaultBindings)
    , mDevice(device)
{
    connect(flag, &EditStateFlag::checkedChanged, this, &ControlSurfaceFlipEdit::flipAssignments);
}

void ControlSurfaceFlipEdit::flipAssignments()
{
    using namespace ControlSurfaceControlId;
    static const std::pair<int, int> pairs[] = {{Pot, Fader}, {PotReference, FaderReference}, {PotButton, FaderButton}};
    const QList<ControlSurfaceBinding*> bindings = mDefaultBindings->allBindings();
    for (int strip = 0; strip < mDevice->editState()->stripCount; ++strip) {
        for (const auto& pair : pairs) {
            ControlSurfaceAssignment* a = mDevice->findStripAssignment(pair.first, strip);
            ControlSurfaceAssignment* b = mDevice->findStripAssignment(pair.second, strip);
            if (!a || !b)
                continue;
            for (ControlSurfaceBinding* binding : bindings) {
                if (binding->assignment() == a)
                    binding->setAssignment(b);
                else if (binding->assignment() == b)
                    binding->setAssignment(a);
            }
        }
    }
}
