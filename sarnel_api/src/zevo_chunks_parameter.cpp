/*
 * Stores and loads parameters and the layouts that place instruments along them. Both have the
 * same shape: a list chunk with an atomic body of plain fields, followed by a nested part written
 * by shared code, properties for a parameter and controllers for a layout. The calls run in file
 * order for either stream, so a field can be moved or inserted only behind a version check.
 */
#include "zevo_chunks_parameter.h"

#include "zevo_chunks_control.h"
#include "zevo_chunks_property.h"
#include "zevo_parametermodel.h"
#include "zevo_timelinemodel.h"

namespace Zevo {

namespace {

const int SEEK_SPEED_DOWN_VERSION = 82;
// Passed to `serializeEnum` together with the type, so it has to grow when a new type is added.
const int PARAMETER_TYPE_COUNT = 7;

// Reading turns any nonzero byte into 1, so a flag stored as 255 arrives as 1. Writing passes the
// byte on as it is.
template <typename Stream> ZEVO_RESULT serializeBool(Stream* stream, uint8_t* flag)
{
    ZEVO_CHECK_RESULT(stream->serializeU8(flag));
    if (Stream::IsReading)
        *flag = *flag != 0;
    return ZEVO_OK;
}

// Callback for one array element: the instrument's id and the stretch it covers, as a start and a
// length rather than an end.
template <typename Stream> ZEVO_RESULT serializeParameterLayoutInstrumentEntry(Stream* stream, LayoutEntry* entry)
{
    ZEVO_CHECK_RESULT(stream->serializeGuid(&entry->instrument));
    ZEVO_CHECK_RESULT(stream->serializeFloat(&entry->start));
    return ZEVO_TRACE(stream->serializeFloat(&entry->length));
}

} // namespace

template <typename Stream> ZEVO_RESULT serializeParameter(Stream* stream, ParameterModel* parameter)
{
    RIFF::Chunk list, body;
    ZEVO_CHECK_RESULT(stream->beginListChunk(&list, RIFF::fourCC("PARM")));
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&body, RIFF::fourCC("PRMB")));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&parameter->mID));
    ZEVO_CHECK_RESULT(serializeBool(stream, &parameter->mParentInstance));
    ZEVO_CHECK_RESULT(stream->serializeEnum(&parameter->mType, PARAMETER_TYPE_COUNT));
    ZEVO_CHECK_RESULT(stream->serializeString(&parameter->mName));
    ZEVO_CHECK_RESULT(stream->serializeFloat(&parameter->mMinimum));
    ZEVO_CHECK_RESULT(stream->serializeFloat(&parameter->mMaximum));
    ZEVO_CHECK_RESULT(stream->serializeFloat(&parameter->mDefaultValue));
    ZEVO_CHECK_RESULT(stream->serializeFloat(&parameter->mVelocity));
    ZEVO_CHECK_RESULT(stream->serializeFloat(&parameter->mSeekSpeed));
    ZEVO_CHECK_RESULT(serializeBool(stream, &parameter->mFixed));
    ZEVO_CHECK_RESULT(serializeGuidArray(stream, &parameter->mLayouts));
    // These fields stand at the end of the body, so files before 82 simply stop earlier and the
    // model keeps its existing values.
    if (stream->fileVersion() >= SEEK_SPEED_DOWN_VERSION) {
        ZEVO_CHECK_RESULT(stream->serializeFloat(&parameter->mSeekSpeedDown));
        ZEVO_CHECK_RESULT(serializeBool(stream, &parameter->mSeekSpeedAsymmetric));
    }
    ZEVO_CHECK_RESULT(stream->endChunk(&body));
    ZEVO_CHECK_RESULT(serializeProperties(stream, parameter));
    return ZEVO_TRACE(stream->endChunk(&list));
}

template <typename Stream> ZEVO_RESULT serializeParameterLayout(Stream* stream, ParameterLayoutModel* layout)
{
    RIFF::Chunk list, body;
    ZEVO_CHECK_RESULT(stream->beginListChunk(&list, RIFF::fourCC("PMLO")));
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&body, RIFF::fourCC("PMLB")));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&layout->mID));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&layout->mParameter));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&layout->mParent));
    // The `true` asks for a uniform array, which fits because each entry has the same three
    // fields.
    ZEVO_CHECK_RESULT(stream->serializeArray(&layout->mInstruments, serializeParameterLayoutInstrumentEntry<Stream>, true));
    ZEVO_CHECK_RESULT(stream->endChunk(&body));
    // The controllers are a sibling of the body, so "PMLB" must be closed first and "PMLO" only
    // afterwards.
    ZEVO_CHECK_RESULT(serializeControllerOwner(stream, &layout->mControllers));
    return ZEVO_TRACE(stream->endChunk(&list));
}

// The definitions are not visible to other source files, so both stream versions are instantiated
// here for the linker.
template ZEVO_RESULT serializeParameter<RIFF::ReadStream>(RIFF::ReadStream*, ParameterModel*);
template ZEVO_RESULT serializeParameter<RIFF::WriteStream>(RIFF::WriteStream*, ParameterModel*);
template ZEVO_RESULT serializeParameterLayout<RIFF::ReadStream>(RIFF::ReadStream*, ParameterLayoutModel*);
template ZEVO_RESULT serializeParameterLayout<RIFF::WriteStream>(RIFF::WriteStream*, ParameterLayoutModel*);

} // namespace Zevo
