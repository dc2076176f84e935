// Stand-in of the playback core for the model layer: the waveform resource instances that events load,
// counted per holder, with the two sample loaders that fill them once the core is initialised. Nothing
// plays yet: there are no event or bus instances and no master bus instance.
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
class PlaybackSystem;
class ResourceLoader;
class SoundLoader;

/// Load states an instance reports.
enum WaveformInstanceState : uint32_t {
    WaveformInstanceState_Loading = 2,
    WaveformInstanceState_Loaded = 3,
    WaveformInstanceState_Error = 4
};

/// The playback side of one waveform resource; sample and stream instances derive from it.
class WaveformResourceInstance
{
public:
    WaveformResourceInstance(PlaybackSystem* playback, WaveformResourceModel* resource, bool stream);
    /// Leaves its model and its playback system.
    virtual ~WaveformResourceInstance();

    virtual ZEVO_RESULT addReference();
    /// 28 when no reference is held; the last reference unloads (flag 1: the instance let go). The instance
    /// may be gone afterwards.
    virtual ZEVO_RESULT releaseReference(int flag);
    /// Loading (2) while references are held and no data is loaded; 3 once loaded; 4 after a failure.
    virtual ZEVO_RESULT getLoadState(uint32_t* state) const;
    /// The resource goes away: forget it and drop the sample data.
    virtual ZEVO_RESULT waveformSourceDestroyed(WaveformResourceModel* resource);
    /// The bank that held the data unloaded: the data will come from another source.
    virtual ZEVO_RESULT sourceChanged(WaveformResourceModel* resource);
    const ZEVO_GUID& id() const { return mID; }
    int refCount() const { return mRefCount; }
    bool isStream() const { return mStream; }

    PlaybackSystem* mPlayback;
    ZEVO_GUID mID;
    WaveformResourceModel* mResource;
    int mRefCount;
    bool mStream;
    /// Set by a failed load request.
    bool mFailed;
};

class PlaybackSystem : public FactoryObserver
{
public:
    PlaybackSystem() = default;
    ~PlaybackSystem();

    /// Keeps what the playback core will run on and creates the sound loader and the resource loader
    /// (the latter with its thread unless runtime flag 0x10 is set).
    ZEVO_RESULT init(System* system, ObjectLookup* lookup, unsigned int sarnelFlags, unsigned int flags,
                     LinkedListNode* furtherList, LinkedListNode* timelineList, int lookAhead, int idlePoolSize);
    /// One update: the sample loaders run; nothing plays yet.
    ZEVO_RESULT update(void* meter, bool clockSampled);
    /// Unloads every sample instance, stops the loaders and destroys them and every instance.
    ZEVO_RESULT release();

    /// The instance of the resource `id`, created when absent: 74 for an unknown id, 28 for a resource
    /// without loading mode, 38 when memory runs out.
    ZEVO_RESULT getWaveformResourceInstance(ObjectLookup* lookup, const ZEVO_GUID& id, WaveformResourceInstance** out);
    int instanceCount() const { return mInstances.count(); }
    /// An instance leaves the list as it is destroyed.
    void forgetInstance(WaveformResourceInstance* instance);

    // Banks. The master bus instance is not built yet: the playback core keeps the model it would play
    // and sets the engine's master channel group format from it.
    ZEVO_RESULT acquireMasterBus(RuntimeBankModel* bank, MasterBusModel* bus);
    ZEVO_RESULT releaseMasterBus(RuntimeBankModel* bank, MasterBusModel* bus);
    /// Waits for the bank's sample loads and unloads its idle sample data.
    ZEVO_RESULT unloadBank(RuntimeBankModel* bank);
    ZEVO_RESULT releaseSounds(bool force);
    MasterBusModel* masterBus() const { return mMasterBus; }
    ResourceLoader* resourceLoader() const { return mResourceLoader; }
    SoundLoader* soundLoader() const { return mSoundLoader; }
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
    SoundLoader* mSoundLoader = nullptr;
    ResourceLoader* mResourceLoader = nullptr;
};

} // namespace Zevo
