// The initial state of a capture: the commands that bring a fresh system to the state this one had when the
// capture began, so that a replay of the capture starts from the same banks, handles and instances.
#include "zevo_asynccommandprinter.h"

#include "zevo_asynccommand_banklists.h"
#include "zevo_asynccommand_impl.h"
#include "zevo_asynccommand_loads.h"
#include "zevo_bankmodel.h"
#include "zevo_busmodel.h"
#include "zevo_event_queries.h"
#include "zevo_eventmodel.h"
#include "zevo_parametermodel.h"
#include "zevo_playback_event.h"
#include "zevo_runtime_manager.h"
#include "zevo_shadow_bank.h"
#include "zevo_shadow_event.h"
#include "zevo_shadow_mixer.h"
#include "zevo_vcamodel.h"

#include <string.h>

namespace Zevo {

namespace {

// Attributes equal to these are treated as never set, and printEventInstance() writes no line for
// them.
const ZEVO_3D_ATTRIBUTES DEFAULT_ATTRIBUTES = { { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 1 }, { 0, 1, 0 } };

// Compares bit patterns, so -0.0 and 0.0 count as different; for the attributes that only costs an
// extra line.
bool sameBytes(const void* a, const void* b, size_t size) { return memcmp(a, b, size) == 0; }

} // namespace

// Writes banks first, then listeners, then instances, because the line that creates an instance
// names an event handle which printBank() has written before. If the lock cannot be taken, nothing
// is written.
ZEVO_RESULT AsyncCommandPrinter::printInitialState()
{
    AsyncCommandLock lock;
    ZEVO_CHECK_RESULT(lock.acquire(mManager));
    // With the frame open, the printCommand() calls below add no frame lines and do not flush, so
    // the whole state stands under a single frame line and belongs to one moment of the replay.
    ZEVO_CHECK_RESULT(beginFrame(true));
    ZEVO_CHECK_RESULT(write("# Printing initial instance state\n"));
    // The list is circular with mShadowBanks as its head, so an empty list ends the loop before
    // its first pass.
    for (LinkedListNode* node = mManager->mShadowBanks.getNext(); node != &mManager->mShadowBanks;
         node = node->getNext())
        ZEVO_CHECK_RESULT(printBank(static_cast<ShadowBank*>(node->getData())));
    const int listeners = mManager->mListenerCount;
    // A count of 1 is left out as the usual case. Any other count is written before the
    // attributes, so that the listener indices below are in range when replayed.
    if (listeners != 1) {
        AsyncCommand_system_setNumListeners count;
        count.mCount = listeners;
        ZEVO_CHECK_RESULT(printCommand(&count));
    }
    for (int i = 0; i < listeners; i++) {
        AsyncCommand_system_setListenerAttributes attributes;
        attributes.mListener = i;
        // A listener without a record still gets its line, with the attributes the command was
        // constructed with.
        if (const ZEVO_3D_ATTRIBUTES_RECORD* record = mManager->listenerAttributes(i))
            memcpy(&attributes.mAttributes, record, sizeof(attributes.mAttributes));
        ZEVO_CHECK_RESULT(printCommand(&attributes));
    }
    // Instances by their events, each event once although banks may share it, in creation order.
    DynamicArray<EventModel*> visited;
    for (LinkedListNode* node = mManager->mShadowBanks.getNext(); node != &mManager->mShadowBanks;
         node = node->getNext()) {
        ShadowBank* bank = static_cast<ShadowBank*>(node->getData());
        // The same bank can be skipped here and still have a load line from printBank(): a bank
        // that is loading has no instances to list yet.
        if (!bank->mBank || bank->mLoadingState != ShadowBank::Loaded)
            continue;
        const DynamicArray<ModelBase*>& events = bank->mBank->mModels[ModelType_Event];
        for (int e = 0; e < events.count(); e++) {
            EventModel* event = static_cast<EventModel*>(events[e]);
            // Compared by model pointer. Without this check an event reached through two banks
            // would have its instances created twice in the replay, under the same recorded
            // handles.
            bool seen = false;
            for (int v = 0; v < visited.count() && !seen; v++)
                seen = visited[v] == event;
            if (seen)
                continue;
            ZEVO_CHECK_RESULT(visited.add(event));
            // The callback cannot end the walk, so the first error is kept here, the remaining
            // instances are passed over, and the error is returned after the walk.
            ZEVO_RESULT printed = ZEVO_OK;
            event->mAPIData.forEachShadowInstance([&](void* each) {
                if (printed == ZEVO_OK)
                    printed = printEventInstance(static_cast<ShadowEventInstance*>(each));
            });
            ZEVO_CHECK_RESULT(printed);
        }
    }
    ZEVO_CHECK_RESULT(write("# Finished printing initial instance state\n"));
    // Sends the state as a whole and closes the frame by hand, so the next command outside a frame
    // opens its own.
    ZEVO_CHECK_RESULT(flush());
    mInFrame = false;
    return ZEVO_OK;
}

// Writes one bank in the order a game would have made the calls: load, end of load, sample data,
// then lookups. The handles written are those of this run; later lines refer to the bank, events,
// buses and VCAs by them.
ZEVO_RESULT AsyncCommandPrinter::printBank(ShadowBank* shadow)
{
    RuntimeBankModel* model = shadow->mBank;
    // A bank whose load failed or is being unloaded is not the game's any more; one still loading gets its
    // load line now and its end line when the load ends.
    if (!model || (shadow->mLoadingState != ShadowBank::Loaded && shadow->mLoadingState != ShadowBank::Loading))
        return ZEVO_OK;
    const uint32_t handle = shadow->mHandleBits;
    const BankSource& source = model->mBankSource;
    if (source.location == BankSource::File) {
        AsyncCommand_system_loadBankFile load;
        const char* path = source.file.path ? source.file.path : "";
        // strncpy leaves no terminator when the path fills the field, so the last byte is set by
        // hand; a longer path is cut.
        strncpy(load.mFilename, path, sizeof(load.mFilename) - 1);
        load.mFilename[sizeof(load.mFilename) - 1] = 0;
        load.mBank = handle;
        ZEVO_CHECK_RESULT(printCommand(&load));
    } else if (source.location == BankSource::Memory || source.location == BankSource::MemoryPoint) {
        AsyncCommand_system_loadBankMemory load;
        load.mBuffer = source.memory.buffer;
        load.mLength = source.memory.length;
        // The mode is derived from where the source says the data lies, so the replayed call asks
        // for the same kind of memory load.
        load.mMode = source.location == BankSource::Memory ? ZEVO_SARNEL_LOAD_MEMORY : ZEVO_SARNEL_LOAD_MEMORY_POINT;
        load.mBank = handle;
        ZEVO_CHECK_RESULT(printCommand(&load));
    } else {
        // Every remaining kind of source ends here, and only the bank handle is recorded for it.
        AsyncCommand_system_loadBankCustom load;
        load.mBank = handle;
        ZEVO_CHECK_RESULT(printCommand(&load));
    }
    // A bank still loading stops here: its content lines would otherwise come before the line that
    // ends its load.
    if (shadow->mLoadingState != ShadowBank::Loaded)
        return ZEVO_OK;
    AsyncCommand_playback_loadBankFinished finished;
    finished.mBankID = model->id();
    finished.mBank = handle;
    finished.mResult = ZEVO_OK;
    ZEVO_CHECK_RESULT(printCommand(&finished));
    // One line per counted request, so a bank whose sample data was requested three times is
    // requested three times in the replay and the counts agree.
    for (int i = 0; i < shadow->mSampleLoadCountMain; i++) {
        AsyncCommand_bank_loadSampleData load(handle);
        ZEVO_CHECK_RESULT(printCommand(&load));
    }

    // The events the game has looked up, each followed by its sample-data requests.
    typedef AsyncCommand_bank_getListItem Item;
    // Shared by the three lists below; it captures the bank handle, and each call records an
    // object's handle next to its ID and its index.
    auto printItem = [&](Item::Kind kind, int index, const ZEVO_GUID& id, uint32_t object) {
        Item item(kind);
        item.mHandle = handle;
        item.mIndex = index;
        item.mID = id;
        item.mHandleOut = object;
        return printCommand(&item);
    };
    // Counts the lines written, not the position in the model list: if only the second and fourth
    // events have handles, they get indices 0 and 1.
    int index = 0;
    const DynamicArray<ModelBase*>& events = model->mModels[ModelType_Event];
    for (int i = 0; i < events.count(); i++) {
        EventModel* event = static_cast<EventModel*>(events[i]);
        const uint32_t description = event->mAPIData.mHandleBits;
        // No handle means that the event was never looked up, so no later line can refer to it.
        if (!description)
            continue;
        ZEVO_CHECK_RESULT(printItem(Item::Event, index++, event->id(), description));
        for (int k = 0; k < event->mAPIData.mEventLoadCount; k++) {
            AsyncCommand_eventDescription_loadSampleData load(description);
            ZEVO_CHECK_RESULT(printCommand(&load));
        }
    }

    // Global buses with a shadow, across the group, return and master bus lists, with the values set on them.
    index = 0;
    // The index is not reset between the three lists: two group buses and one master bus are
    // numbered 0, 1 and 2.
    const ModelType busLists[] = { ModelType_GroupBus, ModelType_ReturnBus, ModelType_MasterBus };
    for (ModelType type : busLists) {
        const DynamicArray<ModelBase*>& buses = model->mModels[type];
        for (int i = 0; i < buses.count(); i++) {
            BusModel* bus = static_cast<BusModel*>(buses[i]);
            ShadowBus* strip = static_cast<ShadowBus*>(bus->mGlobalShadowInstance);
            if (!bus->isGlobal() || !strip)
                continue;
            const uint32_t busHandle = strip->mHandleBits;
            ZEVO_CHECK_RESULT(printItem(Item::Bus, index++, bus->id(), busHandle));
            // The bus lookup line comes first because it introduces the handle these value lines
            // use. Volume 1, not paused and not muted are left out as values nobody changed.
            if (strip->mVolume != 1.0f) {
                AsyncCommand_bus_setValue volume(busHandle, AsyncCommand_bus_setValue::Volume);
                volume.mVolume = strip->mVolume;
                ZEVO_CHECK_RESULT(printCommand(&volume));
            }
            if (strip->mPaused) {
                AsyncCommand_bus_setValue paused(busHandle, AsyncCommand_bus_setValue::Paused);
                paused.mFlag = 1;
                ZEVO_CHECK_RESULT(printCommand(&paused));
            }
            if (strip->mMute) {
                AsyncCommand_bus_setValue mute(busHandle, AsyncCommand_bus_setValue::Mute);
                mute.mFlag = 1;
                ZEVO_CHECK_RESULT(printCommand(&mute));
            }
        }
    }

    index = 0;
    const DynamicArray<ModelBase*>& vcas = model->mModels[ModelType_VCA];
    for (int i = 0; i < vcas.count(); i++) {
        VCAModel* vca = static_cast<VCAModel*>(vcas[i]);
        ShadowVCA* strip = static_cast<ShadowVCA*>(vca->mGlobalShadowInstance);
        // A VCA without a shadow has no handle to record, and a skipped one uses up no index.
        if (!vca->isGlobal() || !strip)
            continue;
        ZEVO_CHECK_RESULT(printItem(Item::VCA, index++, vca->id(), strip->mHandleBits));
        if (strip->mVolume != 1.0f) {
            AsyncCommand_vca_setVolume volume(strip->mHandleBits, strip->mVolume);
            ZEVO_CHECK_RESULT(printCommand(&volume));
        }
    }
    return ZEVO_OK;
}

// Writes the creation first and the release last, since the lines between them need the instance's
// handle. Values, position and pause come before the start, so the replayed instance begins with
// them already in place.
ZEVO_RESULT AsyncCommandPrinter::printEventInstance(ShadowEventInstance* shadow)
{
    EventInstance* instance = shadow->instance();
    EventModel* event = shadow->eventModel();
    // Only instances the update has made (a child of an event instrument has no shadow).
    if (!instance || !event || !shadow->handle())
        return ZEVO_OK;
    const uint32_t handle = shadow->handle();
    AsyncCommand_eventDescription_createInstance create(event->mAPIData.mHandleBits);
    create.mInstance = handle;
    ZEVO_CHECK_RESULT(printCommand(&create));

    for (int i = 0; i < shadow->parameterCount(); i++) {
        ShadowParameter* parameter = shadow->parameter(i);
        ParameterModel* model = parameter->mModel;
        // Written for every parameter, changed or not, because the line introduces the parameter
        // handle that the set line below and later commands refer to.
        AsyncCommand_eventInstance_getParameter get(handle);
        const char* name = model ? model->mName.c_str() : "";
        strncpy(get.mName, name, sizeof(get.mName) - 1);
        get.mName[sizeof(get.mName) - 1] = 0;
        get.mParameter = parameter->mHandleBits;
        ZEVO_CHECK_RESULT(printCommand(&get));
        // Only the kind of parameter the game sets; others ignore a set value.
        if (!model || model->mType != 0)
            continue;
        float initial = 0.0f;
        ZEVO_CHECK_RESULT(model->getDefaultValue(PropertyIndex::Value, &initial));
        // Both starting values are compared, and a match with either suppresses the line. With an
        // initial value of 0 and mDefaultValue 0.5, a value of 0.5 writes nothing and 0.7 writes a
        // line.
        if (parameter->mValue != initial && parameter->mValue != model->mDefaultValue) {
            AsyncCommand_parameterInstance_setValue set(parameter->mHandleBits, parameter->mValue);
            ZEVO_CHECK_RESULT(printCommand(&set));
        }
    }

    bool is3D = false;
    ZEVO_CHECK_RESULT(EventQueries::is3D(event, mManager->models().lookup(), &is3D));
    // Only a 3D event with attributes that differ from the defaults needs the line; for a 2D event
    // they are not recorded.
    if (is3D && !sameBytes(&shadow->mAttributes, &DEFAULT_ATTRIBUTES, sizeof(DEFAULT_ATTRIBUTES))) {
        AsyncCommand_eventInstance_set3DAttributes attributes(handle);
        memcpy(&attributes.mAttributes, &shadow->mAttributes, sizeof(attributes.mAttributes));
        ZEVO_CHECK_RESULT(printCommand(&attributes));
    }

    typedef AsyncCommand_eventInstance_setValue Value;
    struct Set
    {
        Value::Kind kind;
        int32_t index;
        float value;
        bool print;
    };
    // Each row pairs a value with the test against its neutral setting: 1 for volume and pitch, 0
    // for reverb levels, -1 for properties. Exact comparison is enough, since an untouched value
    // still holds the constant itself. Volume 0.5 and reverb level 0.3 at index 2, with the rest
    // neutral, give two lines.
    const Set sets[] = {
        { Value::Volume, 0, shadow->mVolume, shadow->mVolume != 1.0f },
        { Value::Pitch, 0, shadow->mPitch, shadow->mPitch != 1.0f },
        { Value::ReverbLevel, 0, shadow->mReverbLevels[0], shadow->mReverbLevels[0] != 0.0f },
        { Value::ReverbLevel, 1, shadow->mReverbLevels[1], shadow->mReverbLevels[1] != 0.0f },
        { Value::ReverbLevel, 2, shadow->mReverbLevels[2], shadow->mReverbLevels[2] != 0.0f },
        { Value::ReverbLevel, 3, shadow->mReverbLevels[3], shadow->mReverbLevels[3] != 0.0f },
        { Value::Property, 0, shadow->mProperties[0], shadow->mProperties[0] != -1.0f },
        { Value::Property, 1, shadow->mProperties[1], shadow->mProperties[1] != -1.0f },
        { Value::Property, 2, shadow->mProperties[2], shadow->mProperties[2] != -1.0f },
        { Value::Property, 3, shadow->mProperties[3], shadow->mProperties[3] != -1.0f },
        { Value::Property, 4, shadow->mProperties[4], shadow->mProperties[4] != -1.0f },
    };
    for (const Set& set : sets) {
        if (!set.print)
            continue;
        Value command(handle, set.kind);
        // The index tells the four reverb levels and the five properties apart; it is 0 for volume
        // and pitch.
        command.mIndex = set.index;
        command.mValue = set.value;
        ZEVO_CHECK_RESULT(printCommand(&command));
    }
    // The position in milliseconds of the 48 kHz timeline.
    const int32_t milliseconds = (int32_t)(instance->timelinePosition() / 48u);
    // Position 96000 gives 2000 ms. Anything under 48 samples divides to 0 and is treated as the
    // beginning, so no line is written.
    if (milliseconds != 0) {
        Value position(handle, Value::TimelinePosition);
        position.mIndex = milliseconds;
        ZEVO_CHECK_RESULT(printCommand(&position));
    }
    // Recorded before the start, so that a paused instance does not play for a moment in the
    // replay.
    if (instance->isPaused()) {
        Value paused(handle, Value::Paused);
        paused.mBits = 1;
        ZEVO_CHECK_RESULT(printCommand(&paused));
    }
    const int32_t state = instance->playbackState();
    // A stopped instance gets no start line; it is recreated with its values only.
    if (state != PlaybackState_Stopped) {
        AsyncCommand_eventInstance_start start(handle);
        ZEVO_CHECK_RESULT(printCommand(&start));
        // An instance already on its way to a stop is started and then stopped with fade-out,
        // which brings the replay into its ending phase rather than leaving it playing.
        if (state == PlaybackState_Releasing || state == PlaybackState_StopScheduled ||
            state == PlaybackState_WaitingForIdle) {
            AsyncCommand_eventInstance_stop stop(handle, ZEVO_SARNEL_STOP_ALLOWFADEOUT);
            ZEVO_CHECK_RESULT(printCommand(&stop));
        }
    }
    if (instance->releaseWhenStopped()) {
        AsyncCommand_eventInstance_release release(handle);
        ZEVO_CHECK_RESULT(printCommand(&release));
    }
    return ZEVO_OK;
}

} // namespace Zevo
