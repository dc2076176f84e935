// The VCA model: a mixer strip that controls the volume of other strips.
#pragma once

#include "zevo_busmodel.h"

namespace Zevo {

class VCAModel : public MixerStrip
{
public:
    VCAModel() : VCAModel(NULL_GUID) { }
    explicit VCAModel(const ZEVO_GUID& id)
        : MixerStrip(ModelType_VCA), mGlobalShadowInstance(nullptr), mGameVolume(1.0f), mID(id)
    {
    }
    ~VCAModel() override;
    bool isGlobal() const override { return true; }
    ZEVO_GUID id() const override { return mID; }
    ZEVO_RESULT accept(MixerStripVisitor* visitor) override { return visitor->visitVCA(this); }
    const DynamicArray<ZEVO_GUID>& strips() const { return mStrips; }

    void* mGlobalShadowInstance;
    float mGameVolume;
    ZEVO_GUID mID;
    DynamicArray<ZEVO_GUID> mStrips;
};

} // namespace Zevo
