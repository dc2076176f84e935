#include "zevo_metadata.h"

#include "zevo_memory.h"

#include <new>
#include <string.h>

namespace Zevo {

namespace {

// Bytes of zero terminator that a data kind carries after its data.
unsigned int terminatorBytes(int dataKind)
{
    switch (dataKind) {
    case ZEVO_TAGDATATYPE_STRING:
    case ZEVO_TAGDATATYPE_STRING_UTF8:
        return 1;
    case ZEVO_TAGDATATYPE_STRING_UTF16:
    case ZEVO_TAGDATATYPE_STRING_UTF16BE:
        return 2;
    default:
        return 0;
    }
}

// A zeroed copy of `length` bytes with the terminator of the kind after it; its size in `size`.
void* copyPadded(const void* data, unsigned int length, int dataKind, unsigned int* size)
{
    *size = 0;
    unsigned long long bytes = (unsigned long long)length + terminatorBytes(dataKind);
    if (bytes == 0 || bytes > 0x7FFFFFFFull)
        return nullptr;
    void* copy = ZEVO_Memory_Calloc((size_t)bytes);
    if (!copy)
        return nullptr;
    if (data && length)
        memcpy(copy, data, length);
    *size = (unsigned int)bytes;
    return copy;
}

} // namespace

Metadata::Metadata()
    : mNext(this), mPrev(this), mKind(0), mDataKind(0), mName(nullptr), mData(nullptr), mDataLength(0), mUpdated(1),
      mUnique(0)
{
}

ZEVO_RESULT Metadata::create(Metadata** head)
{
    if (!head)
        return ZEVO_ERR_INVALID_PARAM;
    void* memory = ZEVO_Memory_Calloc(sizeof(Metadata));
    if (!memory)
        return ZEVO_ERR_MEMORY;
    *head = new (memory) Metadata();
    return ZEVO_OK;
}

void Metadata::unlink()
{
    mPrev->mNext = mNext;
    mNext->mPrev = mPrev;
    mNext = mPrev = this;
}

void Metadata::addTail(Metadata* node)
{
    node->mNext = this;
    node->mPrev = mPrev;
    mPrev->mNext = node;
    mPrev = node;
}

void Metadata::freeNode()
{
    if (mName)
        ZEVO_Memory_Free(mName);
    if (mData)
        ZEVO_Memory_Free(mData);
    ZEVO_Memory_Free(this);
}

ZEVO_RESULT Metadata::addTag(int kind, const char* name, const void* data, unsigned int length, int dataKind,
                             bool unique)
{
    if (!name)
        return ZEVO_ERR_INVALID_PARAM;
    if (unique) {
        for (Metadata* n = mNext; n != this; n = n->mNext) {
            if (n->mKind == kind && strcmp(n->mName, name) == 0) {
                n->mUnique = 1;
                n->mDataKind = dataKind;
                return n->setData(data, length);
            }
        }
    }
    Metadata* node = nullptr;
    ZEVO_RESULT result = create(&node);
    if (result != ZEVO_OK)
        return result;
    size_t nameLength = strlen(name);
    node->mName = (char*)ZEVO_Memory_Alloc(nameLength + 1);
    unsigned int size = 0;
    node->mData = copyPadded(data, length, dataKind, &size);
    if (!node->mName || (!node->mData && length + terminatorBytes(dataKind) > 0)) {
        node->freeNode();
        return ZEVO_ERR_MEMORY;
    }
    memcpy(node->mName, name, nameLength + 1);
    node->mDataLength = size;
    node->mKind = kind;
    node->mDataKind = dataKind;
    node->mUpdated = 1;
    node->mUnique = unique ? 1 : 0;
    addTail(node);
    return ZEVO_OK;
}

ZEVO_RESULT Metadata::setData(const void* data, unsigned int length)
{
    // Text kinds keep their terminator here too, so a changed title reads as text like a new one.
    const unsigned int padded = length + terminatorBytes(mDataKind);
    const bool same = mData && padded == mDataLength && (length == 0 || (data && memcmp(mData, data, length) == 0));
    if (!same) {
        if (mData)
            ZEVO_Memory_Free(mData);
        mData = nullptr;
        mDataLength = 0;
        unsigned int size = 0;
        void* copy = copyPadded(data, length, mDataKind, &size);
        if (!copy && padded > 0)
            return ZEVO_ERR_MEMORY;
        mData = copy;
        mDataLength = size;
    }
    mUpdated = 1;
    return ZEVO_OK;
}

ZEVO_RESULT Metadata::findTag(const char* name, int index, ZEVO_TAGINFO* tag)
{
    if (!tag)
        return ZEVO_ERR_INVALID_PARAM;
    Metadata* found = nullptr;
    int seen = 0;
    for (Metadata* n = mNext; n != this && !found; n = n->mNext) {
        const bool nameMatches = !name || strcmp(n->mName, name) == 0;
        if (index < 0) {
            if (n->mUpdated && nameMatches)
                found = n;
        } else if (nameMatches) {
            if (seen == index)
                found = n;
            seen++;
        }
    }
    if (!found)
        return ZEVO_ERR_TAG_NOTFOUND;
    tag->type = found->mKind;
    tag->datatype = found->mDataKind;
    tag->name = found->mName;
    tag->data = found->mData;
    tag->datalen = found->mDataLength;
    tag->updated = found->mUpdated != 0;
    found->mUpdated = 0;
    return ZEVO_OK;
}

ZEVO_RESULT Metadata::merge(Metadata* source)
{
    if (!source)
        return ZEVO_OK;
    while (source->mNext != source) {
        Metadata* node = source->mNext;
        node->unlink();
        Metadata* match = nullptr;
        if (node->mUnique) {
            for (Metadata* n = mNext; n != this; n = n->mNext) {
                if (strcmp(n->mName, node->mName) == 0) {
                    match = n;
                    break;
                }
            }
        }
        if (match) {
            unsigned int length = node->mDataLength - (node->mDataLength >= terminatorBytes(node->mDataKind)
                                                           ? terminatorBytes(node->mDataKind)
                                                           : 0);
            match->mDataKind = node->mDataKind;
            ZEVO_RESULT result = match->setData(node->mData, length);
            node->freeNode();
            if (result != ZEVO_OK)
                return result;
        } else {
            addTail(node);
        }
    }
    return ZEVO_OK;
}

void Metadata::count(int* countOut, int* updatedOut) const
{
    int n = 0, u = 0;
    for (const Metadata* node = mNext; node != this; node = node->mNext) {
        n++;
        if (node->mUpdated)
            u++;
    }
    if (countOut)
        *countOut = n;
    if (updatedOut)
        *updatedOut = u;
}

void Metadata::release()
{
    while (mNext != this) {
        Metadata* node = mNext;
        node->unlink();
        node->freeNode();
    }
    freeNode();
}

} // namespace Zevo
