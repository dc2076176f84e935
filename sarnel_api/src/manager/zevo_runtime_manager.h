// The root object of one runtime instance: the engine, the model repositories with their factories, and the
// services built on them (playback, command system, live update, monitoring). At most eight exist at once,
// each in a slot of a static table; its slot index is part of every public handle of that runtime.
#pragma once

#include "zevo.h"
#include "zevo_intrusivelist.h"
#include "zevo_link_referrers.h"
#include "zevo_liveupdate.h"
#include "zevo_manager_models.h"
#include "zevo_modelhandle.h"
#include "zevo_playbacksystem.h"
#include "zevo_runtime_services.h"
#include "zevo_sarnel.h"


#define ZEVO_MAX_LISTENERS 8
#define ZEVO_MAX_MANAGERS 8

namespace Zevo {

namespace RuntimeAPI {
class EncoderInterface;
class OutputStream;
} // namespace RuntimeAPI
class BankLoader;
class LoadedCopies;
class RuntimeBankModel;
class ShadowBank;
class SystemI;
namespace Monitoring {
class BusDataBuilder;
class EventDataBuilder;
} // namespace Monitoring
struct BankSource;

/// The runtime's tuning values; the defaults are applied when the manager is created.
struct ZEVO_SARNEL_ADVANCEDSETTINGS
{
    int cbsize;
    unsigned int commandqueuesize;
    unsigned int handleinitialsize;
    int studioupdateperiod;
    int idlesampledatapoolsize;
};

struct ZEVO_3D_ATTRIBUTES_RECORD
{
    ZEVO_VECTOR position;
    ZEVO_VECTOR velocity;
    ZEVO_VECTOR forward;
    ZEVO_VECTOR up;
};

struct DeferredCallback;

class Manager : public LiveUpdateSyncManager, public LiveUpdate::LiveUpdateObserver
{
public:
    /// The command buffer's use as the update thread sees it.
    struct BufferUsage
    {
        int currentUsage;
        int peakUsage;
        int capacity;
        int stallCount;
        float stallTime;
    };

    /// 31 for a null `out`; 38 when all eight slots are taken or memory runs out.
    static ZEVO_RESULT create(bool isTool, Manager** out);
    ZEVO_RESULT init(int maxChannels, unsigned int sarnelFlags, unsigned int flags, void* extraDriverData);
    /// Tears down and frees; on a teardown failure the object stays.
    ZEVO_RESULT release();
    /// The teardown, also run by a failing init; every member is released at most once.
    ZEVO_RESULT releaseInternal();
    ZEVO_RESULT initLiveUpdate(Profile* profile, LiveUpdateObserverSet* observers, ObjectLookup* lookup);

    // Banks: created empty, queued for the bank loader, completed in the update, unloaded.
    /// An empty bank model that keeps a copy of `source`.
    ZEVO_RESULT createBankModel(const BankSource& source, RuntimeBankModel** bank);
    /// Queues the bank (bound to its shadow bank) for reading.
    ZEVO_RESULT queueBankLoad(RuntimeBankModel* bank);
    /// Unloads now, or queues the unload behind the bank's queued load.
    ZEVO_RESULT unloadBank(RuntimeBankModel* bank);
    ZEVO_RESULT performBankUnload(RuntimeBankModel* bank);
    /// Completes every request the bank loader has finished, in request order.
    ZEVO_RESULT processBankLoads();
    /// Makes a bank that was read part of the runtime: registration, links, fix-ups, master bus.
    ZEVO_RESULT finishLoadBank(RuntimeBankModel* bank);
    ZEVO_RESULT reportBankLoaded(ShadowBank* shadow, ZEVO_RESULT result);
    /// Reads a bank file into `bank`: on the bank load thread, or in the update without loader threads.
    static ZEVO_RESULT readBank(RuntimeBankModel* bank, SystemI* system);
    /// The path of `id` from the loaded banks' path tables: 65 when cut to fit, 74 when no bank knows it.
    ZEVO_RESULT lookupPath(const ZEVO_GUID& id, char* buffer, int size, int* retrieved);
    bool isBankLoaderBusy() const;
    /// Teardown: unloads every registered bank, then every bank a shadow bank still holds.
    ZEVO_RESULT unloadAllBanks();

    /// One update: live update, bank loads and unloads, the playback core, then the requested monitoring.
    ZEVO_RESULT update(void* meter = nullptr, bool clockSampled = false);
    /// The monitoring step of an update: records for the requested sub types; the capture DSP and the
    /// command capture exist exactly while theirs are requested.
    ZEVO_RESULT updateMonitoring();
    /// Takes the share of time the update that started at `start` (microseconds) took since the previous one.
    void measureUpdate(unsigned int start);
    /// The monitoring records of one update, each handed to the monitoring module as one packet.
    ZEVO_RESULT addSystemData();
    ZEVO_RESULT addEventData(bool instruments);
    ZEVO_RESULT addBusData(bool localAuditioning);
    ZEVO_RESULT createCaptureUnit();
    ZEVO_RESULT preUpdate();
    /// Delivers a system callback when one is installed for `type`.
    ZEVO_RESULT invokeCallback(unsigned int type, void* data);
    /// The public load of a bank: a bank model from `source` bound to `shadow`, queued for the bank loader.
    ZEVO_RESULT beginBankLoad(const BankSource& source, uint32_t flags, ShadowBank* shadow);
    /// The id of an "event:/..." (or any) path in the loaded banks' path tables, letters compared without
    /// case: 74 when no bank knows it.
    ZEVO_RESULT lookupID(const char* path, ZEVO_GUID* id);
    /// Hands a queued marker or beat callback to its instance's shadow, on the game thread; an entry whose
    /// instance is gone is dropped.
    ZEVO_RESULT dispatchDeferredCallback(const DeferredCallback& entry);

    /// The link pass over every registered model.
    ZEVO_RESULT linkLoadedModels();
    /// The link pass of a bank load: the bank's newly registered models `added` and every registered model
    /// that names one of them; the same links as the pass over every model.
    ZEVO_RESULT linkBankModels(const DynamicArray<ModelBase*>& added);
    /// Before a bank's models are released: drops from the referrer index each model that only the bank
    /// holds.
    ZEVO_RESULT forgetBankReferrers(RuntimeBankModel* bank);

    // Channel formats of banks from older file versions, once the mixer's master bus is loaded.
    ZEVO_RESULT fixUpOutputFormatsForBank(RuntimeBankModel* bank);
    ZEVO_RESULT fixUpOutputFormats(RuntimeBankModel* bank);
    ZEVO_RESULT fixUpEventMasterTrackFormats(RuntimeBankModel* bank);
    ZEVO_RESULT fixUpOutputFormatForEventSounds(RuntimeBankModel* bank);
    ZEVO_RESULT fixUpScattererPlaylistFormats(RuntimeBankModel* bank);
    ZEVO_RESULT fixUpProgrammerSoundFormats(RuntimeBankModel* bank);
    ZEVO_RESULT fixUpSideChainInputFormats(RuntimeBankModel* bank);
    ZEVO_RESULT fixUpPannerSpeakerModes(RuntimeBankModel* bank);
    // Model fix-ups of the bank being loaded; `copies` tells the models this load shared.
    ZEVO_RESULT fixUpModelsForBank(RuntimeBankModel* bank, const LoadedCopies& copies);
    ZEVO_RESULT fixUpTopLevelEvents(RuntimeBankModel* bank);
    ZEVO_RESULT fixUpWaveformLoadingModes(RuntimeBankModel* bank);
    ZEVO_RESULT fixUpAutopitch(RuntimeBankModel* bank);
    ZEVO_RESULT fixUpEnvelopeModulators(RuntimeBankModel* bank, const LoadedCopies& copies);
    ZEVO_RESULT fixUpTimeLockedLooping(RuntimeBankModel* bank);
    ZEVO_RESULT fixUpModulatorTargets(RuntimeBankModel* bank, const LoadedCopies& copies);
    ZEVO_RESULT fixUpInstrumentVolumes(RuntimeBankModel* bank, const LoadedCopies& copies);
    ZEVO_RESULT fixUpADSRShapes(RuntimeBankModel* bank);
    ZEVO_RESULT fixUpPlaylistCutoff(RuntimeBankModel* bank);

    // Creation family: the model is made under `id` by its factory and named in the handle, which is left as
    // it was when the factory refuses.
    ZEVO_RESULT createInputBus(const ZEVO_GUID& id, InputBusHandle* handle);
    ZEVO_RESULT createGroupBus(const ZEVO_GUID& id, bool isGlobal, GroupBusHandle* handle);
    ZEVO_RESULT createReturnBus(const ZEVO_GUID& id, bool isGlobal, ReturnBusHandle* handle);
    ZEVO_RESULT createMasterBus(const ZEVO_GUID& id, bool isGlobal, MasterBusHandle* handle);
    ZEVO_RESULT createBuiltInEffect(const ZEVO_GUID& id, uint32_t dspType, BuiltInEffectHandle* handle);
    ZEVO_RESULT createPluginEffect(const ZEVO_GUID& id, const char* pluginName, PluginEffectHandle* handle);
    ZEVO_RESULT createSendEffect(const ZEVO_GUID& id, SendEffectHandle* handle);
    ZEVO_RESULT createSideChainEffect(const ZEVO_GUID& id, SideChainEffectHandle* handle);
    ZEVO_RESULT createVCA(const ZEVO_GUID& id, VCAHandle* handle);
    /// With a valid snapshot id the snapshot model is made first, under that id.
    ZEVO_RESULT createEvent(const ZEVO_GUID& id, const ZEVO_GUID& snapshot, EventHandle* handle);
    ZEVO_RESULT createEvent(const ZEVO_GUID& id, EventHandle* handle);
    ZEVO_RESULT createTimeline(const ZEVO_GUID& id, TimelineHandle* handle);
    ZEVO_RESULT createParameter(const ZEVO_GUID& id, bool isGlobal, uint32_t type, ParameterHandle* handle);
    ZEVO_RESULT createParameterLayout(const ZEVO_GUID& id, ParameterLayoutHandle* handle);
    /// The controller and its curve, both under `id`; every caller passes the id twice.
    ZEVO_RESULT createController(const ZEVO_GUID& id, const ZEVO_GUID& second, ControllerHandle* handle);
    ZEVO_RESULT createRandomModulator(const ZEVO_GUID& id, ModulatorHandle* handle);
    ZEVO_RESULT createADSRModulator(const ZEVO_GUID& id, ModulatorHandle* handle);
    ZEVO_RESULT createEnvelopeModulator(const ZEVO_GUID& id, ModulatorHandle* handle);
    ZEVO_RESULT createMapping(const ZEVO_GUID& id, MappingHandle* handle);
    ZEVO_RESULT createToolBank(const ZEVO_GUID& id, ToolBankHandle* handle);
    ZEVO_RESULT createEventInstrument(const ZEVO_GUID& id, EventInstrumentHandle* handle);
    ZEVO_RESULT createEffectInstrument(const ZEVO_GUID& id, const PluginEffectHandle& effect,
                                       EffectInstrumentHandle* handle);
    ZEVO_RESULT createMultiInstrument(const ZEVO_GUID& id, MultiInstrumentHandle* handle);
    ZEVO_RESULT createSpawningInstrument(const ZEVO_GUID& id, SpawningInstrumentHandle* handle);
    ZEVO_RESULT createProgrammerInstrument(const ZEVO_GUID& id, ProgrammerInstrumentHandle* handle);
    ZEVO_RESULT createWaveformInstrument(const ZEVO_GUID& id, WaveformInstrumentHandle* handle);
    ZEVO_RESULT createLooseWaveformResource(const ZEVO_GUID& id, LooseWaveformResourceHandle* handle);

    /// Keeps the encoder that bank writing uses for sample data; it stays the caller's.
    ZEVO_RESULT setEncoderInterface(RuntimeAPI::EncoderInterface* encoder);
    /// Writes the tool bank named by `bank` as a bank file to `stream`; see writeToolBank.
    ZEVO_RESULT writeBank(const ToolBankHandle& bank, RuntimeAPI::OutputStream* stream, uint32_t bankVersion,
                          uint32_t exportFlags);
    /// Visits the loose waveforms whose sample data writing `bank` now would embed; see visitToolBankSampleSources.
    ZEVO_RESULT visitBankSampleSources(const ToolBankHandle& bank, void (*visit)(void*, const ZEVO_GUID&, const char*),
                                       void* context);
    /// Pauses or resumes sending live-update commands (tool runtime only).
    ZEVO_RESULT setLiveUpdatePaused(bool paused);
    /// Registers a DSP description with the engine; the engine's 8 counts as success.
    ZEVO_RESULT registerDSP(const ZEVO_DSP_DESCRIPTION* description, unsigned int* handle);
    /// Unloads the engine's DSP plug-in named `name` (first 32 characters): 31 for null, 54 when none matches.
    ZEVO_RESULT unregisterPlugin(const char* name);
    /// The speaker mode of an effect's output for an input mode: ZEVO_SPEAKERMODE_DEFAULT when it follows its
    /// input, else the mode it produces.
    ZEVO_RESULT getOutputChannelLayoutForInputChannelLayout(const ZEVO_GUID& effect, int inputMode, int* outputMode);

    // Live-update synchronisation: descriptions that arrive are accepted without comparison.
    ZEVO_RESULT sendConnectTimeHash() override;
    ZEVO_RESULT sendLoadTimeHash(RuntimeBankModel* bank) override;
    ZEVO_RESULT blindlyAcceptLegacyModelHash(const void* legacy) override;
    ZEVO_RESULT compareConnectTimeHash(const BankHashRecord* records, int count) override;
    ZEVO_RESULT compareLoadTimeHash(const BankHashRecord* record) override;
    ZEVO_RESULT finishSync() override;

    ZEVO_RESULT connected(ProfileClient* client) override;
    ZEVO_RESULT disconnected(ProfileClient* client) override;

    System* system() const { return mSystem; }
    LiveUpdate* liveUpdate() const { return mLiveUpdate; }
    PlaybackSystem* playbackSystem() const { return mPlaybackSystem; }
    AsyncManager* asyncManager() const { return mAsyncManager; }
    Monitoring::Module* monitoring() const { return mMonitoring; }
    Profile* profile() const { return mProfile; }
    ManagerModels& models() { return *mModels; }
    const ZEVO_SARNEL_ADVANCEDSETTINGS& getAdvancedSettings() const { return mAdvancedSettings; }
    const ZEVO_3D_ATTRIBUTES_RECORD* listenerAttributes(int index) const;
    /// Scheduling look-ahead handed to the playback system, in 48 kHz samples.
    int lookAhead() const { return mLookAhead; }
    /// Two rounded update periods in 48 kHz samples; none when the owner steps the runtime itself.
    static int lookAheadFor(float roundedPeriod, bool synchronous);
    static Manager* slot(int index)
    {
        return index >= 0 && index < ZEVO_MAX_MANAGERS ? __atomic_load_n(&sManagers[index], __ATOMIC_ACQUIRE)
                                                       : nullptr;
    }
    /// Takes the first free slot for `manager`: its index, or -1 when every slot is taken.
    static int claimSlot(Manager* manager);
    /// Gives the slot back once the runtime in it has let go of its handles.
    static void releaseSlot(int index);

    int mManagerIndex = -1;
    int mMaxChannels = 0;
    unsigned int mSarnelFlags = 0;
    int mListenerCount = 1;
    float mListenerWeights[ZEVO_MAX_LISTENERS];
    System* mSystem = nullptr;
    LiveUpdate* mLiveUpdate = nullptr;
    Profile* mProfile = nullptr;
    LiveUpdateObserverSet* mLiveUpdateObservers = nullptr;
    PlaybackSystem* mPlaybackSystem = nullptr;
    AsyncManager* mAsyncManager = nullptr;
    Monitoring::Module* mMonitoring = nullptr;
    DSP* mMonitoringDSP = nullptr;
    /// Kept between updates so that their arrays keep their storage.
    Monitoring::EventDataBuilder* mEventDataBuilder = nullptr;
    /// The playback system's start counter when the previous update's monitoring step ended.
    int mLastStartCounter = 0;
    Monitoring::BusDataBuilder* mBusDataBuilder = nullptr;
    /// The engine's file-read totals (other, sample, stream) at the previous system record.
    long long mLastFileUsage[3] = {};
    /// Start of the previous update (microsecond clock, wraps) and the share of the time between the two
    /// latest update starts that the update itself took, in percent.
    unsigned int mLastUpdateStart = 0;
    float mUpdateUsage = 0.0f;
    unsigned int mEngineFlags = 0;
    void* mCommandCapture = nullptr;
    ZEVO_3D_ATTRIBUTES_RECORD mListenerAttributes[ZEVO_MAX_LISTENERS];
    ZEVO_SARNEL_ADVANCEDSETTINGS mAdvancedSettings;
    bool mIsTool = false;
    bool mIsInitialized = false;
    /// Set (atomically: an update thread's callback may read it) while the runtime is torn down; a release
    /// asked for from a callback meanwhile is refused.
    bool mReleasing = false;
    bool mModelsReady = false;
    int mLookAhead = 0;
    ManagerModels* mModels = nullptr;
    /// For each id a registered model names in a linked relation, the models that name it.
    LinkReferrers mReferrers;
    /// Set by setEncoderInterface; the interface belongs to the caller.
    RuntimeAPI::EncoderInterface* mEncoder = nullptr;
    BankLoader* mBankLoader = nullptr;
    /// The public bank objects, in the order their loads were requested.
    LinkedListNode mShadowBanks;
    /// The loaded banks that carry a sound table, most recent first.
    LinkedListNode mLoadedBanks;
    /// The registered banks that carry a path table, in load order: what a lookup by path searches.
    DynamicArray<RuntimeBankModel*> mPathBanks;
    /// The public event instances, from their creation to their release.
    IntrusiveList mShadowInstances;
    BufferUsage mBufferUsage = {};
    /// The system callback and the types it takes; nothing installs one yet.
    ZEVO_RESULT (*mCallback)(void* system, unsigned int type, void* data, void* userData) = nullptr;
    unsigned int mCallbackMask = 0;
    void* mUserData = nullptr;

    /// Use create and release.
    Manager();
    ~Manager();

private:
    /// Frees what create made when it cannot complete.
    static void destroyParts(System* system, PlaybackSystem* playback, LiveUpdate* liveUpdate,
                             LiveUpdateObserverSet* observers, Profile* profile, ManagerModels* models);

    static Manager* sManagers[ZEVO_MAX_MANAGERS];
};

} // namespace Zevo
