#pragma once

#include <QString>

#include <stdint.h>

struct ZEVO_DSP_DESCRIPTION;

// The kind of a built-in effect model, which fixes its DSP and parameter map.
enum BuiltInEffectKind : int32_t
{
    ChannelMixKind = 0,
    ChorusKind = 1,
    CompressorKind = 2,
    DelayKind = 3,
    FlangerKind = 4,
    HighpassKind = 5,
    LimiterKind = 6,
    LowpassKind = 7,
    MultibandEqKind = 8,
    ParamEqKind = 9,
    SFXReverbKind = 10,
    SpatialiserKind = 11,
    ObjectSpatialiserKind = 12,
    ThreeEQKind = 13,
    LoudnessMeterKind = 14,
    ConvolutionReverbKind = 15,
    TransceiverKind = 16,
    DistortionKind = 17,
    HighpassSimpleKind = 18,
    LowpassSimpleKind = 19,
    PitchShifterKind = 20,
    TremoloKind = 21,
    ITEchoKind = 22,
};

// The fixed tables that tie the built-in effect models to the engine's DSPs: the DSP type of
// each effect kind, the DSP parameter index each property name of a kind drives (and back),
// the bus panner's names, and the engine's own description of the DSPs whose deck panels are
// built from it. Each table is built on first use on the interface thread and never changes.
namespace RuntimeBuiltInParameterMap {

// The built-in effect kinds, in the order of their DSP types.
constexpr int KindCount = 23;
// The engine DSP type of a kind; 0 for a kind outside 0..22.
int dspType(int kind);
// The DSP parameter a property of the kind drives; -1 for a name the kind does not send.
int propertyIndex(int kind, const QString& name);
// The property of the kind that drives the DSP parameter; empty when none does.
QString propertyName(int kind, int index);
// The bus panner's DSP parameter for a property name, or -1.
int pannerPropertyIndex(const QString& name);
// The engine's description of the kind's DSP for the kinds whose deck is built from it
// (distortion, the simple filters, pitch shifter, tremolo, IT echo); none for the others.
const ZEVO_DSP_DESCRIPTION* dspDescription(int kind);

} // namespace RuntimeBuiltInParameterMap
