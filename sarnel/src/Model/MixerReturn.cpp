/*
 * Derives a return bus's input format from the sends that point at it and keeps it current. Each
 * added send is connected, so a change of its format or of its place in a chain starts a new
 * computation; a removed send is disconnected and left out. Sends can lead back into the same
 * return, so the computation guards against re-entering itself.
 */
#include "MixerReturn.h"

#include "DeferredLoadWork.h"

#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/MixerSend.h"
#include "Model/Runtime/RuntimeStrip.h"
#include "RelationshipDescription.h"

namespace {

// The returns whose automatic format is being recomputed: a send loop back into one of
// them ends there.
QSet<const MixerReturn*>& returnsInUpdate()
{
    static QSet<const MixerReturn*> returns;
    return returns;
}

} // namespace

QSet<MixerSend*> MixerReturn::inputs() const
{
    return relationshipDestinationSet<MixerSend>("input");
}

QList<MixerBus*> MixerReturn::sendingStrips() const
{
    QList<MixerBus*> result;
    // A bus with several sends into this return is listed once, at its first send; sends that sit
    // on no bus are skipped.
    for (ManagedObject* send : sendsIn()) {
        auto* effect = qobject_cast<MixerEffect*>(send);
        MixerBus* bus = effect ? effect->mixerBus() : nullptr;
        if (bus && !result.contains(bus))
            result.append(bus);
    }
    return result;
}

bool MixerReturn::attachSend(ManagedObject* send, MixerBus* sendingBus, QString* error)
{
    if (!send)
        return false;
    // A bus that this return already feeds would hear itself through the send. Without a sending
    // bus there is nothing to check, and the send is attached.
    if (sendingBus && (sendingBus == this || feeds(sendingBus))) {
        if (error)
            *error = routingCycleMessage(sendingBus->name(), name());
        return false;
    }
    send->addRelationshipDestination("mixerReturn", this);
    return true;
}

RuntimeStrip* MixerReturn::createRuntimeStrip()
{
    return new RuntimeReturnBus(id(), this);
}

void MixerReturn::updateAutomaticInputFormat()
{
    // Reading a project adds and drops sends one at a time, and a return of a large project has
    // a send from every tenth event or so: the format is derived once from all sends when the
    // load ends.
    if (DeferredLoadWork::defer(
            this, [](QObject* bus) { static_cast<MixerReturn*>(bus)->updateAutomaticInputFormat(); }))
        return;
    QSet<const MixerReturn*>& busy = returnsInUpdate();
    // Setting the format below can change a send that depends on this return, and its signal leads
    // back here. The outer call is still at work and finishes the result.
    if (busy.contains(this))
        return;
    busy.insert(this);
    // In a loop, a send's output format may rest on this return's own. Going down to Mono first
    // keeps an old Surround from holding itself up after its real source has gone.
    setAutomaticInputFormat(MixerEffect::Mono);
    const QSet<MixerSend*> sends = inputs();
    int format = MixerEffect::Mono;
    for (MixerSend* send : sends) {
        // The leaving send may still be listed and must not widen the format.
        if (send != mLeavingSend)
            format = MixerEffect::widerFormat(format, send->outputFormat());
    }
    setAutomaticInputFormat(format);
    busy.remove(this);
}

void MixerReturn::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->description()->name == "input") {
        if (auto* send = qobject_cast<MixerSend*>(event->destination())) {
            connect(send, &MixerEffect::outputFormatChanged, this, &MixerReturn::updateAutomaticInputFormat,
                Qt::UniqueConnection);
            connect(send, &MixerEffect::indexChanged, this, &MixerReturn::updateAutomaticInputFormat,
                Qt::UniqueConnection);
            updateAutomaticInputFormat();
        }
    }
    MixerBus::destinationAdded(event);
}

void MixerReturn::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->description()->name == "input") {
        if (auto* send = qobject_cast<MixerSend*>(event->destination())) {
            // Cuts both connections made in destinationAdded at once.
            disconnect(send, nullptr, this, nullptr);
            mLeavingSend = send;
            updateAutomaticInputFormat();
            mLeavingSend = nullptr;
        }
    }
    MixerBus::destinationRemoved(event);
}

void MixerReturn::addInput(MixerSend* send)
{
    addRelationshipDestination("input", send);
}
