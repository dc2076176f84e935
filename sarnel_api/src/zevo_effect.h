// Effect models: built-in and plug-in DSP effects with their stored parameter values, sends and side-chains.
#pragma once

#include "zevo_dsp_description.h"
#include "zevo_property.h"
#include "zevo_runtimestring.h"

namespace Zevo {

class System;
class DSP;
class BuiltInEffectModel;
class PluginEffectModel;
class SendEffectModel;
class SideChainEffectModel;

// Tells the four kinds of effect apart without casts: `accept` on a model calls the visit function
// for its own kind. The functions are pure, so after adding a kind here a visitor can't be
// instantiated until it handles that kind too. The result travels back through `accept`, which
// lets a walk end at the first error.
class EffectVisitor
{
public:
    virtual ~EffectVisitor() = default;
    virtual ZEVO_RESULT visitBuiltIn(BuiltInEffectModel* e) = 0;
    virtual ZEVO_RESULT visitPlugin(PluginEffectModel* e) = 0;
    virtual ZEVO_RESULT visitSend(SendEffectModel* e) = 0;
    virtual ZEVO_RESULT visitSideChain(SideChainEffectModel* e) = 0;
};

class EffectModel : public PropertyOwner
{
public:
    ~EffectModel() override;
    bool isGlobal() const override { return mIsGlobal != 0; }
    virtual ZEVO_RESULT accept(EffectVisitor* visitor) = 0;
    const ZEVO_GUID& parentBus() const { return mParentBus; }
    // Hands out the list itself, not a copy, so the reference is good only while this effect
    // lives.
    const DynamicArray<ZEVO_GUID>& sideChainInputs() const { return mSideChainInputs; }

    LinkedListNode mLinks;
    Observable<EffectModelObserver> mEffectObservers;
    uint32_t mInputChannelLayout;
    uint8_t mBypass;
    ZEVO_GUID mParentBus;
    DynamicArray<ZEVO_GUID> mSideChainInputs;
    uint8_t mIsGlobal;

protected:
    // An effect starts without bypass, without a parent bus and not global. The derived class
    // supplies the type tag.
    explicit EffectModel(ModelType type)
        : PropertyOwner(type), mInputChannelLayout(0), mBypass(0), mParentBus(NULL_GUID), mIsGlobal(0)
    {
        // Lets code that walks a list get from the node back to the effect. What is stored is an
        // `EffectModel*`, so a reader must cast to that type first and not straight to a derived
        // class.
        mLinks.setData(this);
    }
};

/// One stored DSP parameter value; bound to the engine's description by the effect's init.
class EffectParameterValue
{
public:
    // Records are held through base pointers in `ParameterizedEffect::mParameters`, and the data
    // record owns an array. Without a virtual destructor, deleting through the base would not
    // release it.
    virtual ~EffectParameterValue() = default;
    uint32_t type() const { return mType; }

    // Null until the effect's parameters are bound, so test it before use. The record points at
    // the description and does not free it.
    const ZEVO_DSP_PARAMETER_DESC* mDescription = nullptr;
    // Set once by the derived constructor. Code that holds a base pointer compares `type()` before
    // it casts to the concrete record.
    uint32_t mType;

protected:
    explicit EffectParameterValue(uint32_t type) : mType(type) { }
};

class EffectParameterFloat : public EffectParameterValue
{
public:
    EffectParameterFloat() : EffectParameterValue(ZEVO_DSP_PARAMETER_TYPE_FLOAT) { }
    /// Stores the value clamped to the bound range ([0, 0] while unbound).
    ZEVO_RESULT setValue(float value);
    float mValue = 0.0f;
};

class EffectParameterInt : public EffectParameterValue
{
public:
    EffectParameterInt() : EffectParameterValue(ZEVO_DSP_PARAMETER_TYPE_INT) { }
    ZEVO_RESULT setValue(int value);
    int32_t mValue = 0;
};

class EffectParameterBool : public EffectParameterValue
{
public:
    EffectParameterBool() : EffectParameterValue(ZEVO_DSP_PARAMETER_TYPE_BOOL) { }
    // Needs no description and has no range to clamp to, so it can't fail. The byte is kept as
    // given: 2 stays 2 and is not turned into 1.
    ZEVO_RESULT setValue(uint8_t value)
    {
        mValue = value;
        return ZEVO_OK;
    }
    uint8_t mValue = 0;
};

class EffectParameterData : public EffectParameterValue
{
public:
    EffectParameterData() : EffectParameterValue(ZEVO_DSP_PARAMETER_TYPE_DATA) { }
    ZEVO_RESULT setValue(const void* data, int length);
    DynamicArray<uint8_t> mValue;
};

// Shared part of the effects that carry DSP parameters. A record's place in `mParameters` is its
// DSP parameter index, and the property index is that place plus 1000.
class ParameterizedEffect : public EffectModel
{
public:
    ~ParameterizedEffect() override;
    /// Index 1000 + i is the value of float DSP parameter i.
    ZEVO_RESULT getDefaultValue(uint32_t index, float* value) override;
    // Uses the same numbering as the getter: property 1003 is float parameter 3.
    ZEVO_RESULT setDefaultValue(uint32_t index, float value) override;

    ZEVO_RESULT createFloatParameter(int index, EffectParameterFloat** out);
    ZEVO_RESULT createIntParameter(int index, EffectParameterInt** out);
    ZEVO_RESULT createBoolParameter(int index, EffectParameterBool** out);
    ZEVO_RESULT createDataParameter(int index, EffectParameterData** out);
    /// Frees the record at `index` and removes property 1000 + index (with its notification).
    ZEVO_RESULT destroyParameter(int index);
    // Does no range check of its own. Compare the index with `parameterCount()` first, and expect
    // that a slot may hold null.
    EffectParameterValue* parameter(int index) { return mParameters[index]; }
    EffectParameterValue* getParameter(int index) { return parameter(index); }
    int parameterCount() const { return mParameters.count(); }

    /// Binds the stored records to the engine's descriptions d[0..count-1], creating missing ones.
    ZEVO_RESULT bindParameters(ZEVO_DSP_PARAMETER_DESC* const* descriptions, int count);
    /// Writes every stored value into a DSP unit; units that refuse a parameter (68) are passed over.
    ZEVO_RESULT applyParameters(DSP* dsp);

    Observable<ParameterizedEffectObserver> mParameterizedEffectObservers;
    // The order matters: a record moved to another slot would answer to another DSP parameter and
    // another property index.
    DynamicArray<EffectParameterValue*> mParameters;
    uint32_t mBoundParameterCount = 0;

protected:
    explicit ParameterizedEffect(ModelType type) : EffectModel(type) { }

private:
    template <typename R> ZEVO_RESULT createParameter(int index, R** out);
    EffectParameterValue* floatParameter(uint32_t index, ZEVO_RESULT* result);
};

class BuiltInEffectModel : public ParameterizedEffect
{
public:
    // Leaves a null GUID and DSP type 0. Both fields have to be filled in before `init`, which
    // picks the description by `mDSPType`.
    BuiltInEffectModel() : BuiltInEffectModel(NULL_GUID, 0) { }
    BuiltInEffectModel(const ZEVO_GUID& id, uint32_t dspType)
        : ParameterizedEffect(ModelType_BuiltInEffect), mID(id), mDSPType(dspType)
    {
    }
    ZEVO_GUID id() const override { return mID; }
    ZEVO_RESULT accept(EffectVisitor* v) override { return v->visitBuiltIn(this); }
    /// Binds the parameters to the engine's description of DSP type mDSPType.
    ZEVO_RESULT init(System* system);

    ZEVO_GUID mID;
    // Also tells readers how to interpret the parameter indexes, since the same index means
    // different things in different DSP types.
    uint32_t mDSPType;
};

// Effect known by a text identifier instead of a type number. The handle stays 0 until a plug-in
// has been found for it.
class PluginEffectModel : public ParameterizedEffect
{
public:
    PluginEffectModel() : PluginEffectModel(NULL_GUID, "") { }
    PluginEffectModel(const ZEVO_GUID& id, const char* pluginIdentifier);
    ~PluginEffectModel() override;
    ZEVO_GUID id() const override { return mID; }
    // Handle 0 stands for "no plug-in", so a new model is a stub.
    bool isStub() const override { return mPluginHandle == 0; }
    ZEVO_RESULT accept(EffectVisitor* v) override { return v->visitPlugin(this); }
    /// Finds the plug-in by identifier and binds the parameters to its description (54 when missing).
    ZEVO_RESULT init(System* system);
    const char* pluginIdentifier() const { return mPluginIdentifier.c_str(); }
    const char* name() const { return mName.c_str(); }

    Observable<PluginEffectModelObserver> mPluginEffectObservers;
    ZEVO_GUID mID;
    RuntimeString mPluginIdentifier;
    RuntimeString mName;
    uint32_t mPluginHandle = 0;
};

// Names its target bus by GUID. A new send has level 0, solo off and a null return bus.
class SendEffectModel : public EffectModel
{
public:
    SendEffectModel() : SendEffectModel(NULL_GUID) { }
    explicit SendEffectModel(const ZEVO_GUID& id)
        : EffectModel(ModelType_SendEffect), mLevel(0.0f), mSolo(0), mID(id), mReturnBus(NULL_GUID)
    {
    }
    // Observers are detached first, while the effect's own fields still exist.
    ~SendEffectModel() override { mSendEffectObservers.detachAll(); }
    ZEVO_GUID id() const override { return mID; }
    ZEVO_RESULT accept(EffectVisitor* v) override { return v->visitSend(this); }
    ZEVO_RESULT getDefaultValue(uint32_t index, float* value) override;
    ZEVO_RESULT setDefaultValue(uint32_t index, float value) override;
    const ZEVO_GUID& returnID() const { return mReturnBus; }

    Observable<SendEffectModelObserver> mSendEffectObservers;
    float mLevel;
    uint8_t mSolo;
    ZEVO_GUID mID;
    ZEVO_GUID mReturnBus;
};

// Feeds other effects and modulators, which it names by GUID. Holding GUIDs means that a destroyed
// target leaves no dangling pointer here.
class SideChainEffectModel : public EffectModel
{
public:
    SideChainEffectModel() : SideChainEffectModel(NULL_GUID) { }
    // Active from the start, unlike the other flags, which begin at 0.
    explicit SideChainEffectModel(const ZEVO_GUID& id)
        : EffectModel(ModelType_SideChainEffect), mID(id), mSolo(0), mActive(1)
    {
    }
    ~SideChainEffectModel() override;
    ZEVO_GUID id() const override { return mID; }
    ZEVO_RESULT accept(EffectVisitor* v) override { return v->visitSideChain(this); }
    // A side-chain has no numeric properties, so both accessors refuse whatever the index and
    // leave `*value` untouched.
    ZEVO_RESULT getDefaultValue(uint32_t, float*) override { return ZEVO_ERR_INTERNAL; }
    ZEVO_RESULT setDefaultValue(uint32_t, float) override { return ZEVO_ERR_INTERNAL; }

    Observable<SideChainEffectModelObserver> mSideChainEffectObservers;
    DynamicArray<ZEVO_GUID> mTargetEffects;
    DynamicArray<ZEVO_GUID> mTargetModulators;
    ZEVO_GUID mID;
    uint8_t mSolo;
    uint8_t mActive;
};

/// The handle of the first loaded DSP plug-in whose name equals `name` in its first 32 characters; 54 when none.
ZEVO_RESULT getDSPPluginHandle(System* system, const char* name, unsigned int* handle_out);

} // namespace Zevo
