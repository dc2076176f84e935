/*
 * Loads and stores one modulator through a slot that holds a pointer to its model. Reading has to
 * take the header first, because its kind decides which class is created; the body then fills that
 * object, and the slot receives it only after the last chunk has closed without error. Writing
 * copies the model's values into the same header struct, so both directions share the header and
 * body code. Version 85 separates two chunk layouts, and both are handled in each direction.
 */
#include "zevo_chunks_modulator.h"

#include "zevo_chunks_property.h"
#include "zevo_modulatormodel.h"

namespace Zevo {

namespace {

const int MODULATOR_LIST_VERSION = 85;  // "MODB" with the value mode, single amounts, properties
// Together with the limit above this gives three formats: up to 82 with the side-chain effect, 83
// and 84 with the times but still two amounts in an atomic chunk, and 85 onwards as a list.
const int ENVELOPE_TIMES_VERSION = 83; // envelope attack and release times replace the side-chain effect

// Holds the values that must be known before a model exists, since they choose its class and are
// its constructor arguments.
struct ModulatorHeader
{
    ZEVO_GUID id = NULL_GUID;
    ZEVO_GUID owner = NULL_GUID;
    int32_t propertyIndex = -1;
    // 0 is ADSR, 1 random and 2 envelope; `newModulator` maps them and the readers accept no
    // higher value.
    uint32_t kind = 0;
    // Stays 0 for files older than 85, which do not store it.
    int32_t valueMode = 0;
};

template <typename Stream> ZEVO_RESULT serializeHeader(Stream* stream, ModulatorHeader* header)
{
    ZEVO_CHECK_RESULT(stream->serializeGuid(&header->id));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&header->owner));
    ZEVO_CHECK_RESULT(stream->serializeInt(&header->propertyIndex));
    ZEVO_CHECK_RESULT(stream->serializeU32(&header->kind));
    if (stream->fileVersion() >= MODULATOR_LIST_VERSION)
        ZEVO_CHECK_RESULT(stream->serializeEnum(&header->valueMode, 3));
    return ZEVO_OK;
}

// Before 85 two floats go to or come from `legacy`, later a single one uses `amount`. The pair
// that the version does not use is left untouched, with no conversion between the two forms.
template <typename Stream> ZEVO_RESULT serializeAmounts(Stream* stream, float* legacy, float* amount)
{
    if (stream->fileVersion() < MODULATOR_LIST_VERSION) {
        ZEVO_CHECK_RESULT(stream->serializeFloat(&legacy[0]));
        return ZEVO_TRACE(stream->serializeFloat(&legacy[1]));
    }
    return ZEVO_TRACE(stream->serializeFloat(amount));
}

template <typename Stream> ZEVO_RESULT serializeBody(Stream* stream, ModulatorModel* model)
{
    // The casts below rely on `mMode` matching the real class of the model, which `newModulator`
    // has picked by the header's kind.
    switch ((ModulationMode)model->mMode) {
    case ModulationMode::ADSR: {
        ADSRModulatorModel* m = static_cast<ADSRModulatorModel*>(model);
        // The array order is the file order: three levels, four times, then the three curve
        // shapes.
        float* fields[] = { &m->mInitial,    &m->mPeak,      &m->mSustain,     &m->mAttackTime, &m->mHoldTime,
                            &m->mDecayTime,  &m->mReleaseTime, &m->mShapes[0], &m->mShapes[1], &m->mShapes[2] };
        for (float* f : fields)
            ZEVO_CHECK_RESULT(stream->serializeFloat(f));
        // The coefficients are derived from the shapes and not stored, so they are computed once
        // all ten floats have been read.
        if (Stream::IsReading)
            m->updateCurveShapeCoefficients();
        return ZEVO_OK;
    }
    case ModulationMode::RandomizeOnStart: {
        RandomModulatorModel* m = static_cast<RandomModulatorModel*>(model);
        return serializeAmounts(stream, m->mLegacy, &m->mAmount);
    }
    case ModulationMode::Envelope: {
        EnvelopeModulatorModel* m = static_cast<EnvelopeModulatorModel*>(model);
        ZEVO_CHECK_RESULT(serializeAmounts(stream, m->mLegacy, &m->mAmount));
        ZEVO_CHECK_RESULT(stream->serializeFloat(&m->mThresholdMinimum));
        ZEVO_CHECK_RESULT(stream->serializeFloat(&m->mThresholdMaximum));
        // The older format has a GUID at the place of the two times, so this branch returns before
        // they are touched.
        if (stream->fileVersion() < ENVELOPE_TIMES_VERSION)
            return ZEVO_TRACE(stream->serializeGuid(&m->mSideChainEffect));
        ZEVO_CHECK_RESULT(stream->serializeFloat(&m->mAttackTime));
        return ZEVO_TRACE(stream->serializeFloat(&m->mReleaseTime));
    }
    }
    // Reached for a mode without a case, where nothing is read or written.
    return ZEVO_OK;
}

// The default branch would turn any unknown number into an envelope, so callers must first check
// that the kind is at most 2.
ModulatorModel* newModulator(const ModulatorHeader& h)
{
    switch (h.kind) {
    case 0: return allocModel<ADSRModulatorModel>(ZEVO_SRC, __LINE__, h.id, h.owner, h.propertyIndex, (uint32_t)h.valueMode);
    case 1: return allocModel<RandomModulatorModel>(ZEVO_SRC, __LINE__, h.id, h.owner, h.propertyIndex, (uint32_t)h.valueMode);
    default: return allocModel<EnvelopeModulatorModel>(ZEVO_SRC, __LINE__, h.id, h.owner, h.propertyIndex, (uint32_t)h.valueMode);
    }
}

// Reads the body into a model of the header's kind; the model is destroyed again when anything fails.
ZEVO_RESULT readBody(RIFF::ReadStream* stream, const ModulatorHeader& header, ModulatorModel** made)
{
    ModulatorModel* model = newModulator(header);
    if (!model) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    // The caller's pointer is set only after this succeeds. Until then the model belongs to this
    // function, which must destroy it on failure.
    ZEVO_RESULT result = serializeBody(stream, model);
    if (result != ZEVO_OK) {
        destroyModel(model);
        return ZEVO_TRACE(result);
    }
    *made = model;
    return ZEVO_OK;
}

} // namespace

ZEVO_RESULT serializeModulator(RIFF::ReadStream* stream, ModulatorModel** slot)
{
    // An occupied slot is refused, because storing the new pointer would lose the model already
    // there.
    if (!ZEVO_ASSERT(*slot == nullptr))
        return ZEVO_ERR_INTERNAL;
    ModulatorHeader header;
    ModulatorModel* model = nullptr;
    RIFF::Chunk chunk;
    if (stream->fileVersion() < MODULATOR_LIST_VERSION) {
        ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&chunk, ID_MODU));
        ZEVO_CHECK_RESULT(serializeHeader(stream, &header));
        // In this layout the element encloses only the body, with the header in front of it. For a
        // kind of 3 or more nothing is read inside it, and `endElement` moves on past the body.
        ZEVO_CHECK_RESULT(stream->beginElement(0));
        if (header.kind <= 2)
            ZEVO_CHECK_RESULT(readBody(stream, header, &model));
        // From here on a model may exist that nobody else owns. The result is therefore kept in a
        // variable instead of using `ZEVO_CHECK_RESULT`, whose early return would leak the model.
        ZEVO_RESULT result = stream->endElement(nullptr);
        if (result == ZEVO_OK)
            result = stream->endChunk(&chunk);
        if (result != ZEVO_OK) {
            destroyModel(model);
            return ZEVO_TRACE(result);
        }
        *slot = model;
        return ZEVO_OK;
    }

    ZEVO_CHECK_RESULT(stream->beginListChunk(&chunk, ID_MODU));
    RIFF::Chunk body;
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&body, ID_MODB));
    // Here the element encloses the header instead, and the body follows it directly in "MODB".
    ZEVO_CHECK_RESULT(stream->beginElement(0));
    ZEVO_CHECK_RESULT(serializeHeader(stream, &header));
    ZEVO_CHECK_RESULT(stream->endElement(nullptr));
    if (header.kind <= 2)
        ZEVO_CHECK_RESULT(readBody(stream, header, &model));
    ZEVO_RESULT result = stream->endChunk(&body);
    // An unknown kind has no model to own properties, so they stay unread and closing the list
    // passes over them.
    if (result == ZEVO_OK && model)
        result = serializeProperties(stream, static_cast<PropertyOwner*>(model));
    if (result == ZEVO_OK)
        result = stream->endChunk(&chunk);
    if (result != ZEVO_OK) {
        destroyModel(model);
        return ZEVO_TRACE(result);
    }
    *slot = model;
    return ZEVO_OK;
}

ZEVO_RESULT serializeModulator(RIFF::WriteStream* stream, ModulatorModel** slot)
{
    ModulatorModel* model = *slot;
    if (!ZEVO_ASSERT(model != nullptr))
        return ZEVO_ERR_INTERNAL;
    // Filling the header from the model lets `serializeHeader` serve both directions. `mUnitFlag`
    // travels as the value mode and returns through the constructor's last argument.
    ModulatorHeader header;
    header.id = model->mID;
    header.owner = model->mOwner;
    header.propertyIndex = model->mPropertyIndex;
    header.kind = model->mMode;
    header.valueMode = (int32_t)model->mUnitFlag;
    RIFF::Chunk chunk;
    // Writing for a version below 85 leaves out the value mode and the properties, and stores the
    // two legacy amounts in place of the single one.
    if (stream->fileVersion() < MODULATOR_LIST_VERSION) {
        ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&chunk, ID_MODU));
        ZEVO_CHECK_RESULT(serializeHeader(stream, &header));
        ZEVO_CHECK_RESULT(stream->beginElement(0));
        ZEVO_CHECK_RESULT(serializeBody(stream, model));
        ZEVO_CHECK_RESULT(stream->endElement(nullptr));
        return ZEVO_TRACE(stream->endChunk(&chunk));
    }
    ZEVO_CHECK_RESULT(stream->beginListChunk(&chunk, ID_MODU));
    RIFF::Chunk body;
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&body, ID_MODB));
    ZEVO_CHECK_RESULT(stream->beginElement(0));
    ZEVO_CHECK_RESULT(serializeHeader(stream, &header));
    ZEVO_CHECK_RESULT(stream->endElement(nullptr));
    ZEVO_CHECK_RESULT(serializeBody(stream, model));
    ZEVO_CHECK_RESULT(stream->endChunk(&body));
    // Comes after "MODB" is closed but before the list is, the place where the reader looks for
    // it.
    ZEVO_CHECK_RESULT(serializeProperties(stream, static_cast<PropertyOwner*>(model)));
    return ZEVO_TRACE(stream->endChunk(&chunk));
}

} // namespace Zevo
