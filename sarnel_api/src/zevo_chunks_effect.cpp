/*
 * Reads and writes the effect chunks with one template per effect kind, so that the field order is
 * stated once for both streams. Each kind opens its chunk, passes its fields through the stream
 * and lets the file version decide which fields are present. Built-in and plug-in effects then
 * store a "PMEF" parameter chunk and their properties, while a built-in panner or compressor in an
 * old file takes a legacy path instead. Where reading and writing differ, overloads on the stream
 * type hold the two halves, and these must stay in step byte for byte.
 */
#include "zevo_chunks_effect.h"

#include "zevo_chunks_control.h"
#include "zevo_chunks_property.h"
#include "zevo_effect.h"

#include <math.h>

namespace Zevo {

namespace {

// These are compared with the version of the file, not of the program. A name ending in VERSION
// marks the first version that has a field, and one ending in BELOW marks the first version that
// no longer uses the old layout: a version 58 panner is legacy, a version 59 one is not.
const int EFFECT_BYPASS_VERSION = 61;
const int PLUGIN_NAME_VERSION = 54;
const int LEGACY_PANNER_BELOW = 59;
const int LEGACY_COMPRESSOR_BELOW = 64;
const int SIDECHAIN_LAYOUT_VERSION = 74;
const int SIDECHAIN_MODULATORS_VERSION = 83;
// These values are compared with the type word stored in the file, so renumbering them would make
// existing files take the wrong branch.
const uint32_t DSP_TYPE_COMPRESSOR = 18;
const uint32_t DSP_TYPE_PAN = 27;
const uint32_t DSP_TYPE_LOUDNESS_METER = 30;
// Limit handed to the enum check when a type is read; the writer does not use it.
const int DSP_TYPE_COUNT = 37;

const uint32_t ID_PMEF = RIFF::fourCC("PMEF");

// Files below version 61 have no bypass byte, so the stream is not touched and mBypass keeps the
// value the model already had.
template <typename Stream> ZEVO_RESULT serializeBypass(Stream* stream, EffectModel* effect)
{
    if (stream->fileVersion() < EFFECT_BYPASS_VERSION)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(stream->serializeU8(&effect->mBypass));
    // Folds any nonzero byte to 1, so a stored 200 loads as 1.
    if (Stream::IsReading)
        effect->mBypass = effect->mBypass != 0;
    return ZEVO_OK;
}

// Reads one parameter as a type word followed by its value. The type has to come first because it
// decides which kind of parameter object is created in slot `index`; the value is then read
// straight into that new object.
ZEVO_RESULT serializeEffectParameter(RIFF::ReadStream* stream, ParameterizedEffect* effect, int index)
{
    int32_t type = 0;
    ZEVO_CHECK_RESULT(stream->serializeEnum(&type, 4));
    switch (type) {
    case ZEVO_DSP_PARAMETER_TYPE_FLOAT: {
        EffectParameterFloat* p = nullptr;
        ZEVO_CHECK_RESULT(effect->createFloatParameter(index, &p));
        return ZEVO_TRACE(stream->serializeFloat(&p->mValue));
    }
    case ZEVO_DSP_PARAMETER_TYPE_INT: {
        EffectParameterInt* p = nullptr;
        ZEVO_CHECK_RESULT(effect->createIntParameter(index, &p));
        return ZEVO_TRACE(stream->serializeInt(&p->mValue));
    }
    case ZEVO_DSP_PARAMETER_TYPE_BOOL: {
        EffectParameterBool* p = nullptr;
        ZEVO_CHECK_RESULT(effect->createBoolParameter(index, &p));
        ZEVO_CHECK_RESULT(stream->serializeU8(&p->mValue));
        p->mValue = p->mValue != 0;
        return ZEVO_OK;
    }
    // The remaining type is data, read as a run of bytes. The writer, in contrast, names the data
    // type and fails on a type it does not know.
    default: {
        EffectParameterData* p = nullptr;
        ZEVO_CHECK_RESULT(effect->createDataParameter(index, &p));
        return ZEVO_TRACE(stream->serializeRun(&p->mValue));
    }
    }
}

// Mirror of the reader above: the type word, then the value in the form that belongs to the type.
// An empty slot is an internal error, since a gap could not be expressed in the file.
ZEVO_RESULT serializeEffectParameter(RIFF::WriteStream* stream, ParameterizedEffect* effect, int index)
{
    EffectParameterValue* value = effect->parameter(index);
    if (!ZEVO_ASSERT(value))
        return ZEVO_ERR_INTERNAL;
    uint32_t type = value->type();
    switch (type) {
    case ZEVO_DSP_PARAMETER_TYPE_FLOAT:
        // The type word is written inside each case rather than before the switch, so an unknown
        // type fails before a byte of this parameter is written.
        ZEVO_CHECK_RESULT(stream->serializeU32(&type));
        return ZEVO_TRACE(stream->serializeFloat(&static_cast<EffectParameterFloat*>(value)->mValue));
    case ZEVO_DSP_PARAMETER_TYPE_INT:
        ZEVO_CHECK_RESULT(stream->serializeU32(&type));
        return ZEVO_TRACE(stream->serializeInt(&static_cast<EffectParameterInt*>(value)->mValue));
    case ZEVO_DSP_PARAMETER_TYPE_BOOL:
        ZEVO_CHECK_RESULT(stream->serializeU32(&type));
        return ZEVO_TRACE(stream->serializeU8(&static_cast<EffectParameterBool*>(value)->mValue));
    case ZEVO_DSP_PARAMETER_TYPE_DATA:
        ZEVO_CHECK_RESULT(stream->serializeU32(&type));
        return ZEVO_TRACE(stream->serializeRun(&static_cast<EffectParameterData*>(value)->mValue));
    default:
        ZEVO_ASSERT_FAILED("false");
        return ZEVO_ERR_INTERNAL;
    }
}

// "PMEF" holding `count` parameters from index 0; the reader takes the count from the file.
ZEVO_RESULT serializeParameterChunk(RIFF::ReadStream* stream, ParameterizedEffect* effect, int)
{
    RIFF::Chunk chunk;
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&chunk, ID_PMEF));
    int32_t paramCount = 0;
    ZEVO_CHECK_RESULT(stream->serializeInt(&paramCount));
    // Checks the count before it sizes an array: 0 and 1023 pass, while -1 and 1024 make the file
    // bad.
    if (!ZEVO_ASSERT(paramCount >= 0 && paramCount < 1024))
        return ZEVO_TRACE(ZEVO_ERR_FILE_BAD);
    // The slots must exist before the loop, which fills them by index from 0 to paramCount - 1.
    ZEVO_CHECK_RESULT(effect->mParameters.resize(paramCount));
    for (int i = 0; i < paramCount; i++)
        ZEVO_CHECK_RESULT(serializeEffectParameter(stream, effect, i));
    return ZEVO_TRACE(stream->endChunk(&chunk));
}

// Writes the first `count` parameters only. With a count of 6 and an effect of 8 parameters, slots
// 6 and 7 are left out. The count is checked before the chunk is opened.
ZEVO_RESULT serializeParameterChunk(RIFF::WriteStream* stream, ParameterizedEffect* effect, int count)
{
    // A legacy layout stores a fixed number of parameters; an effect with fewer cannot be written in it.
    if (!ZEVO_ASSERT(count <= effect->mParameters.count()))
        return ZEVO_ERR_INTERNAL;
    RIFF::Chunk chunk;
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&chunk, ID_PMEF));
    int32_t stored = count;
    ZEVO_CHECK_RESULT(stream->serializeInt(&stored));
    for (int i = 0; i < count; i++)
        ZEVO_CHECK_RESULT(serializeEffectParameter(stream, effect, i));
    return ZEVO_TRACE(stream->endChunk(&chunk));
}

// Reads the old layout through the normal path, then replaces parameter 0, stored as a float, with
// an int parameter. The rest of the model therefore sees the same type whatever the age of the
// file.
ZEVO_RESULT serializeLegacyPannerParameters(RIFF::ReadStream* stream, ParameterizedEffect* effect)
{
    ZEVO_CHECK_RESULT(serializeParameterizedEffect(stream, effect));
    // The count must match exactly. This check also guarantees that slot 0 exists before its type
    // is looked at.
    if (!ZEVO_ASSERT(effect->mParameters.count() == LEGACY_PANNER_PARAMCOUNT))
        return ZEVO_TRACE(ZEVO_ERR_FILE_BAD);
    EffectParameterValue* first = effect->parameter(0);
    if (!ZEVO_ASSERT(first->type() == ZEVO_DSP_PARAMETER_TYPE_FLOAT))
        return ZEVO_TRACE(ZEVO_ERR_FILE_BAD);
    // The value has to be copied out before destroyParameter, because `first` must not be used
    // after that call.
    float value = static_cast<EffectParameterFloat*>(first)->mValue;
    ZEVO_CHECK_RESULT(effect->destroyParameter(0));
    EffectParameterInt* converted = nullptr;
    ZEVO_CHECK_RESULT(effect->createIntParameter(0, &converted));
    converted->mValue = legacyPannerInt(value);
    return ZEVO_OK;
}

// Reverses the reader's conversion: parameter 0 is an int in the model and goes out as a float.
// The chunk is built by hand here because the shared chunk writer would store slot 0 with its int
// type.
ZEVO_RESULT serializeLegacyPannerParameters(RIFF::WriteStream* stream, ParameterizedEffect* effect)
{
    // More than 20 parameters are accepted, but only the first 20 are stored, which is the count
    // the legacy reader insists on.
    if (!ZEVO_ASSERT(effect->mParameters.count() >= LEGACY_PANNER_PARAMCOUNT))
        return ZEVO_ERR_INTERNAL;
    EffectParameterValue* first = effect->parameter(0);
    if (!ZEVO_ASSERT(first && first->type() == ZEVO_DSP_PARAMETER_TYPE_INT))
        return ZEVO_ERR_INTERNAL;
    RIFF::Chunk chunk;
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&chunk, ID_PMEF));
    int32_t count = LEGACY_PANNER_PARAMCOUNT;
    ZEVO_CHECK_RESULT(stream->serializeInt(&count));
    uint32_t floatType = ZEVO_DSP_PARAMETER_TYPE_FLOAT;
    // An int of 5 goes out as 5.0 and reads back as 5. A float is exact for every int only up to
    // 16777216 in magnitude; larger ones may be rounded.
    float asFloat = (float)static_cast<EffectParameterInt*>(first)->mValue;
    ZEVO_CHECK_RESULT(stream->serializeU32(&floatType));
    ZEVO_CHECK_RESULT(stream->serializeFloat(&asFloat));
    // Starts at 1 because slot 0 was written above as a float.
    for (int i = 1; i < LEGACY_PANNER_PARAMCOUNT; i++)
        ZEVO_CHECK_RESULT(serializeEffectParameter(stream, effect, i));
    ZEVO_CHECK_RESULT(stream->endChunk(&chunk));
    return ZEVO_TRACE(serializeProperties(stream, effect));
}

// Needs no conversion, since the parameter chunk carries its own count and the reader follows it.
// The overload exists so that the shared template can call the same name for both streams.
ZEVO_RESULT serializeLegacyCompressorParameters(RIFF::ReadStream* stream, ParameterizedEffect* effect)
{
    return ZEVO_TRACE(serializeParameterizedEffect(stream, effect));
}

// Cuts the parameters to the six of the old layout, and fails if the effect has fewer.
ZEVO_RESULT serializeLegacyCompressorParameters(RIFF::WriteStream* stream, ParameterizedEffect* effect)
{
    ZEVO_CHECK_RESULT(serializeParameterChunk(stream, effect, LEGACY_COMPRESSOR_PARAMCOUNT));
    return ZEVO_TRACE(serializeProperties(stream, effect));
}

// Specialized per stream because only reading has to check the type against a limit; writing
// passes the model's value on unchanged.
template <typename Stream> ZEVO_RESULT serializeEffectType(Stream* stream, uint32_t* type);
template <> ZEVO_RESULT serializeEffectType(RIFF::ReadStream* stream, uint32_t* type)
{
    return ZEVO_TRACE(stream->serializeEnum(type, DSP_TYPE_COUNT));
}
template <> ZEVO_RESULT serializeEffectType(RIFF::WriteStream* stream, uint32_t* type)
{
    return ZEVO_TRACE(stream->serializeU32(type));
}

} // namespace

int32_t legacyPannerInt(float value)
{
    // NaN has to be caught first: it fails both comparisons below and would reach the cast, where
    // converting it is undefined behaviour.
    if (isnan(value))
        return 0;
    // As a float this literal rounds up to 2147483648, one past the largest int32_t. The
    // comparison must therefore include equality; the next float below it is 2147483520, which
    // converts without trouble.
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    // Only values inside the int range arrive here, and the cast drops the fraction: 2.9 becomes 2
    // and -2.9 becomes -2.
    return (int32_t)value;
}

// The count passed here matters to the writer alone; the reader's overload ignores it and takes
// the one in the file.
template <typename Stream> ZEVO_RESULT serializeParameterizedEffect(Stream* stream, ParameterizedEffect* effect)
{
    ZEVO_CHECK_RESULT(serializeParameterChunk(stream, effect, effect->mParameters.count()));
    return ZEVO_TRACE(serializeProperties(stream, effect));
}

// The body chunk is closed before the parameters start, so "PMEF" and the properties follow "BEFB"
// inside the "BEFF" list. The type read in the body selects the parameter layout, which is why the
// body must come first.
template <typename Stream> ZEVO_RESULT serializeBuiltInEffect(Stream* stream, BuiltInEffectModel* effect)
{
    RIFF::Chunk list, body;
    ZEVO_CHECK_RESULT(stream->beginListChunk(&list, RIFF::fourCC("BEFF")));
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&body, RIFF::fourCC("BEFB")));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&effect->mID));
    ZEVO_CHECK_RESULT(stream->serializeChannelLayout((int32_t*)&effect->mInputChannelLayout));
    ZEVO_CHECK_RESULT(serializeEffectType(stream, &effect->mDSPType));
    ZEVO_CHECK_RESULT(serializeBypass(stream, effect));
    // Runs after serializeBypass so that it overrides the stored byte, and it also applies to
    // files too old to have one. Writing leaves the model's value alone.
    if (Stream::IsReading && effect->mDSPType == DSP_TYPE_LOUDNESS_METER)
        effect->mBypass = 1; // meters load bypassed
    ZEVO_CHECK_RESULT(stream->endChunk(&body));
    // Both the type and the version must match for a legacy layout. At version 60 a compressor is
    // still legacy while a panner already uses the normal path.
    if (effect->mDSPType == DSP_TYPE_PAN && stream->fileVersion() < LEGACY_PANNER_BELOW)
        ZEVO_CHECK_RESULT(serializeLegacyPannerParameters(stream, effect));
    else if (effect->mDSPType == DSP_TYPE_COMPRESSOR && stream->fileVersion() < LEGACY_COMPRESSOR_BELOW)
        ZEVO_CHECK_RESULT(serializeLegacyCompressorParameters(stream, effect));
    else
        ZEVO_CHECK_RESULT(serializeParameterizedEffect(stream, effect));
    return ZEVO_TRACE(stream->endChunk(&list));
}

// Same shape as a built-in effect, but the plug-in is identified by a string instead of a type
// number, and there is no legacy parameter layout to choose.
template <typename Stream> ZEVO_RESULT serializePluginEffect(Stream* stream, PluginEffectModel* effect)
{
    RIFF::Chunk list, body;
    ZEVO_CHECK_RESULT(stream->beginListChunk(&list, RIFF::fourCC("PEFF")));
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&body, RIFF::fourCC("PEFB")));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&effect->mID));
    ZEVO_CHECK_RESULT(stream->serializeChannelLayout((int32_t*)&effect->mInputChannelLayout));
    ZEVO_CHECK_RESULT(stream->serializeString(&effect->mPluginIdentifier));
    ZEVO_CHECK_RESULT(stream->serializeString(&effect->mName, PLUGIN_NAME_VERSION));
    ZEVO_CHECK_RESULT(serializeBypass(stream, effect));
    ZEVO_CHECK_RESULT(stream->endChunk(&body));
    ZEVO_CHECK_RESULT(serializeParameterizedEffect(stream, effect));
    return ZEVO_TRACE(stream->endChunk(&list));
}

// A send has no "PMEF" chunk: its level and return bus sit in the body, and only the properties
// follow.
template <typename Stream> ZEVO_RESULT serializeSendEffect(Stream* stream, SendEffectModel* effect)
{
    RIFF::Chunk list, body;
    ZEVO_CHECK_RESULT(stream->beginListChunk(&list, RIFF::fourCC("SEFF")));
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&body, RIFF::fourCC("SEFB")));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&effect->mID));
    ZEVO_CHECK_RESULT(stream->serializeChannelLayout((int32_t*)&effect->mInputChannelLayout));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&effect->mReturnBus));
    ZEVO_CHECK_RESULT(stream->serializeFloat(&effect->mLevel));
    ZEVO_CHECK_RESULT(serializeBypass(stream, effect));
    ZEVO_CHECK_RESULT(stream->endChunk(&body));
    ZEVO_CHECK_RESULT(serializeProperties(stream, effect));
    return ZEVO_TRACE(stream->endChunk(&list));
}

// One atomic chunk with no list around it and no properties. Later fields were added at the end,
// so new ones belong after the modulators behind a version check of their own.
template <typename Stream> ZEVO_RESULT serializeSideChainEffect(Stream* stream, SideChainEffectModel* effect)
{
    RIFF::Chunk chunk;
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&chunk, RIFF::fourCC("SCEF")));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&effect->mID));
    ZEVO_CHECK_RESULT(stream->serializeU8(&effect->mActive));
    if (Stream::IsReading)
        effect->mActive = effect->mActive != 0;
    ZEVO_CHECK_RESULT(serializeGuidArray(stream, &effect->mTargetEffects));
    // The arrays do not appear together in every file: version 74 to 82 has the target effects and
    // the layout, and the modulators join at 83.
    if (stream->fileVersion() >= SIDECHAIN_LAYOUT_VERSION)
        ZEVO_CHECK_RESULT(stream->serializeChannelLayout((int32_t*)&effect->mInputChannelLayout));
    if (stream->fileVersion() >= SIDECHAIN_MODULATORS_VERSION)
        ZEVO_CHECK_RESULT(serializeGuidArray(stream, &effect->mTargetModulators));
    return ZEVO_TRACE(stream->endChunk(&chunk));
}

// The template bodies are visible only in this source file, so other units can link only to the
// versions instantiated here. A new public template needs its line in this list.
#define ZEVO_INSTANTIATE_EFFECT_CHUNKS(Stream)                                                               \
    template ZEVO_RESULT serializeBuiltInEffect<Stream>(Stream*, BuiltInEffectModel*);                       \
    template ZEVO_RESULT serializePluginEffect<Stream>(Stream*, PluginEffectModel*);                         \
    template ZEVO_RESULT serializeSendEffect<Stream>(Stream*, SendEffectModel*);                             \
    template ZEVO_RESULT serializeSideChainEffect<Stream>(Stream*, SideChainEffectModel*);                   \
    template ZEVO_RESULT serializeParameterizedEffect<Stream>(Stream*, ParameterizedEffect*);
ZEVO_INSTANTIATE_EFFECT_CHUNKS(RIFF::ReadStream)
ZEVO_INSTANTIATE_EFFECT_CHUNKS(RIFF::WriteStream)
#undef ZEVO_INSTANTIATE_EFFECT_CHUNKS

} // namespace Zevo
