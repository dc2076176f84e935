// Instrument models: the common instrument part and the programmer, effect, playlist (multi, spawning),
// nested-event and waveform instruments.
#pragma once

#include "zevo_busmodel.h"
#include "zevo_runtimestring.h"
#include "zevo_timelinemodel.h"

namespace Zevo {

// Declared ahead because the visitor names these classes before they are defined.
class MultiInstrumentModel;
class SpawningInstrumentModel;
class ProgrammerInstrumentModel;
class EffectInstrumentModel;
class EventInstrumentModel;
class WaveformInstrumentModel;

/// Called by an instrument's accept with the operation of its class.
class InstrumentVisitor
{
public:
    virtual ~InstrumentVisitor() = default;
    virtual ZEVO_RESULT visitMultiInstrument(MultiInstrumentModel* i) = 0;
    virtual ZEVO_RESULT visitSpawningInstrument(SpawningInstrumentModel* i) = 0;
    virtual ZEVO_RESULT visitProgrammerInstrument(ProgrammerInstrumentModel* i) = 0;
    virtual ZEVO_RESULT visitEffectInstrument(EffectInstrumentModel* i) = 0;
    virtual ZEVO_RESULT visitEventInstrument(EventInstrumentModel* i) = 0;
    virtual ZEVO_RESULT visitWaveformInstrument(WaveformInstrumentModel* i) = 0;
};

// Common part of the instruments, reached both as an owner of indexed properties and as a routable
// object. Concrete classes supply the id and the visitor call; the fields are public and start at
// the defaults given here.
class InstrumentModel : public PropertyOwner, public Routable
{
public:
    ~InstrumentModel() override;
    /// Indices 0, 1, 7, 8, 9, 11 read the fields; 4 answers 1, 5 and 6 answer 0; others 31.
    ZEVO_RESULT getDefaultValue(uint32_t index, float* value) override;
    /// Indices 0, 1, 7, 8, 9, 11 write; others (4, 5 and 6 included) 31.
    ZEVO_RESULT setDefaultValue(uint32_t index, float value) override;
    using Routable::accept;
    // Double dispatch: each concrete class calls the visit operation for its own type and hands
    // that operation's result back unchanged. Declaring it would hide the inherited overloads
    // without the using line above.
    virtual ZEVO_RESULT accept(InstrumentVisitor* visitor) = 0;
    // Goes through the virtual id(), so routing and model lookups see the same id, which each
    // concrete class stores itself.
    ZEVO_GUID routableId() const override { return id(); }
    const ZEVO_GUID& parentInstrument() const { return mParentInstrument; }
    const ZEVO_GUID& timeline() const { return mTimeline; }
    const DynamicArray<ZEVO_GUID>& parameterLayouts() const { return mParameterLayouts; }

    // Detached by the destructor here, while each derived class detaches the observers it adds;
    // derived destructors run first.
    Observable<InstrumentModelObserver> mInstrumentObservers;
    ZEVO_GUID mParentInstrument = NULL_GUID;
    ZEVO_GUID mTimeline = NULL_GUID;
    ZEVO_GUID mAutopitchParameter = NULL_GUID;
    DynamicArray<ZEVO_GUID> mParameterLayouts;
    float mTriggerDelayMinimum = 0.0f;
    float mTriggerDelayMaximum = 0.0f;
    Quantization mQuantization = { 0, 0 };
    // Property index 0, the first of six fields that getDefaultValue and setDefaultValue reach by
    // number.
    float mVolume = 0.0f;
    float m3DDistanceOffset = 0.0f;
    // Property index 8; it starts at 100, unlike the other indexed fields, which start at 0.
    float mTriggerChance = 100.0f;
    float mProperty9 = 0.0f;
    float mInitialSeekPercent = 0.0f;
    // Property index 1, though it is declared apart from the other indexed fields.
    float mPitch = 0.0f;
    float mAutopitchReference = 1.0f;
    float mAutopitchAtMinimum = 0.0f;
    int32_t mLoopCount = 0;
    int32_t mMaximumPolyphony = POLYPHONY_UNLIMITED;
    uint8_t mCutoff = 0;
    uint32_t mPolyphonyLimitBehavior = 0;
    uint32_t mLeftTrimOffset = 0;
    int32_t mUnsetSetting = -1;

protected:
    // Protected, so only a concrete class can name the model type, which is passed up to the
    // property owner.
    explicit InstrumentModel(ModelType type) : PropertyOwner(type) { }
};

class ProgrammerInstrumentModel : public InstrumentModel
{
public:
    // Delegates with the null id, so a model can be created before its id is known and have mID
    // filled in afterwards.
    ProgrammerInstrumentModel() : ProgrammerInstrumentModel(NULL_GUID) { }
    explicit ProgrammerInstrumentModel(const ZEVO_GUID& id) : InstrumentModel(ModelType_ProgrammerInstrument), mID(id) { }
    ~ProgrammerInstrumentModel() override { mProgrammerInstrumentObservers.detachAll(); }
    ZEVO_GUID id() const override { return mID; }
    ZEVO_RESULT accept(InstrumentVisitor* v) override { return v->visitProgrammerInstrument(this); }

    Observable<ProgrammerInstrumentModelObserver> mProgrammerInstrumentObservers;
    ZEVO_GUID mID;
    RuntimeString mInstrumentName;
};

class EffectInstrumentModel : public InstrumentModel
{
public:
    EffectInstrumentModel() : EffectInstrumentModel(NULL_GUID, NULL_GUID) { }
    EffectInstrumentModel(const ZEVO_GUID& id, const ZEVO_GUID& effect)
        : InstrumentModel(ModelType_EffectInstrument), mID(id), mEffect(effect)
    {
    }
    ZEVO_GUID id() const override { return mID; }
    ZEVO_RESULT accept(InstrumentVisitor* v) override { return v->visitEffectInstrument(this); }

    ZEVO_GUID mID;
    ZEVO_GUID mEffect;
};

enum PlaylistPlayMode : uint32_t {
    PlaylistPlayMode_Sequential = 0,
    PlaylistPlayMode_Random = 1,
    PlaylistPlayMode_SmartRandom = 2,
    // The value a playlist holds until a play mode is assigned.
    PlaylistPlayMode_Undefined = 3
};
enum PlaylistSelectionMode : uint32_t {
    PlaylistSelectionMode_SelectOnce = 0,
    PlaylistSelectionMode_SelectNormal = 1,
    PlaylistSelectionMode_Undefined = 2
};

struct PlaylistEntry
{
    ZEVO_GUID instrument;
    float weight;
};

/// Called by the playlist playback with the chosen entry's index and a writable copy of its instrument id.
typedef ZEVO_RESULT (*PlaylistSelectionCallback)(int index, ZEVO_GUID* instrument);

// Entries and selection settings shared by the multi and spawning instruments. It implements
// neither the id nor the visitor call, so only those two can be created.
class PlaylistInstrumentModel : public InstrumentModel
{
public:
    ~PlaylistInstrumentModel() override;
    const DynamicArray<PlaylistEntry>& entries() const { return mEntries; }

    Observable<PlaylistInstrumentModelObserver> mPlaylistObservers;
    DynamicArray<PlaylistEntry> mEntries;
    uint32_t mPlayMode = PlaylistPlayMode_Undefined;
    uint32_t mSelectionMode = PlaylistSelectionMode_Undefined;
    // Null unless a callback is installed.
    PlaylistSelectionCallback mSelectionCallback = nullptr;

protected:
    explicit PlaylistInstrumentModel(ModelType type) : InstrumentModel(type) { }
};

class MultiInstrumentModel : public PlaylistInstrumentModel
{
public:
    MultiInstrumentModel() : MultiInstrumentModel(NULL_GUID) { }
    explicit MultiInstrumentModel(const ZEVO_GUID& id) : PlaylistInstrumentModel(ModelType_MultiInstrument), mID(id) { }
    ZEVO_GUID id() const override { return mID; }
    ZEVO_RESULT accept(InstrumentVisitor* v) override { return v->visitMultiInstrument(this); }
    ZEVO_GUID mID;
};

// A playlist instrument with its own spawn limit, count and time range, kept apart from the
// polyphony settings inherited from the base.
class SpawningInstrumentModel : public PlaylistInstrumentModel
{
public:
    SpawningInstrumentModel() : SpawningInstrumentModel(NULL_GUID) { }
    explicit SpawningInstrumentModel(const ZEVO_GUID& id)
        : PlaylistInstrumentModel(ModelType_SpawningInstrument), mID(id)
    {
    }
    ~SpawningInstrumentModel() override { mSpawningObservers.detachAll(); }
    ZEVO_GUID id() const override { return mID; }
    ZEVO_RESULT accept(InstrumentVisitor* v) override { return v->visitSpawningInstrument(this); }

    Observable<SpawningInstrumentModelObserver> mSpawningObservers;
    int32_t mMaximumSpawnPolyphony = POLYPHONY_UNLIMITED;
    uint32_t mSpawnPolyphonyLimitBehavior = 0;
    int32_t mSpawnCount = 0;
    // Minimum and maximum start equal, so the range has no width until one of them is changed.
    float mSpawnTimeMinimum = 0.005f;
    float mSpawnTimeMaximum = 0.005f;
    ZEVO_GUID mID;
};

/// A nested event's parameter preset of an event instrument; its property index is generic.
struct ParameterStub
{
    // The node points back to its stub, which is how a list walk gets from node to stub. The stub
    // must therefore stay at its address while it is listed.
    ParameterStub() { mNode.setData(this); }
    // Leaves the list by itself; the event instrument's teardown loop depends on this to reach the
    // next stub.
    ~ParameterStub() { mNode.removeNode(); }
    LinkedListNode mNode;
    ZEVO_GUID mParameter = NULL_GUID;
    /// The largest float means "not set".
    float mInitialValue = 3.4028235e38f;
    // Starts invalid, so no real property index reaches the stub until one is assigned; findStub
    // can still find it by parameter id.
    uint32_t mPropertyIndex = PropertyIndex::INVALID_INDEX;
};

class EventInstrumentModel : public InstrumentModel
{
public:
    EventInstrumentModel() : EventInstrumentModel(NULL_GUID) { }
    explicit EventInstrumentModel(const ZEVO_GUID& id)
        : InstrumentModel(ModelType_EventInstrument), mID(id), mEvent(NULL_GUID), mSnapshotIntensity(100.0f)
    {
    }
    // Destroys and frees every stub still listed, so a stub put in the list must come from the
    // runtime's allocator, not from new or the stack.
    ~EventInstrumentModel() override;
    ZEVO_GUID id() const override { return mID; }
    ZEVO_RESULT accept(InstrumentVisitor* v) override { return v->visitEventInstrument(this); }
    /// A stub's generic index reads its initial value; 3 the snapshot intensity; else the instrument rules.
    ZEVO_RESULT getDefaultValue(uint32_t index, float* value) override;
    // Follows the same order as the getter: with no stub on those indices, 0 writes the volume, 3
    // the snapshot intensity, and 4 is refused with 31.
    ZEVO_RESULT setDefaultValue(uint32_t index, float value) override;
    // Null when no stub presets the parameter. The list keeps ownership of the stub returned,
    // which the caller may modify even through a const model.
    ParameterStub* findStub(const ZEVO_GUID& parameter) const;
    // Walks the list from the front, so the first stub with the index wins and the cost grows with
    // the number of stubs.
    ParameterStub* findStubByIndex(uint32_t index) const;

    Observable<EventInstrumentModelObserver> mEventInstrumentObservers;
    ZEVO_GUID mID;
    ZEVO_GUID mEvent;
    // Head of the circular stub list, not a stub itself: walks start at the node after it and stop
    // on reaching it again.
    LinkedListNode mParameterStubs;
    // Property index 3, which the base class alone refuses.
    float mSnapshotIntensity;
};

class WaveformInstrumentModel : public InstrumentModel
{
public:
    WaveformInstrumentModel() : WaveformInstrumentModel(NULL_GUID) { }
    explicit WaveformInstrumentModel(const ZEVO_GUID& id)
        : InstrumentModel(ModelType_WaveformInstrument), mID(id), mMode(3), mResource(NULL_GUID)
    {
    }
    ~WaveformInstrumentModel() override { mWaveformInstrumentObservers.detachAll(); }
    ZEVO_GUID id() const override { return mID; }
    ZEVO_RESULT accept(InstrumentVisitor* v) override { return v->visitWaveformInstrument(this); }

    Observable<WaveformInstrumentModelObserver> mWaveformInstrumentObservers;
    ZEVO_GUID mID;
    // Set to 3 by the constructor until another mode is assigned.
    uint32_t mMode;
    // The null id until a resource is assigned; the constructor takes only the instrument's own
    // id.
    ZEVO_GUID mResource;
};

} // namespace Zevo
