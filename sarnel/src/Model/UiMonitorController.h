#pragma once

#include "ManagedObjectPtr.h"

#include <QHash>
#include <QObject>
#include <QSet>

class ManagedRelationshipChangeEvent;
class Mixer;
class MixerBus;
class MixerStrip;
class SignalCompressor;

// The solo and mute state of the mixing desk for one project mixer, applied to the tool's
// runtime: buses that a solo silences are muted and reported faded out, and the sends that
// feed audible returns are flagged solo. Listening aids only: nothing is saved or undone.
class UiMonitorController : public QObject
{
    Q_OBJECT
public:
    explicit UiMonitorController(Mixer* mixer);
    ~UiMonitorController() override;

    bool isMonitoringOn() const { return mMonitoringOn; }
    bool isMonitoringInactive() const { return mSoloed.isEmpty() && mMuted.isEmpty(); }
    bool isRudeSoloed() const { return mMonitoringOn && !mSoloed.isEmpty(); }
    bool isStripMuted(const MixerStrip* strip) const;
    bool isStripSoloed(const MixerStrip* strip) const;
    bool isStripFadedOut(const MixerStrip* strip) const;

    void setStripMuted(MixerStrip* strip, bool muted);
    // A new solo replaces the others unless Shift is held or it comes in the same pass of
    // the event loop as the first.
    void setStripSoloed(MixerStrip* strip, bool soloed);
    // Restores or silences the remembered solos and mutes; nothing when there are none.
    void setMonitoringOn(bool on);

public slots:
    void applyCurrentMonitoringState();
    void queueMonitoringUpdateForRoutingChange(ManagedRelationshipChangeEvent* event);

private:
    // Strips held alive while they are in a set.
    using StripSet = QHash<MixerStrip*, ManagedObjectPtr>;

    void startFreshMonitoring();
    void muteStrip(MixerStrip* strip);
    void soloStrip(MixerStrip* strip);
    void forgetBus(MixerBus* bus);

    Mixer* mMixer;
    StripSet mSoloed;
    StripSet mMuted;
    StripSet mFadedOut;
    bool mMonitoringOn = false;
    SignalCompressor* mSoloPass;
};
