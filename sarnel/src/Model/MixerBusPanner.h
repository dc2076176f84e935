#pragma once

#include "Model/MixerEffect.h"

// The last stage of a bus, after its effect chain: it pans the signal into the bus's output
// format. The project master bus always outputs Surround; other buses output the override
// when one is set, else Surround for any input wider than stereo and the input itself
// otherwise.
class MixerBusPanner : public MixerEffect
{
    Q_OBJECT
public:
    Q_INVOKABLE MixerBusPanner() = default;

    MixerBus* bus() const;
    bool isOutputFormatOverridden() const { return boolPropertyValue("outputFormatOverridden"); }
    void setOutputFormatOverridden(bool overridden) { setPropertyValue("outputFormatOverridden", overridden); }
    int overridingOutputFormat() const { return intPropertyValue("overridingOutputFormat"); }
    void setOverridingOutputFormat(int format) { setPropertyValue("overridingOutputFormat", format); }

    MixerBus* mixerBus() const override { return bus(); }
    int computeOutputFormat() const override;
    QString uiName() const override { return QStringLiteral("Panner"); }

    void initialized() override;
};
