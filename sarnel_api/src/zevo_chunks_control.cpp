/*
 * Reads and writes controllers, curves, mappings and lists of ids, with one template body per
 * record serving both directions. The stream type decides whether a call fills the model or saves
 * it, so the order of the calls is the file layout, and moving one makes existing banks
 * unreadable. A failed step returns at once with its chunk not ended, so the caller has to give up
 * on the stream.
 */
#include "zevo_chunks_control.h"

#include "zevo_curvemodel.h"
#include "zevo_mappingmodel.h"
#include "zevo_timelinemodel.h"

namespace Zevo {

namespace {

// Wraps the member call as a free function, the shape serializeArray is given for its per-element
// step.
template <typename Stream> ZEVO_RESULT serializeId(Stream* stream, ZEVO_GUID* id) { return stream->serializeGuid(id); }

template <typename Stream> ZEVO_RESULT serializeCurvePoint(Stream* stream, CurvePoint* point)
{
    ZEVO_CHECK_RESULT(stream->serializeU32(&point->mSamplePosition));
    ZEVO_CHECK_RESULT(stream->serializeFloat(&point->mValue));
    ZEVO_CHECK_RESULT(stream->serializeFloat(&point->mShape));
    ZEVO_CHECK_RESULT(stream->serializeU32(&point->mType));
    // The coefficients are not stored; they are rebuilt once all four fields are in. When writing,
    // the point is left as it is.
    if (Stream::IsReading)
        point->updateShapeCoefficients();
    return ZEVO_OK;
}

template <typename Stream> ZEVO_RESULT serializeMappingPoint(Stream* stream, MappingPoint* point)
{
    ZEVO_CHECK_RESULT(stream->serializeFloat(&point->x));
    ZEVO_CHECK_RESULT(stream->serializeFloat(&point->y));
    return ZEVO_OK;
}

} // namespace

// Opens no chunk of its own: the ids land in whatever chunk the caller has open.
template <typename Stream> ZEVO_RESULT serializeGuidArray(Stream* stream, DynamicArray<ZEVO_GUID>* ids)
{
    return ZEVO_TRACE(stream->serializeArray(ids, serializeId<Stream>, true));
}

template <typename Stream> ZEVO_RESULT serializeController(Stream* stream, ControllerModel* controller)
{
    RIFF::Chunk chunk;
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&chunk, ID_CTRL));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&controller->mID));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&controller->mOutput));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&controller->mInput));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&controller->mCurve));
    ZEVO_CHECK_RESULT(stream->serializeInt(&controller->mPropertyIndex));
    ZEVO_CHECK_RESULT(stream->endChunk(&chunk));
    return ZEVO_OK;
}

// Stores the ids alone without naming their owner, so the caller must pass the list of the model
// being handled.
template <typename Stream> ZEVO_RESULT serializeControllerOwner(Stream* stream, DynamicArray<ZEVO_GUID>* controllers)
{
    RIFF::Chunk chunk;
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&chunk, ID_CTRO));
    ZEVO_CHECK_RESULT(serializeGuidArray(stream, controllers));
    ZEVO_CHECK_RESULT(stream->endChunk(&chunk));
    return ZEVO_OK;
}

template <typename Stream> ZEVO_RESULT serializeCurve(Stream* stream, CurveModel* curve)
{
    RIFF::Chunk chunk;
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&chunk, ID_CURV));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&curve->mID));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&curve->mOwner));
    ZEVO_CHECK_RESULT(stream->serializeArray(&curve->mPoints, serializeCurvePoint<Stream>, true));
    ZEVO_CHECK_RESULT(stream->endChunk(&chunk));
    return ZEVO_OK;
}

// Unlike a curve, a mapping stores no owner, and its points are plain x and y pairs with nothing
// to rebuild after reading.
template <typename Stream> ZEVO_RESULT serializeMapping(Stream* stream, MappingModel* mapping)
{
    RIFF::Chunk chunk;
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&chunk, ID_MAP));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&mapping->mID));
    ZEVO_CHECK_RESULT(stream->serializeArray(&mapping->mPoints, serializeMappingPoint<Stream>, true));
    ZEVO_CHECK_RESULT(stream->endChunk(&chunk));
    return ZEVO_OK;
}

// The template bodies are visible only in this source, so callers elsewhere link against the
// copies instantiated here. A new serialize function must join this list, or such callers fail to
// link.
#define ZEVO_INSTANTIATE_CONTROL_CHUNKS(Stream)                                                              \
    template ZEVO_RESULT serializeGuidArray<Stream>(Stream*, DynamicArray<ZEVO_GUID>*);                      \
    template ZEVO_RESULT serializeController<Stream>(Stream*, ControllerModel*);                             \
    template ZEVO_RESULT serializeControllerOwner<Stream>(Stream*, DynamicArray<ZEVO_GUID>*);                \
    template ZEVO_RESULT serializeCurve<Stream>(Stream*, CurveModel*);                                       \
    template ZEVO_RESULT serializeMapping<Stream>(Stream*, MappingModel*);
// No semicolon follows, since the macro's last line already ends with one.
ZEVO_INSTANTIATE_CONTROL_CHUNKS(RIFF::ReadStream)
ZEVO_INSTANTIATE_CONTROL_CHUNKS(RIFF::WriteStream)
#undef ZEVO_INSTANTIATE_CONTROL_CHUNKS

} // namespace Zevo
