#pragma once

#include "Model/MixerEffect.h"

#include <QMap>

namespace Zevo {
struct ZEVO_DSP_LOUDNESS_INFO;
}

// The loudness meter effect: the levels of each metering pass pass through to its panels.
// Only the levels are here so far; its display settings and meter-state commands are not.
class LoudnessMeter : public MixerEffect
{
    Q_OBJECT
public:
    Q_INVOKABLE LoudnessMeter() = default;

    // Announces one loudness record unchanged, its histogram keyed by the middle of each
    // 1 LU bin (-59.5 to 5.5).
    void updateLevels(const Zevo::ZEVO_DSP_LOUDNESS_INFO& record);

    void initialized() override;

signals:
    void levelsChanged(float momentary, float shortTerm, float integrated, float range10thPercentile,
        float range95thPercentile, const QMap<float, float>& histogram, float maxPeak, float maxMomentary);
};
