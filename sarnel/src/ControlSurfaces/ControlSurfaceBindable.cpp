/*
 * Tracks which custom bindings on the surfaces drive one bindable control, and relays their
 * messages as a single signal. Construction scans the surfaces, and the collections then report
 * later additions and removals through the same two slots that maintain the list. The queries read
 * that list. Unbinding edits the surfaces' collections instead, and leaves the list to follow
 * through customBindingRemoved. The selection class at the end only holds a bindable and announces
 * each assignment.
 */
#include "ControlSurfaces/ControlSurfaceBindable.h"

#include "ControlSurfaces/ControlSurface.h"
#include "ControlSurfaces/ControlSurfaceAssignment.h"
#include "ControlSurfaces/ControlSurfaceBinding.h"
#include "Controls/ControlSurfaceBindableSource.h"
#include "UndoMacroScope.h"

namespace {

ControlSurfaceAssignment* assignmentOf(const ControlSurfaceCustomBinding* customBinding)
{
    // Either link may be missing, so callers must be ready for a null result.
    ControlSurfaceBinding* binding = customBinding ? customBinding->binding() : nullptr;
    return binding ? binding->assignment() : nullptr;
}

} // namespace

ControlSurfaceBindable::ControlSurfaceBindable(ControlSurfaceBindableSource* source, QObject* parent)
    : QObject(parent)
    , mSource(source)
{
    // Reaches only the surfaces known at this moment; a later one has to be handed to
    // connectToControlSurface.
    for (ControlSurface* surface : allControlSurfaces())
        connectToControlSurface(surface);
}

ControlSurfaceBindable::~ControlSurfaceBindable() = default;

QList<ControlSurfaceCustomBinding*> ControlSurfaceBindable::customBindings() const
{
    QList<ControlSurfaceCustomBinding*> list;
    // The cast holds because connectToCustomBinding alone fills the list. The returned pointers
    // carry no reference of their own, so do not keep them beyond the next bindingsChanged.
    for (const ManagedObjectPtr& held : mCustomBindings)
        list.append(static_cast<ControlSurfaceCustomBinding*>(held.data()));
    return list;
}

int ControlSurfaceBindable::indexOf(const ControlSurfaceCustomBinding* customBinding) const
{
    for (int i = 0; i < mCustomBindings.size(); ++i) {
        if (mCustomBindings.at(i).data() == customBinding)
            return i;
    }
    return -1;
}

void ControlSurfaceBindable::connectToControlSurface(ControlSurface* surface)
{
    // A surface without a collection has no bindings to show.
    ControlSurfaceCustomBindings* collection = surface ? surface->customBindingsObject() : nullptr;
    if (!collection)
        return;
    // Unique connections let the same surface be passed in twice without doubling the slots; the
    // scan below then skips bindings already listed.
    connect(collection, &ControlSurfaceCustomBindings::customBindingAdded, this,
            &ControlSurfaceBindable::connectToCustomBinding, Qt::UniqueConnection);
    connect(collection, &ControlSurfaceCustomBindings::customBindingRemoved, this,
            &ControlSurfaceBindable::disconnectFromCustomBinding, Qt::UniqueConnection);
    for (ControlSurfaceCustomBinding* customBinding : collection->customBindingSet())
        connectToCustomBinding(customBinding);
}

void ControlSurfaceBindable::connectToCustomBinding(ControlSurfaceCustomBinding* customBinding)
{
    // Bindings read back from disk have no runtime binding to match or listen to.
    ControlSurfaceBinding* binding = customBinding ? customBinding->binding() : nullptr;
    // The indexOf test has to precede the connects below: they are not unique, so a second pass
    // for the same binding would emit messageReceived twice per message.
    if (!binding || !binding->assignment() || !mSource || indexOf(customBinding) >= 0
        || !mSource->isBoundTo(binding->delegate()))
        return;
    ControlSurfaceAssignment* assignment = binding->assignment();
    connect(assignment, &ControlSurfaceAssignment::valueChanged, this, &ControlSurfaceBindable::messageReceived);
    connect(assignment, &ControlSurfaceAssignment::deltaValueChanged, this, &ControlSurfaceBindable::messageReceived);
    mCustomBindings.append(ManagedObjectPtr(customBinding));
    emit bindingsChanged();
}

void ControlSurfaceBindable::disconnectFromCustomBinding(ControlSurfaceCustomBinding* customBinding)
{
    const int index = indexOf(customBinding);
    if (index < 0)
        return;
    // Disconnects while the list still holds its reference, because removeAt may release the last
    // one. The signal comes after both, so listeners read the shortened list.
    if (ControlSurfaceAssignment* assignment = assignmentOf(customBinding))
        disconnect(assignment, nullptr, this, nullptr);
    mCustomBindings.removeAt(index);
    emit bindingsChanged();
}

QList<ControlSurfaceCustomBinding*> ControlSurfaceBindable::customBindingsForProtocol(const QObject* protocol) const
{
    QList<ControlSurfaceCustomBinding*> list;
    for (ControlSurfaceCustomBinding* customBinding : customBindings()) {
        ControlSurfaceAssignment* assignment = assignmentOf(customBinding);
        // A null protocol selects bindings whose assignment has no transport, such as a
        // NullControlSurfaceAssignment.
        if (assignment && assignment->protocol() == protocol)
            list.append(customBinding);
    }
    return list;
}

void ControlSurfaceBindable::clearMapping()
{
    for (ControlSurface* surface : allControlSurfaces()) {
        ControlSurfaceCustomBindings* collection = surface->customBindingsObject();
        if (!collection)
            continue;
        for (ControlSurfaceCustomBinding* customBinding : collection->customBindingSet()) {
            // A collection also holds bindings of other controls, which must stay.
            if (indexOf(customBinding) < 0)
                continue;
            UndoMacroScope scope(tr("Unbind"));
            collection->removeCustomBinding(customBinding);
        }
    }
}

QStringList ControlSurfaceBindable::bindingDescriptions() const
{
    QStringList lines;
    for (ControlSurfaceCustomBinding* customBinding : customBindings()) {
        ControlSurfaceAssignment* assignment = assignmentOf(customBinding);
        ControlSurface* surface = surfaceForCustomBinding(customBinding);
        // A relative control described as "Fader 1" on a surface named "Desk" gives "Desk: [Fader
        // 1] (relative)". Without a surface the line starts with the colon.
        QString line = (surface ? surface->surfaceName() : QString()) + QStringLiteral(": [")
            + (assignment ? assignment->description() : QString()) + QLatin1Char(']');
        if (assignment && assignment->isRelative())
            line += QStringLiteral(" (relative)");
        // The cast accepts null and also matches subclasses such as AutoRepeatButtonAssignment.
        if (qobject_cast<ControlSurfaceButtonAssignment*>(assignment))
            line += QStringLiteral(" (button)");
        lines.append(line);
    }
    return lines;
}

ControlSurface* ControlSurfaceBindable::surfaceForCustomBinding(const ControlSurfaceCustomBinding* customBinding)
{
    for (ControlSurface* surface : allControlSurfaces()) {
        ControlSurfaceCustomBindings* collection = surface->customBindingsObject();
        // The set stores non-const pointers, hence the cast; the lookup compares addresses and
        // changes nothing.
        if (collection && collection->customBindingSet().contains(const_cast<ControlSurfaceCustomBinding*>(customBinding)))
            return surface;
    }
    return nullptr;
}

void ControlSurfaceBindableSelection::setBindable(ControlSurfaceBindable* bindable)
{
    // Null clears the selection. The guarded pointer also turns null when the bindable is
    // destroyed, but then no signal is emitted.
    mBindable = bindable;
    emit bindableChanged();
}
