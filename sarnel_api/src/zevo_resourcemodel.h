// Waveform resources: the sample data an instrument plays, either a loose audio file or a sub-sound of a
// loaded bank (which several banks may bring).
#pragma once

#include "zevo_array.h"
#include "zevo_model_base.h"
#include "zevo_runtimestring.h"

namespace Zevo {

namespace RuntimeAPI {
class WaveformCallbackInterface;
}
class WaveformResourceInstance;
class RuntimeBankModel;
class LooseWaveformResourceModel;
class BankWaveformResourceModel;

enum WaveformLoadingMode : uint32_t { WaveformLoadingMode_Stream = 2, WaveformLoadingMode_Undefined = 3 };

class WaveformResourceVisitor
{
public:
    virtual ~WaveformResourceVisitor() = default;
    virtual ZEVO_RESULT visitLooseWaveformResource(LooseWaveformResourceModel* r) = 0;
    virtual ZEVO_RESULT visitBankWaveformResource(BankWaveformResourceModel* r) = 0;
};

/// Where a bank keeps one waveform: the bank, its sound bank and the sub-sound.
struct WaveformSource
{
    RuntimeBankModel* mBank;
    uint32_t mSoundBankIndex;
    uint32_t mSubsoundIndex;
};

class WaveformResourceModel : public ModelBase
{
public:
    ~WaveformResourceModel() override;
    /// The bank source in use, or null.
    virtual const WaveformSource* source() const = 0;
    virtual ZEVO_RESULT getPath(RuntimeString* path) const = 0;
    virtual ZEVO_RESULT accept(WaveformResourceVisitor* visitor) = 0;
    ZEVO_GUID id() const { return mID; }
    WaveformResourceInstance* instance() const { return mInstance; }
    uint32_t loadingMode() const { return mLoadingMode; }

    WaveformResourceInstance* mInstance;
    uint32_t mLoadingMode;
    ZEVO_GUID mID;

protected:
    WaveformResourceModel(ModelType type, const ZEVO_GUID& id)
        : ModelBase(type), mInstance(nullptr), mLoadingMode(WaveformLoadingMode_Undefined), mID(id)
    {
    }
};

class LooseWaveformResourceModel : public WaveformResourceModel
{
public:
    LooseWaveformResourceModel() : LooseWaveformResourceModel(NULL_GUID) { }
    explicit LooseWaveformResourceModel(const ZEVO_GUID& id)
        : WaveformResourceModel(ModelType_LooseWaveformResource, id), mCallbackInterface(nullptr)
    {
    }
    const WaveformSource* source() const override { return nullptr; }
    ZEVO_RESULT getPath(RuntimeString* path) const override;
    ZEVO_RESULT accept(WaveformResourceVisitor* v) override { return v->visitLooseWaveformResource(this); }
    /// Takes the stored path from the tool's callback; nothing without one.
    ZEVO_RESULT refreshPath();
    /// Whether bank writing embeds the sample data: the callback's answer, false without one.
    bool embedInBank() const;

    RuntimeString mPath;
    RuntimeAPI::WaveformCallbackInterface* mCallbackInterface;
};

class BankWaveformResourceModel : public WaveformResourceModel
{
public:
    BankWaveformResourceModel() : WaveformResourceModel(ModelType_BankWaveformResource, NULL_GUID), mSource { nullptr, 0, 0 } { }
    ~BankWaveformResourceModel() override { mSourceList.clear(); }
    const WaveformSource* source() const override;
    ZEVO_RESULT getPath(RuntimeString*) const override { return ZEVO_ERR_UNSUPPORTED; }
    ZEVO_RESULT accept(WaveformResourceVisitor* v) override { return v->visitBankWaveformResource(this); }
    /// Adds the source of another copy of this waveform that a further bank brought.
    ZEVO_RESULT addSource(const BankWaveformResourceModel* model);
    /// Forgets a bank that unloads; tells the instance when that bank was the source in use.
    ZEVO_RESULT removeBank(RuntimeBankModel* bank);

    WaveformSource mSource;
    DynamicArray<WaveformSource> mSourceList;
};

} // namespace Zevo
