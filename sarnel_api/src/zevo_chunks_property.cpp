/*
 * Saves and restores the properties of an owner as a list of small chunks, each starting with the
 * property's index. Only properties with something attached are written, and reading creates or
 * finds each one by that index, so gaps in the numbering do no harm.
 */
#include "zevo_chunks_property.h"

#include "zevo_chunks_control.h"
#include "zevo_property.h"

namespace Zevo {

namespace {

// The index is missing here on purpose: the reader needs it before it has a property to fill, so
// both callers handle it first.
template <typename Stream> ZEVO_RESULT serializeProperty(Stream* stream, ModelProperty* property)
{
    ZEVO_CHECK_RESULT(stream->serializeU16(&property->mMethod));
    ZEVO_CHECK_RESULT(stream->serializeU16(&property->mType));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&property->mMapping));
    ZEVO_CHECK_RESULT(serializeGuidArray(stream, &property->mControllers));
    ZEVO_CHECK_RESULT(serializeGuidArray(stream, &property->mModulators));
    return ZEVO_OK;
}

// Method, type and mapping do not count: a property that has only those is left out of the file.
bool isStored(const ModelProperty* property)
{
    return property->mControllers.count() > 0 || property->mModulators.count() > 0 || property->mSnapshotRefCount > 0;
}

} // namespace

ZEVO_RESULT serializeProperties(RIFF::ReadStream* stream, PropertyOwner* owner)
{
    RIFF::Chunk list;
    ZEVO_CHECK_RESULT(stream->beginListChunk(&list, ID_PRPS));
    int32_t count = 0;
    ZEVO_CHECK_RESULT(stream->readModelCount(&count));
    for (int32_t i = 0; i < count; i++) {
        RIFF::Chunk chunk;
        ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&chunk, ID_PROP));
        uint32_t index = 0;
        ZEVO_CHECK_RESULT(stream->serializeU32(&index));
        ModelProperty* property = nullptr;
        // An index that already exists, for example one made for a snapshot entry, yields the same
        // property, which is then filled in place.
        ZEVO_CHECK_RESULT(owner->getOrCreateProperty(index, &property));
        ZEVO_CHECK_RESULT(serializeProperty(stream, property));
        ZEVO_CHECK_RESULT(stream->endChunk(&chunk));
    }
    ZEVO_CHECK_RESULT(stream->endChunk(&list));
    return ZEVO_OK;
}

ZEVO_RESULT serializeProperties(RIFF::WriteStream* stream, PropertyOwner* owner)
{
    RIFF::Chunk list;
    ZEVO_CHECK_RESULT(stream->beginListChunk(&list, ID_PRPS));
    // The count precedes the chunks, so the properties are walked twice. Both passes must use
    // `isStored`, or the count would not match what follows.
    int32_t count = 0;
    for (int i = 0; i < owner->propertyCount(); i++)
        if (isStored(owner->propertyAt(i)))
            count++;
    // With nothing to store, the list is still written but stays empty, without a count. The
    // reader opens a "PRPS" in any case.
    if (count > 0) {
        ZEVO_CHECK_RESULT(stream->writeListCount(count));
        for (int i = 0; i < owner->propertyCount(); i++) {
            ModelProperty* property = owner->propertyAt(i);
            if (!isStored(property))
                continue;
            RIFF::Chunk chunk;
            ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&chunk, ID_PROP));
            ZEVO_CHECK_RESULT(stream->serializeU32(&property->mIndex));
            ZEVO_CHECK_RESULT(serializeProperty(stream, property));
            ZEVO_CHECK_RESULT(stream->endChunk(&chunk));
        }
    }
    ZEVO_CHECK_RESULT(stream->endChunk(&list));
    return ZEVO_OK;
}

} // namespace Zevo
