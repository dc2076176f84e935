#include "MorvikEventEnvelopeToAutomationCurvePolicy.h"

#include "CurveShape.h"
#include "Entity.h"
#include "LinearPiecewiseCurveStrategy.h"
#include "ManagedObject.h"
#include "ManagedProperty.h"
#include "Model.h"
#include "Model/PluginParameters.h"
#include "Model/Runtime/RuntimeBuiltInAutomationScales.h"
#include "Model/Runtime/RuntimeBuiltInParameterMap.h"
#include "zevo_dsp_description.h"

#include <QHash>
#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The legacy engine effects and the engine's own description of each, ordered by name.
const std::map<QString, const ZEVO_DSP_DESCRIPTION*>& legacyEngineEffects()
{
    static const std::map<QString, const ZEVO_DSP_DESCRIPTION*> table = {
        { QStringLiteral("Zevo Distortion"), RuntimeBuiltInParameterMap::dspDescription(DistortionKind) },
        { QStringLiteral("Zevo Highpass Simple"), RuntimeBuiltInParameterMap::dspDescription(HighpassSimpleKind) },
        { QStringLiteral("Zevo IT Echo"), RuntimeBuiltInParameterMap::dspDescription(ITEchoKind) },
        { QStringLiteral("Zevo Lowpass Simple"), RuntimeBuiltInParameterMap::dspDescription(LowpassSimpleKind) },
        { QStringLiteral("Zevo Pitch Shifter"), RuntimeBuiltInParameterMap::dspDescription(PitchShifterKind) },
        { QStringLiteral("Zevo Tremolo"), RuntimeBuiltInParameterMap::dspDescription(TremoloKind) },
    };
    return table;
}

const ZEVO_DSP_DESCRIPTION* engineEffect(const QString& name)
{
    const auto found = legacyEngineEffects().find(name);
    return found == legacyEngineEffects().end() ? nullptr : found->second;
}

// A parameter of an engine description; none for an index outside its parameters.
const ZEVO_DSP_PARAMETER_DESC* engineParameter(const ZEVO_DSP_DESCRIPTION* description, int index)
{
    if (!description || index < 0 || index >= description->numparameters || !description->paramdesc)
        return nullptr;
    return description->paramdesc[index];
}

QString parameterName(const ZEVO_DSP_PARAMETER_DESC* parameter)
{
    return QString::fromLatin1(parameter->name, static_cast<int>(qstrnlen(parameter->name, sizeof parameter->name)));
}

// Legacy effect -> parameter index -> property, for the effects that are not engine effects.
const QHash<QString, QHash<int, QString>>& legacyEffectParameterNames()
{
    static const QHash<QString, QHash<int, QString>> table = [] {
        QHash<QString, QHash<int, QString>> names = {
            { QStringLiteral("Zevo Lowpass"), { { 0, QStringLiteral("cutoff") }, { 1, QStringLiteral("resonance") } } },
            { QStringLiteral("Zevo Highpass"), { { 0, QStringLiteral("cutoff") }, { 1, QStringLiteral("resonance") } } },
            { QStringLiteral("Zevo Echo"),
                { { 0, QStringLiteral("delay") }, { 1, QStringLiteral("feedback") }, { 3, QStringLiteral("dryLevel") },
                    { 4, QStringLiteral("level") } } },
            { QStringLiteral("Zevo ParamEQ"),
                { { 0, QStringLiteral("centreFrequency") }, { 1, QStringLiteral("bandwidth") },
                    { 2, QStringLiteral("gain") } } },
            { QStringLiteral("Zevo Compressor"),
                { { 0, QStringLiteral("threshold") }, { 1, QStringLiteral("attackTime") },
                    { 2, QStringLiteral("releaseTime") }, { 3, QStringLiteral("gain") } } },
            { QStringLiteral("Zevo Flange"),
                { { 0, QStringLiteral("mix") }, { 1, QStringLiteral("mix") }, { 2, QStringLiteral("delay") },
                    { 3, QStringLiteral("rate") } } },
            { QStringLiteral("Occlusion"), { { 0, QStringLiteral("Cutoff freq") }, { 1, QStringLiteral("level") } } },
            { QStringLiteral("Reverb Level"), { { 0, QStringLiteral("level") } } },
            { QStringLiteral("Reverb Balance"), { { 0, QStringLiteral("level") }, { 1, QStringLiteral("gain00") } } },
            { QStringLiteral("Volume"), { { 0, QStringLiteral("volume") } } },
            { QStringLiteral("3D Pan Level"), { { 0, QStringLiteral("panBlend") } } },
            { QStringLiteral("Pitch"), { { 0, QStringLiteral("pitch") } } },
            { QStringLiteral("Time offset"), { { 0, QStringLiteral("startOffset") } } },
        };
        QHash<int, QString>& gains = names[QStringLiteral("Channel Mix")];
        for (int i = 0; i < 32; ++i)
            gains.insert(i, QStringLiteral("gain%1").arg(i, 2, 10, QLatin1Char('0')));
        return names;
    }();
    return table;
}

// -80 for silence and below, else the level in decibels.
float decibels(double v)
{
    if (v <= 0.0)
        return -80.0f;
    return static_cast<float>(std::max(-80.0, 20.0 * std::log10(v)));
}

// From `from` at 0 to 22000 at 1 on a logarithmic scale.
float logSweep(float from, float x)
{
    const float start = std::log(from);
    return std::exp(start + (std::log(22000.0f) - start) * x);
}

using RangeTable = QHash<QString, QHash<QString, CurveStrategyPointer>>;

const RangeTable& automationValueRanges()
{
    static const RangeTable table = [] {
        RangeTable ranges;
        for (const auto& effect : legacyEngineEffects()) {
            for (int i = 0; effect.second && i < effect.second->numparameters; ++i) {
                const ZEVO_DSP_PARAMETER_DESC* parameter = engineParameter(effect.second, i);
                if (parameter && parameter->type == ZEVO_DSP_PARAMETER_TYPE_FLOAT)
                    ranges[effect.first].insert(parameterName(parameter), pluginParameterCurve(parameter));
            }
        }
        for (const BuiltInScaleRow& row : builtInAutomationScaleTable())
            ranges[QString::fromLatin1(row.className)].insert(QString::fromLatin1(row.propertyName), row.curve);
        ranges[QStringLiteral("Module")].insert(QStringLiteral("startOffset"),
            std::make_shared<LinearPiecewiseCurveStrategy>(std::map<float, float> { { 0.0f, 0.0f }, { 1.0f, 10000.0f } }, 2));
        return ranges;
    }();
    return table;
}

float positionOn(const CurveStrategyPointer& range, float value)
{
    return range ? range->positionAt(value) : 0.0f;
}

// Equal to within a relative 1e-5 (two zeros are equal).
bool nearlyEqual(float p, float q)
{
    return std::fabs(p - q) * 100000.0f <= std::min(std::fabs(p), std::fabs(q));
}

} // namespace

MorvikEventEnvelopeToAutomationCurvePolicy::MorvikEventEnvelopeToAutomationCurvePolicy() = default;

void MorvikEventEnvelopeToAutomationCurvePolicy::migrateRelationships(
    ManagedObject* source, ManagedObject*, const MigrationMapping*, MigrationContext&)
{
    const ManagedProperty* name = source ? source->property("name") : nullptr;
    qWarning("Legacy envelope \"%s\" is not converted.", qPrintable(name ? name->value().toString() : QString()));
}

QString MorvikEventEnvelopeToAutomationCurvePolicy::legacyEffectParameterName(const QString& effectName, int index)
{
    if (legacyEngineEffects().count(effectName)) {
        const ZEVO_DSP_PARAMETER_DESC* parameter = engineParameter(engineEffect(effectName), index);
        return parameter ? parameterName(parameter) : QString();
    }
    return legacyEffectParameterNames().value(effectName).value(index);
}

QString MorvikEventEnvelopeToAutomationCurvePolicy::legacyEffectTargetClass(const QString& effectName, int index)
{
    static const QHash<QString, QString> anyIndex = {
        { QStringLiteral("Volume"), QStringLiteral("MixerStrip") },
        { QStringLiteral("Zevo Lowpass"), QStringLiteral("LowpassEffect") },
        { QStringLiteral("Zevo Highpass"), QStringLiteral("HighpassEffect") },
        { QStringLiteral("Zevo Echo"), QStringLiteral("DelayEffect") },
        { QStringLiteral("Zevo ParamEQ"), QStringLiteral("ParamEqEffect") },
        { QStringLiteral("Zevo Compressor"), QStringLiteral("CompressorEffect") },
        { QStringLiteral("Channel Mix"), QStringLiteral("ChannelMixEffect") },
        { QStringLiteral("3D Pan Level"), QStringLiteral("SpatialiserEffect") },
        { QStringLiteral("Zevo Flange"), QStringLiteral("FlangerEffect") },
        { QStringLiteral("Pitch"), QStringLiteral("Sound") },
        { QStringLiteral("Time offset"), QStringLiteral("Module") },
    };
    static const QHash<QString, QHash<int, QString>> byIndex = {
        { QStringLiteral("Occlusion"), { { 0, QStringLiteral("Zevo Lowpass Simple") }, { 1, QStringLiteral("MixerSend") } } },
        { QStringLiteral("Reverb Level"), { { 0, QStringLiteral("MixerSend") } } },
        { QStringLiteral("Reverb Balance"), { { 0, QStringLiteral("MixerSend") }, { 1, QStringLiteral("ChannelMixEffect") } } },
    };
    const auto any = anyIndex.constFind(effectName);
    if (any != anyIndex.cend())
        return any.value();
    const auto indexed = byIndex.constFind(effectName);
    if (indexed != byIndex.cend())
        return indexed.value().value(index);
    return legacyEngineEffects().count(effectName) ? effectName : QString();
}

float MorvikEventEnvelopeToAutomationCurvePolicy::convertLegacyEffectValue(const QString& name, int index, float x)
{
    if (name == QLatin1String("Volume") || name == QLatin1String("Channel Mix") || name == QLatin1String("Reverb Level")
        || name == QLatin1String("Reverb Balance"))
        return decibels(x);
    if (name == QLatin1String("Pitch"))
        return x * 96.0f - 48.0f;
    if (name == QLatin1String("Zevo Lowpass") || name == QLatin1String("Zevo Highpass"))
        return index == 0 ? logSweep(10.0f, x) : x * 9.0f + 1.0f;
    if (name == QLatin1String("Zevo Echo")) {
        switch (index) {
        case 0: return x * 4999.0f + 1.0f;
        case 1: return x * 100.0f;
        case 2: return x * 16.0f;
        case 3:
        case 4: return x * 80.0f - 80.0f;
        default: return x;
        }
    }
    if (name == QLatin1String("Zevo IT Echo")) {
        switch (index) {
        case 0:
        case 1: return x * 100.0f;
        case 2:
        case 3: return x * 1999.0f + 1.0f;
        default: return x;
        }
    }
    if (name == QLatin1String("Zevo ParamEQ")) {
        switch (index) {
        case 0: return logSweep(20.0f, x);
        case 1: return static_cast<float>(double(x) * 4.8 + 0.2);
        case 2: return decibels(double(x) * 2.95 + 0.05);
        default: return x;
        }
    }
    if (name == QLatin1String("Zevo Compressor")) {
        switch (index) {
        case 0: return x > 0.0f ? x * 60.0f - 60.0f : -80.0f;
        case 1: return x * 190.0f + 10.0f;
        case 2: return x * 980.0f + 20.0f;
        case 3: return x * 30.0f;
        default: return x;
        }
    }
    if (name == QLatin1String("Zevo Highpass Simple") || name == QLatin1String("Zevo Lowpass Simple"))
        return logSweep(10.0f, x);
    if (name == QLatin1String("Zevo Pitch Shifter")) {
        switch (index) {
        case 0: return static_cast<float>(double(x) * 1.5 + 0.5);
        case 1: return x * 3840.0f + 256.0f;
        case 2: return x * 31.0f + 1.0f;
        case 3: return x * 16.0f;
        default: return x;
        }
    }
    if (name == QLatin1String("Zevo Tremolo")) {
        if (index == 0)
            return x * 19.99f + 0.01f;
        return index == 3 || index == 7 ? x * 2.0f - 1.0f : x;
    }
    if (name == QLatin1String("Occlusion")) {
        switch (index) {
        case 0: return (1.0f - x) * 22050.0f * (1.0f - x);
        case 1: return decibels(1.0f - x);
        default: return x;
        }
    }
    if (name == QLatin1String("Zevo Flange")) {
        switch (index) {
        case 0: return (1.0f - x) * 100.0f;
        case 1: return x * 100.0f;
        case 3: return x * 20.0f;
        default: return x;
        }
    }
    if (name == QLatin1String("Time offset"))
        return (std::exp(5.020597f * x) - 1.0f) * 0.39866656f * 1000.0f;
    return x;
}

CurveStrategyPointer MorvikEventEnvelopeToAutomationCurvePolicy::automationValueRange(
    const QString& className, const QString& propertyName, const Model* model)
{
    const RangeTable& ranges = automationValueRanges();
    const auto own = ranges.constFind(className);
    if (own != ranges.cend())
        return own.value().value(propertyName);
    QList<const Entity*> work;
    if (const Entity* entity = model ? model->entity(className) : nullptr)
        work.append(entity);
    for (int i = 0; i < work.size(); ++i) {
        const auto entry = ranges.constFind(work.at(i)->name());
        if (entry != ranges.cend()) {
            const CurveStrategyPointer range = entry.value().value(propertyName);
            if (range && range->isValid())
                return range;
        }
        for (const Entity* super : work.at(i)->superEntities())
            work.append(super);
    }
    return nullptr;
}

float MorvikEventEnvelopeToAutomationCurvePolicy::legacySegmentValue(int flags, float f, float h, float t)
{
    switch (flags) {
    case 1: {
        const float m = f + (h - f) * t;
        const float a = f + (m - f) * t;
        const float b = m + (h - m) * t;
        return a + (b - a) * t;
    }
    case 4: {
        const float u = f < h ? t : 1.0f - t;
        return (std::pow(2.0f, std::log(1025.0f) / std::log(2.0f) * u) - 1.0f) * std::fabs(h - f) * (1.0f / 1024.0f)
            + std::min(f, h);
    }
    case 8: {
        const float u = (f < h ? 1.0f - t : t) - 0.5f;
        return (0.5f - 4.0f * u * u * u) * std::fabs(h - f) + std::min(f, h);
    }
    default:
        return f + (h - f) * t;
    }
}

float MorvikEventEnvelopeToAutomationCurvePolicy::fitCurveShape(float a, float b, float c, const CurveStrategyPointer& range)
{
    const float d = positionOn(range, a);
    const float e = positionOn(range, b);
    const float g = positionOn(range, c);
    if (nearlyEqual(d, e))
        return 0.0f;
    if (nearlyEqual(d, g))
        return 1.0f;
    if (nearlyEqual(e, g))
        return -1.0f;
    const float x = (g - d) / (e - d);
    // Values out of order (a clamp can reorder them) have no shape through them.
    if (!(x > 0.0f && x < 1.0f))
        return 0.0f;
    const float s = curveShapeForMidpoint(x, false);
    return std::fabs(s) < 0.0002f ? 0.0f : s;
}
