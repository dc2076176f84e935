/*
 * Builds the runtime event of an event twin and manages the one instance through which the tool
 * auditions it. createRuntime makes the event, hands it its timeline, master bus and input,
 * derives the scheduling mode and then makes the instance if somebody uses it. Users are counted
 * by acquire and release; the instance goes at the last release, at teardown, or when the runtime
 * destroys it. Its callbacks return through InstanceCallbacks and are ignored unless they come
 * from the instance held now.
 */
#include "RuntimeEvent.h"

#include "RuntimeAudioFile.h"
#include "RuntimeEventMasterBus.h"
#include "RuntimeEventSound.h"
#include "RuntimeParameter.h"
#include "RuntimeProgrammerSound.h"
#include "RuntimeSingleSound.h"
#include "RuntimeSoundScatterer.h"
#include "RuntimeGuid.h"
#include "RuntimeStrip.h"
#include "RuntimeTimeline.h"
#include "ZevoErrors.h"

#include "zevo.h"
#include "zevo_playback_event.h"
#include "zevo_playbacksystem.h"
#include "zevo_runtime_manager.h"

#include <QTimer>

#include <cstring>

namespace {


// Copies field by field, so the byte order of the machine does not matter.
QUuid toQUuid(const ZEVO_GUID& guid)
{
    return QUuid(guid.Data1, guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
        guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
}

} // namespace

// The audition instance's callback interface, passed on to the twin.
class RuntimeEvent::InstanceCallbacks : public Zevo::EventInstance::CallbackInterface
{
public:
    explicit InstanceCallbacks(RuntimeEvent* twin)
        : mTwin(twin)
    {
    }
    ZEVO_RESULT eventCallback(Zevo::EventInstance* instance, uint32_t type, void*) override
    {
        return ZEVO_RESULT(mTwin->eventCallback(instance, type));
    }
    ZEVO_RESULT createProgrammerSound(
        Zevo::EventInstance* instance, const ZEVO_GUID& id, const char*, Zevo::Sound** sound, int*) override
    {
        return ZEVO_RESULT(mTwin->createProgrammerSound(instance, toQUuid(id), sound));
    }
    ZEVO_RESULT destroyProgrammerSound(
        Zevo::EventInstance* instance, const ZEVO_GUID&, const char*, Zevo::Sound* sound, int) override
    {
        return ZEVO_RESULT(mTwin->releaseProgrammerSound(instance, sound));
    }
    void instanceDestroyed(Zevo::EventInstance* instance) override { mTwin->instanceGone(instance); }

private:
    // Not owned: the twin owns this object, so the pointer is good for as long as the object is.
    RuntimeEvent* mTwin;
};

RuntimeEvent::RuntimeEvent(const QUuid& id, RuntimeEventHost* host, QObject* owner)
    : RuntimeObject(id, owner)
    , mHost(host)
    , mCallbacks(std::make_unique<InstanceCallbacks>(this))
    , mStopHoldTimer(new QTimer(this))
    , mPeriodicPauseTimer(new QTimer(this))
{
    registerMirroredLink("timeline", "ownerOfMasterTimeline", mTimeline);
    registerMirroredLink("eventMasterBus", "ownerOfEventMasterBus", mEventMasterBus);
    registerLink("input", mInput);
    // Each start of a timer leads to at most one timeout. The timers are children of the twin, so
    // Qt deletes them with it.
    mStopHoldTimer->setSingleShot(true);
    mPeriodicPauseTimer->setSingleShot(true);
    connect(mStopHoldTimer, &QTimer::timeout, this, &RuntimeEvent::stopNonImmediate);
    connect(mPeriodicPauseTimer, &QTimer::timeout, this, &RuntimeEvent::endPeriodicPauseAction);
}

// The callback object dies with the twin while the instance may live on, so the instance's pointer
// to it has to be cleared here.
RuntimeEvent::~RuntimeEvent()
{
    // An instance still held hears of this twin no more.
    if (mEventInstance)
        mEventInstance->setCallbackInterface(nullptr);
}

RuntimeTimeline* RuntimeEvent::timeline() const
{
    return mTimeline.get();
}

RuntimeEventMasterBus* RuntimeEvent::eventMasterBus() const
{
    return mEventMasterBus.get();
}

// Runtime event.

Zevo::EventHandle RuntimeEvent::createEventHandle()
{
    Zevo::EventHandle handle;
    if (Zevo::Manager* runtime = runtimeManager())
        LOG_ZEVO_ERROR(runtime->createEvent(QUuid_toZevoGuid(id()), &handle));
    return handle;
}

void RuntimeEvent::createRuntime(Zevo::Manager*)
{
    // The handle comes first because the steps below apply to it. The instance comes last, so that
    // it is made from an event whose parts are in place.
    mEventHandle = createEventHandle();
    if (RuntimeTimeline* line = timeline())
        line->assignToEvent(mEventHandle);
    if (RuntimeEventMasterBus* bus = eventMasterBus())
        bus->assignToEvent();
    if (auto* input = qobject_cast<RuntimeInputBus*>(mInput.target()))
        LOG_ZEVO_ERROR(mEventHandle.assignInputBus(input->inputBusHandle()));
    updateSchedulingMode();
    updateEventInstance();
}

void RuntimeEvent::destroyRuntime()
{
    // The instance goes before the event it plays. The user count is left alone, so the next
    // createRuntime makes a new instance for the same users.
    clearEventInstance();
    LOG_ZEVO_ERROR(mEventHandle.destroy());
}

// Loop playback follows the length of the timeline. The connection outlives an invalid
// spell of the timeline (without an instance the slot does nothing) and goes when another
// timeline takes its place.
void RuntimeEvent::inboundTwinBecameValid(RuntimeObject* twin)
{
    auto* line = twinCast<RuntimeTimeline>(twin);
    // A timeline that becomes valid again keeps its connection; connecting it twice would run the
    // slot twice for each change of length.
    if (!line || line == mLengthSource)
        return;
    // The pointer is a QPointer, so it is null here if the former timeline has been deleted.
    if (mLengthSource)
        disconnect(mLengthSource, &RuntimeTimeline::lengthChanged, this, &RuntimeEvent::updateInstanceLooping);
    mLengthSource = line;
    connect(line, &RuntimeTimeline::lengthChanged, this, &RuntimeEvent::updateInstanceLooping);
}

void RuntimeEvent::inboundTwinBecameInvalid(RuntimeObject*) { }

void RuntimeEvent::setNoLookahead(bool noLookahead)
{
    mNoLookahead = noLookahead;
    updateSchedulingMode();
}

// The lookahead the event needs: none asked for (3), a streaming sound on a valid parameter
// (2), a nested event, a scatterer or several sounds (1), else the plain mode.
void RuntimeEvent::updateSchedulingMode()
{
    // A flag stored by setNoLookahead before the twin is valid is not lost, since createRuntime
    // comes through here again.
    if (!isValid())
        return;
    mSchedulingMode = mNoLookahead ? 3 : derivedSchedulingMode();
    mEventHandle.setSchedulingMode(mSchedulingMode);
}

namespace {

// A single sound whose file streams, or a container holding one at any depth.
bool streams(const RuntimeSound* sound)
{
    // A single sound answers for itself and ends the recursion; one without a file does not
    // stream.
    if (auto* single = twinCast<const RuntimeSingleSound>(sound)) {
        const RuntimeAudioFile* file = single->runtimeAudioFile();
        return file && file->loadingMode() == RuntimeAudioFile::Streaming;
    }
    const RuntimeObject::Links& links = sound->inboundLinksAsArrived();
    for (int i = 0; i < links.size(); ++i) {
        const RuntimeLink* link = links[i];
        // Held sounds link to their container, so they are found as the owners of inbound links
        // with this name.
        if (std::strcmp(link->name(), "container") != 0)
            continue;
        auto* held = twinCast<const RuntimeSound>(link->owner());
        if (held && streams(held))
            return true;
    }
    return false;
}

} // namespace

// Every sound twin asks for this on its creation and teardown, so the walk reads the links in
// place, by index (a twin evaluated on the way cannot leave a dangling iterator): each
// parameter twin links to its event once, and each sound to its parameter once.
int RuntimeEvent::derivedSchedulingMode() const
{
    int sounds = 0;
    bool nests = false;
    const RuntimeObject::Links& owners = inboundLinksAsArrived();
    for (int i = 0; i < owners.size(); ++i) {
        auto* parameter = twinCast<RuntimeParameter>(owners[i]->owner());
        if (!parameter)
            continue;
        // The walk goes two hops back along the links: from the event to its parameters, then from
        // each parameter to the sounds placed on it.
        const RuntimeObject::Links& placings = parameter->inboundLinksAsArrived();
        for (int j = 0; j < placings.size(); ++j) {
            const RuntimeLink* placing = placings[j];
            if (std::strcmp(placing->name(), "parameter") != 0)
                continue;
            auto* sound = twinCast<RuntimeSound>(placing->owner());
            if (!sound || !sound->isValid())
                continue;
            // Streaming outranks the other derived modes, so the first find ends the walk. A
            // streaming sound on an invalid parameter is still counted below like any other sound.
            if (parameter->isValid() && streams(sound))
                return 2;
            // Snapshot modules do not add to the count: one single sound beside two of them leaves
            // the count at 1 and the mode at 0.
            if (sound->isSnapshotModule())
                continue;
            ++sounds;
            nests = nests || twinCast<RuntimeEventSound>(sound) || twinCast<RuntimeSoundScatterer>(sound);
        }
    }
    // One plain sound gives 0, two give 1, and one nested event or scatterer alone also gives 1.
    return nests || sounds > 1 ? 1 : 0;
}

// Audition instance.

void RuntimeEvent::acquireEventInstance()
{
    // Counted before the update, which does nothing at zero. The count stands even if no instance
    // can be made yet, and createRuntime tries again.
    ++mInstanceUsers;
    updateEventInstance();
}

void RuntimeEvent::releaseEventInstance()
{
    --mInstanceUsers;
    if (mInstanceUsers <= 0)
        clearEventInstance();
}

Zevo::EventInstance* RuntimeEvent::createEventInstance()
{
    Zevo::Manager* runtime = runtimeManager();
    if (!runtime || !runtime->playbackSystem())
        return nullptr;
    Zevo::EventInstance* instance = nullptr;
    // On failure the out parameter is disregarded and null is returned, which leaves the twin
    // without an instance.
    if (LOG_ZEVO_ERROR(runtime->playbackSystem()->getOrCreateEventInstance(
            eventHandle().id(), Zevo::TOOL_INDEX, &instance))
        != ZEVO_OK)
        return nullptr;
    return instance;
}

void RuntimeEvent::destroyEventInstance(Zevo::EventInstance* instance)
{
    // Cleared before the release, so that the end of the instance is not reported back to this
    // twin.
    instance->setCallbackInterface(nullptr);
    instance->release();
}

void RuntimeEvent::updateEventInstance()
{
    // Further users share the instance already held.
    if (mEventInstance || mInstanceUsers == 0)
        return;
    mEventInstance = createEventInstance();
    if (!mEventInstance)
        return;
    mEventInstance->loadSoundData();
    mEventInstance->setCallbackInterface(mCallbacks.get());
    // These flags describe the transport of one instance, so a new one starts with them cleared.
    // Looping and 3D position belong to the twin and are applied to the new instance instead.
    mPauseHeld = false;
    mPausedByStopAction = false;
    mStoppingImmediately = false;
    mStopNonImmediatePending = false;
    mRecording = false;
    updateInstanceLooping();
    set3DPosition(m3DAttributes);
    emit eventInstanceChanged();
}

void RuntimeEvent::clearEventInstance()
{
    if (!mEventInstance)
        return;
    // Stopping needs the instance still in place, since transport calls do nothing without one.
    // The signals follow once the pointer is null, so listeners that ask for the instance get
    // none.
    stopImmediate();
    destroyEventInstance(mEventInstance);
    mEventInstance = nullptr;
    mStopHoldTimer->stop();
    mPeriodicPauseTimer->stop();
    emit playStateChanged();
    emit eventInstanceChanged();
}

// The runtime destroyed the instance itself (its event went away underneath).
void RuntimeEvent::instanceGone(Zevo::EventInstance* instance)
{
    if (instance != mEventInstance)
        return;
    // The instance is already on its way out, so it is only dropped, with no stop or release as in
    // clearEventInstance. The user count stays as it was.
    mEventInstance = nullptr;
    mStopHoldTimer->stop();
    mPeriodicPauseTimer->stop();
    emit playStateChanged();
    emit eventInstanceChanged();
}

// Callbacks.

int RuntimeEvent::eventCallback(Zevo::EventInstance* instance, quint32 type)
{
    if (type != Zevo::EventCallback_Stopped || instance != mEventInstance)
        return ZEVO_OK;
    // A pending non-immediate stop is used up here and wins over looping, so the event does not
    // start again. Otherwise a looping event that ends by itself is replayed from position 0,
    // while an immediate stop stays stopped.
    if (mStopNonImmediatePending) {
        mStopNonImmediatePending = false;
        emit parameterPlayheadsReturnedToStart();
    } else if (mLooping && canLoop() && !mStoppingImmediately) {
        play();
        if (RuntimeTimeline* line = timeline())
            line->setPlayheadPosition(0.0);
    }
    emit playStateChanged();
    return ZEVO_OK;
}

// The programmer sound with the id makes the engine sound; any other id leaves none, and the
// runtime reports that none came back.
int RuntimeEvent::createProgrammerSound(Zevo::EventInstance* instance, const QUuid& instrumentId, Zevo::Sound** sound)
{
    if (instance != mEventInstance || !mHost)
        return ZEVO_OK;
    if (auto* programmer = qobject_cast<RuntimeProgrammerSound*>(mHost->programmerSoundRuntimeObject(instrumentId)))
        programmer->createSound(sound);
    return ZEVO_OK;
}

int RuntimeEvent::releaseProgrammerSound(Zevo::EventInstance* instance, Zevo::Sound* sound)
{
    if (instance != mEventInstance || !sound)
        return ZEVO_OK;
    // Gives back the reference to the engine sound, and the result of the release becomes the
    // answer to the runtime.
    return sound->release();
}
