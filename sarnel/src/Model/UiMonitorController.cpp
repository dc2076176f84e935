/*
 * Decides which mixer strips are heard while monitoring and tells the buses and listeners. Mute
 * and solo requests edit two sets that exclude each other, then applyCurrentMonitoringState()
 * works out the whole result afresh for the buses routed to the master. Switching monitoring off
 * keeps the sets, so switching it on again brings the same strips back. Routing changes first drop
 * removed buses from the sets, and the compressed signal then triggers the recalculation.
 */
#include "UiMonitorController.h"

#include "Framework/SignalCompressor.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/Mixer.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerSend.h"
#include "Model/MixerVCA.h"
#include "Model/Sidechain.h"

#include <QGuiApplication>

namespace {

// Shift keeps the earlier solos; a tool run without a window has no keyboard.
bool shiftHeld()
{
    // The application type is tested first, and && skips the keyboard query when it is not a GUI
    // application.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        && (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
}

} // namespace

UiMonitorController::UiMonitorController(Mixer* mixer)
    : QObject(mixer)
    , mMixer(mixer)
    , mSoloPass(new SignalCompressor(this))
{
    // No slot is attached to this compressor: setStripSoloed() only asks whether it is active, to
    // tell solos of one action from a new one.
    mSoloPass->setInterval(0);
    mSoloPass->setSingleShot(true);
    connect(mixer, &Mixer::routingChanged, this, &UiMonitorController::queueMonitoringUpdateForRoutingChange);
    connect(mixer, &Mixer::routingChangedCompressed, this, &UiMonitorController::applyCurrentMonitoringState);
}

UiMonitorController::~UiMonitorController() = default;

bool UiMonitorController::isStripMuted(const MixerStrip* strip) const
{
    // The sets are keyed by mutable pointers, hence the cast. While monitoring is off the answer
    // is false even for strips still in the set.
    return mMonitoringOn && mMuted.contains(const_cast<MixerStrip*>(strip));
}

bool UiMonitorController::isStripSoloed(const MixerStrip* strip) const
{
    return mMonitoringOn && mSoloed.contains(const_cast<MixerStrip*>(strip));
}

bool UiMonitorController::isStripFadedOut(const MixerStrip* strip) const
{
    return mMonitoringOn && mFadedOut.contains(const_cast<MixerStrip*>(strip));
}

void UiMonitorController::startFreshMonitoring()
{
    // The first mute or solo after monitoring was off starts from nothing. The dropped strips need
    // no signal, as they already read as neither muted nor soloed.
    mSoloed.clear();
    mMuted.clear();
    mMonitoringOn = true;
}

void UiMonitorController::muteStrip(MixerStrip* strip)
{
    if (!mMonitoringOn)
        startFreshMonitoring();
    mMuted.insert(strip, strip);
    emit strip->muteChanged(true);
    // A strip is never in both sets: muting ends its solo, and soloStrip() ends its mute.
    mSoloed.remove(strip);
    emit strip->soloChanged(false);
}

void UiMonitorController::soloStrip(MixerStrip* strip)
{
    if (!mMonitoringOn)
        startFreshMonitoring();
    mSoloed.insert(strip, strip);
    emit strip->soloChanged(true);
    mMuted.remove(strip);
    emit strip->muteChanged(false);
}

void UiMonitorController::setStripMuted(MixerStrip* strip, bool muted)
{
    if (!strip)
        return;
    if (muted) {
        muteStrip(strip);
    } else {
        mMuted.remove(strip);
        emit strip->muteChanged(false);
    }
    applyCurrentMonitoringState();
}

void UiMonitorController::setStripSoloed(MixerStrip* strip, bool soloed)
{
    if (!strip)
        return;
    if (soloed) {
        // Soloing A and B in one pass keeps both: A finds the compressor idle, starts it and
        // clears older solos, then B finds it active and just joins. With Shift held the older
        // solos stay as well.
        if (!mSoloPass->isActive()) {
            mSoloPass->trigger();
            if (!shiftHeld()) {
                // The set is copied and emptied before any signal goes out, so listeners that ask
                // already see the new state and cannot disturb the loop.
                const StripSet previous = mSoloed;
                mSoloed.clear();
                for (auto it = previous.cbegin(); it != previous.cend(); ++it)
                    emit it.key()->soloChanged(false);
            }
        }
        soloStrip(strip);
    } else {
        mSoloed.remove(strip);
        emit strip->soloChanged(false);
    }
    applyCurrentMonitoringState();
}

void UiMonitorController::setMonitoringOn(bool on)
{
    if (isMonitoringInactive())
        return;
    // Set before the signals below, so that listeners asking about a strip get the new answer.
    mMonitoringOn = on;
    // Listeners (a strip's buttons) may change the sets: report from copies.
    const StripSet muted = mMuted;
    const StripSet soloed = mSoloed;
    for (auto it = muted.cbegin(); it != muted.cend(); ++it)
        emit it.key()->muteChanged(on);
    for (auto it = soloed.cbegin(); it != soloed.cend(); ++it)
        emit it.key()->soloChanged(on);
    applyCurrentMonitoringState();
}

void UiMonitorController::forgetBus(MixerBus* bus)
{
    mSoloed.remove(bus);
    mMuted.remove(bus);
}

void UiMonitorController::queueMonitoringUpdateForRoutingChange(ManagedRelationshipChangeEvent* event)
{
    // Only removals matter here, because an added route cannot leave a lost bus in the sets.
    if (!event || event->type() != ManagedRelationshipChangeEvent::destinationRemovedType())
        return;
    if (auto* bus = qobject_cast<MixerBus*>(event->destination()))
        forgetBus(bus);
}

void UiMonitorController::applyCurrentMonitoringState()
{
    MixerMaster* master = mMixer->masterBus();
    if (!master)
        return;
    const QSet<MixerBus*> routed = master->routedStrips();
    if (!mMonitoringOn) {
        for (MixerBus* bus : routed) {
            bus->setMonitorMuted(false);
            mFadedOut.remove(bus);
            emit bus->fadedOutChanged(false);
        }
    } else {
        QSet<MixerStrip*> audible;
        // Each soloed strip adds what has to stay heard for its sake, and the union decides for
        // all buses.
        for (auto it = mSoloed.cbegin(); it != mSoloed.cend(); ++it)
            it.key()->collectSoloAudible(audible);
        QSet<MixerStrip*> vcaMuted;
        for (auto it = mMuted.cbegin(); it != mMuted.cend(); ++it) {
            // A muted VCA acts through the strips it controls, so these are gathered before the
            // buses are visited.
            if (auto* vca = qobject_cast<MixerVCA*>(it.key()))
                vcaMuted.unite(vca->controlledStrips());
        }
        for (MixerBus* bus : routed) {
            // Without any solo nothing is faded out and only mutes count. With A soloed, a bus
            // outside A's audible set is muted and shown as faded out, while an audible bus that
            // is itself muted is silenced without the faded look.
            if (!mSoloed.isEmpty() && !audible.contains(bus)) {
                bus->setMonitorMuted(true);
                mFadedOut.insert(bus, bus);
                emit bus->fadedOutChanged(true);
            } else {
                bus->setMonitorMuted(mMuted.contains(bus) || vcaMuted.contains(bus));
                mFadedOut.remove(bus);
                emit bus->fadedOutChanged(false);
            }
        }
        // Sends into audible returns stay heard, unless their own bus is muted.
        QSet<MixerSend*> feeds;
        for (MixerStrip* strip : qAsConst(audible)) {
            if (auto* ret = qobject_cast<MixerReturn*>(strip))
                feeds.unite(ret->inputs());
        }
        for (MixerSend* send : qAsConst(feeds)) {
            MixerBus* holder = send->mixerBus();
            // A send without a bus has nothing that could mute it, so it is kept heard.
            if (!holder || !mMuted.contains(holder))
                send->setMonitorSolo(true);
        }
        // So do the sidechains feeding the effects of audible buses.
        QSet<Sidechain*> sidechains;
        for (MixerStrip* strip : qAsConst(audible)) {
            auto* bus = qobject_cast<MixerBus*>(strip);
            // Strips that are no buses, are outside the graph or lack an effect chain have no
            // sidechains to collect.
            if (!bus || !bus->isInGraph() || !bus->effectChain())
                continue;
            for (MixerEffect* effect : bus->effectChain()->effects())
                sidechains.unite(effect->sidechains());
        }
        for (Sidechain* sidechain : qAsConst(sidechains)) {
            MixerBus* holder = sidechain->mixerBus();
            if (!holder || !mMuted.contains(holder))
                sidechain->setSolo(true);
        }
    }
    // Sent after every pass, whether or not the values changed, so listeners must cope with
    // repeats.
    emit master->monitoringInactiveChanged(isMonitoringInactive());
    emit master->monitoringOnChanged(mMonitoringOn);
    emit master->rudeSoloChanged(isRudeSoloed());
}
