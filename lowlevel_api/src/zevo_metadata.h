// The tag list of a sound's codec: named, typed data from file headers or network streams, with an updated flag
// per tag so that a caller polling a live source sees what changed since it last read.
#pragma once

#include "zevo_common.h"
#include "zevo_sound.h"

namespace Zevo {

/// One tag; the list head is a node without name and data, and the list is circular through it.
class Metadata
{
public:
    /// Allocates an empty list head.
    static ZEVO_RESULT create(Metadata** head);

    /// Adds a tag (name and data copied; text data kinds get a zero terminator). With `unique`, a tag of the
    /// same name and kind takes the new data instead.
    ZEVO_RESULT addTag(int kind, const char* name, const void* data, unsigned int length, int dataKind, bool unique);
    /// The first updated tag (index < 0), the index-th tag of that name, or the index-th tag; clears its
    /// updated flag.
    ZEVO_RESULT findTag(const char* name, int index, ZEVO_TAGINFO* tag);
    /// Moves every tag of `source` into this list; unique ones update a tag of the same name. The caller frees
    /// the empty source head.
    ZEVO_RESULT merge(Metadata* source);
    /// Replaces the data with exactly `length` bytes (padded alike for text kinds) and marks the tag updated.
    ZEVO_RESULT setData(const void* data, unsigned int length);
    /// Counts the tags and the updated ones.
    void count(int* count, int* updated) const;
    /// Frees every tag and the head.
    void release();

    Metadata* mNext;
    Metadata* mPrev;
    int mKind;
    int mDataKind;
    char* mName;
    void* mData;
    unsigned int mDataLength;
    unsigned char mUpdated;
    unsigned char mUnique;

private:
    Metadata();
    void unlink();
    void addTail(Metadata* node);
    void freeNode();
};

} // namespace Zevo
