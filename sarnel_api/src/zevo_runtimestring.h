// The runtime's heap string: pooled characters with their terminator; an empty string may hold no data.
#pragma once

#include "zevo_array.h"

namespace Zevo {

class RuntimeString
{
public:
    RuntimeString() = default;
    /// A null pointer logs "str" and leaves the string empty; the copy's result is not reported.
    explicit RuntimeString(const char* str);
    RuntimeString(const RuntimeString&) = delete;
    RuntimeString& operator=(const RuntimeString&) = delete;

    /// Copies `str` (never null); 28 when it reaches 1 MiB with its terminator, 38 when memory runs out.
    ZEVO_RESULT assign(const char* str);
    const char* c_str() const { return mData.count() ? mData.data() : ""; }
    int length() const { return mData.count() ? mData.count() - 1 : 0; }
    bool isEmpty() const { return length() == 0; }
    void clear() { mData.clear(); }

private:
    DynamicArray<char> mData;
};

} // namespace Zevo
