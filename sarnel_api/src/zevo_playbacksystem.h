// Stand-in of the playback core for the model layer: the waveform resource instances that events load,
// counted per holder. No sample data is loaded yet, so an instance never reports itself loaded.
#pragma once

#include "zevo_array.h"
#include "zevo_factoryobserver.h"
#include "zevo_model_base.h"

namespace Zevo {

class ObjectLookup;
class System;
class LinkedListNode;
class WaveformResourceModel;
class RuntimeBankModel;
class MasterBusModel;

/// Load states an instance reports.
enum WaveformInstanceState : uint32_t {
    WaveformInstanceState_Loading = 2,
    WaveformInstanceState_Loaded = 3,
    WaveformInstanceState_Error = 4
};

class WaveformResourceInstance
{
public:
    WaveformResourceInstance(WaveformResourceModel* resource, bool stream);
    ~WaveformResourceInstance();

    ZEVO_RESULT addReference();
    /// 28 when no reference is held; the last reference unloads (flag 1: the instance let go).
    ZEVO_RESULT releaseReference(int flag);
    /// Loading (2) while references are held; 4 after a failed load request.
    ZEVO_RESULT getLoadState(uint32_t* state) const;
    /// The resource goes away: forget it and drop the sample data.
    ZEVO_RESULT waveformSourceDestroyed(WaveformResourceModel* resource);
    /// The bank that held the data unloaded: the data will come from another source.
    ZEVO_RESULT sourceChanged(WaveformResourceModel* resource);
    const ZEVO_GUID& id() const { return mID; }
    int refCount() const { return mRefCount; }
    bool isStream() const { return mStream; }

    ZEVO_GUID mID;
    WaveformResourceModel* mResource;
    int mRefCount;
    bool mStream;
    /// Set by a failed load request; the stand-in only stores it.
    bool mFailed;
};

class PlaybackSystem : public FactoryObserver
{
public:
    PlaybackSystem() = default;
    ~PlaybackSystem();

    /// Keeps what the playback core will run on; no instance plays yet.
    ZEVO_RESULT init(System* system, ObjectLookup* lookup, unsigned int sarnelFlags, unsigned int flags,
                     LinkedListNode* furtherList, LinkedListNode* timelineList, int lookAhead, int idlePoolSize)
    {
        mSystem = system;
        mLookup = lookup;
        mSarnelFlags = sarnelFlags;
        mFlags = flags;
        mFurtherList = furtherList;
        mTimelineList = timelineList;
        mLookAhead = lookAhead;
        mIdlePoolSize = idlePoolSize;
        return ZEVO_OK;
    }

    /// One update of the playback core; nothing plays yet, so there is nothing to advance.
    ZEVO_RESULT update(void* meter, bool clockSampled) { return ZEVO_OK; }

    /// The instance of the resource `id`, created when absent: 74 for an unknown id, 28 for a resource
    /// without loading mode, 38 when memory runs out.
    ZEVO_RESULT getWaveformResourceInstance(ObjectLookup* lookup, const ZEVO_GUID& id, WaveformResourceInstance** out);
    int instanceCount() const { return mInstances.count(); }

    // Banks. The master bus instance is not built yet: the playback core keeps the model it would play
    // and sets the engine's master channel group format from it.
    ZEVO_RESULT acquireMasterBus(RuntimeBankModel* bank, MasterBusModel* bus);
    ZEVO_RESULT releaseMasterBus(RuntimeBankModel* bank, MasterBusModel* bus);
    /// No sample data can be loaded yet, so a bank has none to give back.
    ZEVO_RESULT unloadBank(RuntimeBankModel* bank) { return ZEVO_OK; }
    /// No engine sounds are held yet.
    ZEVO_RESULT releaseSounds(bool force) { return ZEVO_OK; }
    MasterBusModel* masterBus() const { return mMasterBus; }
    /// Master bus acquisitions so far.
    int mMasterBusAcquisitions = 0;

    System* mSystem = nullptr;
    ObjectLookup* mLookup = nullptr;
    unsigned int mSarnelFlags = 0;
    unsigned int mFlags = 0;
    LinkedListNode* mFurtherList = nullptr;
    LinkedListNode* mTimelineList = nullptr;
    int mLookAhead = 0;
    int mIdlePoolSize = 0;

private:
    DynamicArray<WaveformResourceInstance*> mInstances;
    MasterBusModel* mMasterBus = nullptr;
};

} // namespace Zevo
