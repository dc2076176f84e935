// Effect chunks: built-in "BEFF", plug-in "PEFF", send "SEFF" and side-chain "SCEF", with the stored parameter
// values "PMEF" and the legacy compressor and panner layouts of older files.
#pragma once

#include "zevo_riffstream.h"

namespace Zevo {

class BuiltInEffectModel;
class PluginEffectModel;
class SendEffectModel;
class SideChainEffectModel;
class ParameterizedEffect;

/// The panner layout of files below version 59 stores this many parameters.
const int LEGACY_PANNER_PARAMCOUNT = 20;
/// The compressor layout of files below version 64 stores this many parameters.
const int LEGACY_COMPRESSOR_PARAMCOUNT = 6;

template <typename Stream> ZEVO_RESULT serializeBuiltInEffect(Stream* stream, BuiltInEffectModel* effect);
template <typename Stream> ZEVO_RESULT serializePluginEffect(Stream* stream, PluginEffectModel* effect);
template <typename Stream> ZEVO_RESULT serializeSendEffect(Stream* stream, SendEffectModel* effect);
template <typename Stream> ZEVO_RESULT serializeSideChainEffect(Stream* stream, SideChainEffectModel* effect);
/// "PMEF" with every stored parameter, then the effect's properties.
template <typename Stream> ZEVO_RESULT serializeParameterizedEffect(Stream* stream, ParameterizedEffect* effect);

/// The int a legacy panner float becomes: truncated toward zero, NaN as 0, clamped to the i32 range.
int32_t legacyPannerInt(float value);

} // namespace Zevo
