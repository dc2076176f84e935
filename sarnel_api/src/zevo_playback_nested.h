// Event instruments while they play: the instrument plays another event as a nested instance whose master
// track hangs under the instrument's group. The nested instance starts and ends inside the window the
// instrument is scheduled for, takes the instrument's volume and pitch as its owner's, and its parameters
// take the instrument's generic property values.
#pragma once

#include "zevo_observerinterfaces.h"
#include "zevo_playback_event.h"
#include "zevo_playback_instrument.h"

namespace Zevo {

class DSPConnection;
class EventInstrumentModel;

class EventInstrumentInstance : public InstrumentInstance,
                                public EventInstrumentModelObserver,
                                public RoutableObserver,
                                public BusModelObserver,
                                public EventInstance::CallbackInterface
{
public:
    EventInstrumentInstance(EventInstance* owner, EventInstrumentModel* model);
    /// Stops and destroys the nested instance and leaves the model's observers.
    ~EventInstrumentInstance() override;

    /// Creates the nested instance, paused, under the instrument's group. An event already playing in the
    /// owner's nesting chain is not nested again: the instrument then plays nothing.
    ZEVO_RESULT prepare() override;
    ZEVO_RESULT start(unsigned long long startClock, unsigned long long stopClock) override;
    /// Gives the nested instance its window end: a fade to silence at `clock` when cut, the model cuts off, or
    /// the nested event would play on; otherwise it ends by itself.
    ZEVO_RESULT stop(unsigned long long clock, bool immediate) override;
    ZEVO_RESULT setEndTime(unsigned long long clock) override;
    /// Keys off the instrument's modulators and the nested event's own; true while a release stage plays.
    bool releaseModulators(unsigned long long clock) override;
    /// Ends once the nested instance has stopped.
    ZEVO_RESULT update(unsigned long long now) override;
    ZEVO_RESULT close() override;
    /// The nested event stops once it is idle, whatever its parameters could still start.
    ZEVO_RESULT release() override;
    /// Where the nested timeline ends at its pitch (0 while it may play for ever).
    unsigned long long naturalEndClock() const override;
    bool hasFiniteLength() const override;
    ZEVO_RESULT setFadeVolume(float gain) override;
    // Volume and pitch reach the nested master track as its owner's; 3 the nested snapshot's intensity; 5, 6
    // and 7 the azimuth, elevation and distance of its position offset; 11 the start position in percent of
    // the nested event's length; 1000 and up the parameters bound to them. Any other index is refused with 28.
    ZEVO_RESULT applyPropertyValue(uint32_t index, float value, bool force) override;

    EventInstance* eventInstance() const override { return mEventInstance; }
    /// The track it plays into (null while its route is removed, or inside a playlist).
    BusInstance* outputTrack() const { return mTrack; }
    /// The connection whose matrix mixes the nested output (null while its route is removed).
    DSPConnection* connection() const { return mRouteRemoved ? nullptr : mConnection; }
    /// Ticks of the nested instance's own clock from its start to where its timeline begins (the instrument's
    /// start clock seen from the nested master track).
    unsigned long long localStartDelay() const { return mLocalStartDelay; }
    EventInstrumentModel* eventInstrument() const;
    /// The nested instance is being destroyed elsewhere (its event unloads): the instrument goes as well,
    /// through its manager.
    ZEVO_RESULT nestedEventDestroyed(EventInstance* instance);

    // Model notifications: a changed initial value or snapshot intensity is applied again.
    ZEVO_RESULT onCreateParameterStub(EventInstrumentModel* model, const ZEVO_GUID& parameter, int index) override;
    ZEVO_RESULT onSetParameterStubInitialValue(EventInstrumentModel* model, const ZEVO_GUID& parameter,
                                               float value) override;
    ZEVO_RESULT onSetSnapshotIntensity(EventInstrumentModel* model, float intensity) override;
    /// Routed to another track of its event while it plays: the nested event moves under that track's group.
    ZEVO_RESULT onSetOutput(Routable* routable, const ZEVO_GUID& bus) override;
    /// Its route removed: it lets go of its track and of its connection (the engine keeps it, so that routed
    /// again into the same group it is taken up again); the nested event plays on where it is, its mix left as
    /// it was, until it is routed again.
    ZEVO_RESULT onClearOutput(Routable* routable, const ZEVO_GUID& bus) override;
    /// The instrument's output format changed: the nested event's output is mixed anew.
    ZEVO_RESULT onSetOutputChannelLayout(Routable* routable, int speakerMode, int channelMask) override;
    /// The track it plays into changed its format: the nested event's output is mixed anew.
    ZEVO_RESULT onSetInputChannelLayout(BusModel* bus, int layout) override;
    /// Brings the nested event's output (the instrument's output format) into the speaker layout of the group
    /// it plays into: its track's bus, or the playlist it is an entry of.
    ZEVO_RESULT updateMixMatrix();

    // The nested instance's callbacks: its programmer sounds are asked of, and its plug-in effects reported to,
    // the owner's interface as the owner's (up to the event the game plays); its own lifecycle, markers and
    // beats are not the game's.
    ZEVO_RESULT eventCallback(EventInstance* instance, uint32_t type, void* parameter) override;
    ZEVO_RESULT createProgrammerSound(EventInstance* instance, const ZEVO_GUID& instrument, const char* name,
                                      Sound** sound, int* subsoundIndex) override;
    ZEVO_RESULT destroyProgrammerSound(EventInstance* instance, const ZEVO_GUID& instrument, const char* name,
                                       Sound* sound, int subsoundIndex) override;
    ZEVO_RESULT pluginCreated(EventInstance* instance, const char* name, DSP* dsp) override;
    ZEVO_RESULT pluginDestroyed(EventInstance* instance, const char* name, DSP* dsp) override;
    uint32_t callbackMask() const override { return 0; }

private:
    ZEVO_RESULT applyOwnerVolume();
    ZEVO_RESULT applyOwnerPitch();
    /// Refreshes the generic property bound to `parameter`.
    ZEVO_RESULT refreshStub(const ZEVO_GUID& parameter);
    /// The nested instance sits at the instrument's place in the world (at its offset in the frame of the
    /// playlist it is an entry of, else of its owner, while its position offset is enabled), and hears the
    /// owner's listeners.
    ZEVO_RESULT followOwner3D();
    ZEVO_RESULT positionOffsetChanged() override;
    /// The nested snapshot's intensity (3) and the generic properties bound to nested parameters (1000 and up).
    ZEVO_RESULT applyProperty(uint32_t index, float value) override;
    /// Keys off the nested event's own modulators at `clock`; true when a release stage is to play first.
    bool releaseNestedModulators(unsigned long long clock);
    /// Stops the nested instance at once; the instrument has ended.
    ZEVO_RESULT stopNested();
    bool isNestedAlready() const;
    /// Follows the format of the track it plays into (none for a playlist's entry).
    ZEVO_RESULT observeTrack();
    ZEVO_RESULT checkRoutable(Routable* routable) const;

    EventInstance* mEventInstance = nullptr;
    /// The connection from the group it plays into to the nested master track: its mix matrix is the
    /// instrument's.
    DSPConnection* mConnection = nullptr;
    /// Its route was removed: the connection is left as it is until it is routed again.
    bool mRouteRemoved = false;
    /// The window end last given to the nested instance (0: none).
    unsigned long long mWindowEnd = 0;
    unsigned long long mLocalStartDelay = 0;
    bool mStarted = false;
    /// The nested event's modulators play their release stages; it stops once they are over.
    bool mNestedReleasing = false;
};

/// Creates the instance of an event instrument.
ZEVO_RESULT createEventInstrumentInstance(EventInstance* owner, EventInstrumentModel* model, InstrumentInstance** out);

} // namespace Zevo
