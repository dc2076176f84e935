/*
 * Makes each control's assignment on first request, keeps it in a table and returns the same one
 * afterwards, so bindings can be compared by assignment pointer. The flip edit relies on that: it
 * looks up the fader and pot assignments made so far and exchanges them in the layout's bindings.
 */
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
    // A control the device lacks gets an object too, and it is stored like the others, so the
    // create functions are not asked for it again.
    if (!made)
        made = new NullControlSurfaceAssignment;
    made->setParent(this);
    return made;
}

// A device may ask for other assignments while making one (dependants), so the tables are
// written only after the new assignment is made.
ControlSurfaceAssignment* ControlSurfaceDevice::assignment(int id)
{
    if (ControlSurfaceAssignment* stored = mAssignments.value(id))
        return stored;
    ControlSurfaceAssignment* made = adopt(createAssignment(id));
    mAssignments.insert(id, made);
    return made;
}

ControlSurfaceAssignment* ControlSurfaceDevice::stripAssignment(int id, int strip)
{
    if (ControlSurfaceAssignment* stored = findStripAssignment(id, strip))
        return stored;
    ControlSurfaceAssignment* made = adopt(createStripAssignment(id, strip));
    mStripAssignments[id].insert(strip, made);
    return made;
}

ControlSurfaceAssignment* ControlSurfaceDevice::findStripAssignment(int id, int strip) const
{
    // Both value() calls fall back to an empty result, so an unknown id or strip gives null and
    // adds no table entry.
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
    // The slot drops the flag's value: each write swaps again, so two writes in a row restore the
    // first arrangement.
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
            // Null assignments are objects and still swap; only a pair with a control not asked
            // for yet is skipped.
            if (!a || !b)
                continue;
            for (ControlSurfaceBinding* binding : bindings) {
                // The else keeps a binding just moved from a to b from being moved straight back.
                if (binding->assignment() == a)
                    binding->setAssignment(b);
                else if (binding->assignment() == b)
                    binding->setAssignment(a);
            }
        }
    }
}
