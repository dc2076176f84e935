// Mixer strips, the routable part, and the four bus models.
#pragma once

#include "zevo_property.h"

namespace Zevo {

class ObjectLookup;
// Declared ahead because the visitor interfaces take pointers to classes defined only after them.
class BusModel;
class VCAModel;
class InputBusModel;
class GroupBusModel;
class ReturnBusModel;
class MasterBusModel;

// Tells buses from VCAs. Every bus kind here arrives at visitBus, because BusModel overrides this
// accept and its subclasses leave it alone; a visitor that needs the exact kind goes on with a
// BusVisitor.
class MixerStripVisitor
{
public:
    virtual ~MixerStripVisitor() = default;
    virtual ZEVO_RESULT visitBus(BusModel* bus) = 0;
    virtual ZEVO_RESULT visitVCA(VCAModel* vca) = 0;
};

// Gives the concrete class of a bus without casts: the four bus models each override
// accept(BusVisitor*) to call their own method. A method added here must be added to every
// implementer too, since all are pure virtual.
class BusVisitor
{
public:
    virtual ~BusVisitor() = default;
    virtual ZEVO_RESULT visitInputBus(InputBusModel* bus) = 0;
    virtual ZEVO_RESULT visitGroupBus(GroupBusModel* bus) = 0;
    virtual ZEVO_RESULT visitReturnBus(ReturnBusModel* bus) = 0;
    virtual ZEVO_RESULT visitMasterBus(MasterBusModel* bus) = 0;
};

/// Buses and VCAs: volume (property 0) and pitch (property 1) and the VCAs that control the strip.
class MixerStrip : public PropertyOwner
{
public:
    ~MixerStrip() override;
    ZEVO_RESULT getDefaultValue(uint32_t index, float* value) override;
    ZEVO_RESULT setDefaultValue(uint32_t index, float value) override;
    virtual ZEVO_RESULT accept(MixerStripVisitor* visitor) = 0;
    const DynamicArray<ZEVO_GUID>& vcaList() const { return mVCAList; }

    Observable<MixerStripObserver> mMixerStripObservers;
    float mVolume;
    float mPitch;
    DynamicArray<ZEVO_GUID> mVCAList;

protected:
    // Both properties start at 0 and stay there until a value is set.
    explicit MixerStrip(ModelType type) : PropertyOwner(type), mVolume(0.0f), mPitch(0.0f) { }
};

/// The output side of buses and instruments.
class Routable
{
public:
    virtual ~Routable();
    // Returns success without calling the visitor, so a routable that does not override this is
    // passed over silently.
    virtual ZEVO_RESULT accept(BusVisitor* visitor) { return ZEVO_OK; }
    virtual ZEVO_GUID routableId() const = 0;
    const ZEVO_GUID& output() const { return mOutput; }

    Observable<RoutableObserver> mRoutableObservers;
    uint32_t mOutputSpeakerMode = 0;
    uint32_t mOutputChannelMask = 0xFFFFFFFFu;
    ZEVO_GUID mOutput = NULL_GUID;
};

// Joins the strip with its properties and the routable with its output. Routable is the second
// base, so its address differs from the object's: convert between them with typed C++ casts, not
// through a void pointer.
class BusModel : public MixerStrip, public Routable
{
public:
    ~BusModel() override;
    bool isGlobal() const override { return mIsGlobal != 0; }
    using Routable::accept;
    // The using-declaration is needed because declaring one accept here would otherwise hide the
    // overload inherited from Routable.
    ZEVO_RESULT accept(MixerStripVisitor* visitor) override { return visitor->visitBus(this); }
    ZEVO_GUID routableId() const override { return id(); }
    // Unlike output(), this can be overridden: the master bus returns the null id whatever its
    // `mOutput` holds, so a walk up the routing ends there.
    virtual ZEVO_GUID outputBus() const { return mOutput; }

    /// Records the chain position of the 3D object panner (engine DSP type 35), -1 when none.
    ZEVO_RESULT updateEffectPosition(ObjectLookup* lookup);
    ZEVO_RESULT preFaderEffect(int index, ZEVO_GUID* id) const;
    ZEVO_RESULT postFaderEffect(int index, ZEVO_GUID* id) const;

    Observable<BusModelObserver> mBusObservers;
    // Null when there is none. The destructor releases it, so code that releases it earlier must
    // also clear it.
    void* mGlobalShadowInstance;
    float mGameVolume;
    uint8_t mGamePaused;
    uint8_t mGameMute;
    DynamicArray<ZEVO_GUID> mPreFaderEffects;
    DynamicArray<ZEVO_GUID> mPostFaderEffects;
    uint32_t mInputChannelLayout;
    uint8_t mMute;
    uint8_t mIsGlobal;
    // Counts through the pre-fader list and on into the post-fader list; stale after a change to
    // either until updateEffectPosition runs.
    int32_t mObjectPannerPosition;
    int32_t mMaximumPolyphony;
    uint32_t mPolyphonyLimitBehavior;

protected:
    BusModel(ModelType type, bool isGlobal);
};

// Constructed as global in every case; unlike the other bus kinds, no constructor takes the flag.
class InputBusModel : public BusModel
{
public:
    InputBusModel() : InputBusModel(NULL_GUID) { }
    explicit InputBusModel(const ZEVO_GUID& id) : BusModel(ModelType_InputBus, true), mID(id), mOwnerEvent(NULL_GUID) { }
    ZEVO_GUID id() const override { return mID; }
    using BusModel::accept;
    ZEVO_RESULT accept(BusVisitor* v) override { return v->visitInputBus(this); }

    ZEVO_GUID mID;
    ZEVO_GUID mOwnerEvent;
};

// Common part of group and master buses. The inputs are ids, not pointers, so destroying this bus
// does not destroy what feeds it.
class BusWithInputs : public BusModel
{
public:
    ~BusWithInputs() override { mInputs.clear(); }
    const DynamicArray<ZEVO_GUID>& inputs() const { return mInputs; }
    DynamicArray<ZEVO_GUID> mInputs;

protected:
    BusWithInputs(ModelType type, bool isGlobal) : BusModel(type, isGlobal) { }
};

class BusWithSends : public BusModel
{
public:
    ~BusWithSends() override { mSends.clear(); }
    const DynamicArray<ZEVO_GUID>& sends() const { return mSends; }
    DynamicArray<ZEVO_GUID> mSends;

protected:
    BusWithSends(ModelType type, bool isGlobal) : BusModel(type, isGlobal) { }
};

class GroupBusModel : public BusWithInputs
{
public:
    // A default-built bus has the null id and is not global; both fields are public and can be
    // filled in afterwards.
    GroupBusModel() : GroupBusModel(NULL_GUID, false) { }
    GroupBusModel(const ZEVO_GUID& id, bool isGlobal) : BusWithInputs(ModelType_GroupBus, isGlobal), mID(id) { }
    ZEVO_GUID id() const override { return mID; }
    using BusModel::accept;
    ZEVO_RESULT accept(BusVisitor* v) override { return v->visitGroupBus(this); }
    ZEVO_GUID mID;
};

class MasterBusModel : public BusWithInputs
{
public:
    MasterBusModel() : MasterBusModel(NULL_GUID, false) { }
    MasterBusModel(const ZEVO_GUID& id, bool isGlobal)
        : BusWithInputs(ModelType_MasterBus, isGlobal), mID(id), mOwnerEvent(NULL_GUID)
    {
    }
    ZEVO_GUID id() const override { return mID; }
    ZEVO_GUID outputBus() const override { return NULL_GUID; }
    using BusModel::accept;
    ZEVO_RESULT accept(BusVisitor* v) override { return v->visitMasterBus(this); }
    ZEVO_GUID mID;
    ZEVO_GUID mOwnerEvent;
};

class ReturnBusModel : public BusWithSends
{
public:
    ReturnBusModel() : ReturnBusModel(NULL_GUID, false) { }
    ReturnBusModel(const ZEVO_GUID& id, bool isGlobal) : BusWithSends(ModelType_ReturnBus, isGlobal), mID(id) { }
    ZEVO_GUID id() const override { return mID; }
    using BusModel::accept;
    ZEVO_RESULT accept(BusVisitor* v) override { return v->visitReturnBus(this); }
    ZEVO_GUID mID;
};

/// Releases the public interface's shadow object of a global bus or VCA (zevo_shadow_mixer.cpp).
ZEVO_RESULT releaseGlobalShadowInstance(void* shadow);

} // namespace Zevo
