// One model list of a bank file: a "LIST" of the list id with an "LCNT" count and one element chunk per model.
// Reading builds each model with its default constructor before its chunk fills it.
#pragma once

#include "zevo_model_base.h"
#include "zevo_riffstream.h"

namespace Zevo {

/// Reads a list: each model is pooled, default-built, filled by `element(stream, M*)` and appended; a model
/// whose chunk fails is destroyed at once and never reaches the list.
template <typename M, typename F>
ZEVO_RESULT serializeModelList(RIFF::ReadStream* stream, DynamicArray<ModelBase*>* list, uint32_t listId, F element)
{
    RIFF::Chunk chunk;
    ZEVO_CHECK_RESULT(stream->beginListChunk(&chunk, listId));
    int32_t count = 0;
    ZEVO_CHECK_RESULT(stream->readModelCount(&count));
    if (count > list->capacity())
        ZEVO_CHECK_RESULT(list->reserve(count));
    for (int32_t i = 0; i < count; i++) {
        M* model = allocModel<M>(ZEVO_SRC, __LINE__);
        if (!model) {
            ZEVO_ASSERT_FAILED("_memory");
            return ZEVO_ERR_MEMORY;
        }
        ZEVO_RESULT result = element(stream, model);
        if (result == ZEVO_OK)
            result = list->add(model);
        if (result != ZEVO_OK) {
            destroyModel(model);
            return ZEVO_TRACE(result);
        }
    }
    ZEVO_CHECK_RESULT(stream->endChunk(&chunk));
    return ZEVO_OK;
}

/// Writes a list of the models in `list`, in order; an empty list is the bare "LIST" chunk.
template <typename M, typename F>
ZEVO_RESULT serializeModelList(RIFF::WriteStream* stream, DynamicArray<ModelBase*>* list, uint32_t listId, F element)
{
    RIFF::Chunk chunk;
    ZEVO_CHECK_RESULT(stream->beginListChunk(&chunk, listId));
    if (list->count() > 0) {
        ZEVO_CHECK_RESULT(stream->writeListCount(list->count()));
        for (int i = 0; i < list->count(); i++)
            ZEVO_CHECK_RESULT(element(stream, static_cast<M*>((*list)[i])));
    }
    ZEVO_CHECK_RESULT(stream->leaveChunk(&chunk));
    return ZEVO_OK;
}

} // namespace Zevo
