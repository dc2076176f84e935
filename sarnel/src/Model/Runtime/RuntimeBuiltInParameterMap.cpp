#include "RuntimeBuiltInParameterMap.h"

#include "zevo_dsp_distortion.h"
#include "zevo_dsp_highpass_simple.h"
#include "zevo_dsp_itecho.h"
#include "zevo_dsp_lowpass_simple.h"
#include "zevo_dsp_pitchshift.h"
#include "zevo_dsp_tremolo.h"

#include <QHash>

#include <vector>

namespace {

// The engine DSP type of each built-in effect kind, in kind order.
constexpr int DspTypes[] = { 33, 14, 18, 6, 8, 5, 11, 3, 36, 12, 19, 27, 35, 28, 30, 32, 34, 9, 26, 20,
    13, 22, 17 };
constexpr int TableKindCount = static_cast<int>(sizeof(DspTypes) / sizeof(DspTypes[0]));

enum Kind
{
    ChannelMix = 0,
    MultibandEq = 8
};

struct Parameter
{
    const char* name;
    int index;
};

using ParameterTable = QHash<QString, int>;

ParameterTable tableOf(std::initializer_list<Parameter> parameters)
{
    ParameterTable table;
    for (const Parameter& p : parameters)
        table.insert(QString::fromLatin1(p.name), p.index);
    return table;
}

// The DSP parameter index of each property name, per kind.
std::vector<ParameterTable> buildTables()
{
    std::vector<ParameterTable> tables(TableKindCount);
    ParameterTable& channelMix = tables[ChannelMix];
    channelMix.insert(QStringLiteral("outputGrouping"), 0);
    // "gainNN" drives parameter NN + 1.
    for (int channel = 0; channel < 32; ++channel)
        channelMix.insert(QStringLiteral("gain%1").arg(channel, 2, 10, QLatin1Char('0')), channel + 1);
    tables[1] = tableOf({ { "mix", 0 }, { "rate", 1 }, { "depth", 2 } });
    tables[2] = tableOf({ { "threshold", 0 }, { "ratio", 1 }, { "attackTime", 2 }, { "releaseTime", 3 }, { "gain", 4 },
        { "sidechainEnabled", 5 }, { "linkChannels", 6 } });
    tables[3] = tableOf({ { "delay", 0 }, { "feedback", 1 }, { "dryLevel", 2 }, { "level", 3 } });
    tables[4] = tableOf({ { "mix", 0 }, { "delay", 1 }, { "rate", 2 } });
    tables[5] = tableOf({ { "cutoff", 0 }, { "resonance", 1 } });
    tables[6] = tableOf({ { "release", 0 }, { "ceiling", 1 }, { "boost", 2 }, { "linkChannels", 3 } });
    tables[7] = tables[5];
    ParameterTable& multiband = tables[MultibandEq];
    for (int band = 0; band < 5; ++band) {
        const QChar letter(QLatin1Char(char('A' + band)));
        multiband.insert(QStringLiteral("filterType") + letter, 4 * band);
        multiband.insert(QStringLiteral("frequency") + letter, 4 * band + 1);
        multiband.insert(QStringLiteral("quality") + letter, 4 * band + 2);
        multiband.insert(QStringLiteral("gain") + letter, 4 * band + 3);
    }
    tables[9] = tableOf({ { "centreFrequency", 0 }, { "bandwidth", 1 }, { "gain", 2 } });
    tables[10] = tableOf({ { "decayTime", 0 }, { "earlyDelay", 1 }, { "lateDelay", 2 }, { "HFReference", 3 },
        { "HFDecayRatio", 4 }, { "diffusion", 5 }, { "density", 6 }, { "lowShelfFrequency", 7 },
        { "lowShelfGain", 8 }, { "highCut", 9 }, { "earlyLateMix", 10 }, { "wetLevel", 11 }, { "dryLevel", 12 } });
    tables[11] = tableOf({ { "mode", 0 }, { "userPanDirection", 2 }, { "userPanExtent", 3 }, { "userLFELevel", 5 },
        { "stereoToSurroundUserPanMode", 6 }, { "userStereoSeparation", 7 }, { "userStereoAxis", 8 },
        { "distanceRolloffType", 11 }, { "minimumDistance", 12 }, { "maximumDistance", 13 }, { "extentMode", 14 },
        { "soundSize", 15 }, { "minimumExtent", 16 }, { "panBlend", 17 }, { "LFEUpmixEnabled", 18 },
        { "outputChannelLayout", 20 } });
    tables[12] = tableOf({ { "distanceRolloffType", 1 }, { "minimumDistance", 2 }, { "maximumDistance", 3 },
        { "extentMode", 4 }, { "soundSize", 5 }, { "minimumExtent", 6 } });
    tables[13] = tableOf({ { "lowGain", 0 }, { "midGain", 1 }, { "highGain", 2 }, { "lowCrossover", 3 },
        { "highCrossover", 4 }, { "crossoverSlope", 5 } });
    tables[14] = tableOf({ { "meterState", 0 } });
    tables[15] = tableOf({ { "impulseResponse", 0 }, { "wetLevel", 1 }, { "dryLevel", 2 }, { "linkChannels", 3 } });
    tables[16] = tableOf({ { "transmitMode", 0 }, { "level", 1 }, { "channel", 2 }, { "speakerMode", 3 } });
    tables[17] = tableOf({ { "level", 0 } });
    tables[18] = tableOf({ { "cutoff", 0 } });
    tables[19] = tables[18];
    tables[20] = tableOf({ { "pitch", 0 }, { "fftSize", 1 }, { "overlap", 2 }, { "maxChannels", 3 } });
    tables[21] = tableOf({ { "frequency", 0 }, { "depth", 1 }, { "shape", 2 }, { "skew", 3 }, { "duty", 4 },
        { "square", 5 }, { "phase", 6 }, { "spread", 7 } });
    tables[22] = tableOf({ { "wetDryMix", 0 }, { "feedback", 1 }, { "leftDelay", 2 }, { "rightDelay", 3 },
        { "panDelay", 4 } });
    return tables;
}

const std::vector<ParameterTable>& parameterTables()
{
    static const std::vector<ParameterTable> tables = buildTables();
    return tables;
}

const ParameterTable& pannerTable()
{
    static const ParameterTable table = tableOf({ { "mode", 0 }, { "stereoPan", 1 }, { "surroundPanDirection", 2 },
        { "surroundPanExtent", 3 }, { "surroundLFELevel", 5 }, { "stereoToSurroundPanMode", 6 },
        { "surroundStereoSeparation", 7 }, { "surroundStereoAxis", 8 }, { "enabledSurroundSpeakers", 9 },
        { "LFEUpmixEnabled", 18 }, { "outputChannelLayout", 20 } });
    return table;
}

const QHash<int, const ZEVO_DSP_DESCRIPTION*>& descriptionTable()
{
    static const QHash<int, const ZEVO_DSP_DESCRIPTION*> table = [] {
        using Getter = const Zevo::DSPClassDescription* (*)();
        const std::pair<int, Getter> getters[] = { { DistortionKind, Zevo::DSPDistortion::getDescription },
            { HighpassSimpleKind, Zevo::DSPHighPassSimple::getDescription },
            { LowpassSimpleKind, Zevo::DSPLowPassSimple::getDescription },
            { PitchShifterKind, Zevo::DSPPitchShift::getDescription },
            { TremoloKind, Zevo::DSPTremolo::getDescription }, { ITEchoKind, Zevo::DSPITEcho::getDescription } };
        QHash<int, const ZEVO_DSP_DESCRIPTION*> descriptions;
        for (const auto& entry : getters) {
            const Zevo::DSPClassDescription* description = entry.second();
            if (description && description->mDescription)
                descriptions.insert(entry.first, description->mDescription);
        }
        return descriptions;
    }();
    return table;
}

} // namespace

namespace RuntimeBuiltInParameterMap {

static_assert(KindCount == TableKindCount, "one DSP type per kind");

int dspType(int kind)
{
    return kind >= 0 && kind < KindCount ? DspTypes[kind] : 0;
}

int propertyIndex(int kind, const QString& name)
{
    if (kind < 0 || kind >= KindCount)
        return -1;
    return parameterTables()[size_t(kind)].value(name, -1);
}

QString propertyName(int kind, int index)
{
    if (kind < 0 || kind >= KindCount)
        return QString();
    const ParameterTable& table = parameterTables()[size_t(kind)];
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (it.value() == index)
            return it.key();
    }
    return QString();
}

int pannerPropertyIndex(const QString& name)
{
    return pannerTable().value(name, -1);
}

const ZEVO_DSP_DESCRIPTION* dspDescription(int kind)
{
    return descriptionTable().value(kind, nullptr);
}

} // namespace RuntimeBuiltInParameterMap
