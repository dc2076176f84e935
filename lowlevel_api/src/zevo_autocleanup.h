// Scope guards that give memory back to the global pool unless released.
#pragma once

#include "zevo_memory.h"

#include <new>

namespace Zevo {

/// Frees the block to the global pool at the end of the scope.
template <typename T> class AutoFree
{
public:
    explicit AutoFree(T* ptr = nullptr) : mPtr(ptr) { }
    ~AutoFree()
    {
        if (mPtr)
            gGlobals->mMemPool->free(mPtr, ZEVO_SRC, __LINE__);
    }
    AutoFree(const AutoFree&) = delete;
    AutoFree& operator=(const AutoFree&) = delete;
    void set(T* ptr) { mPtr = ptr; }
    T* get() const { return mPtr; }
    /// Gives up ownership; the guard then does nothing.
    T* release()
    {
        T* ptr = mPtr;
        mPtr = nullptr;
        return ptr;
    }

private:
    T* mPtr;
};

/// Runs the destructor, then frees the memory, at the end of the scope.
template <typename T> class AutoDelete
{
public:
    explicit AutoDelete(T* ptr = nullptr) : mPtr(ptr) { }
    ~AutoDelete()
    {
        if (mPtr) {
            mPtr->~T();
            gGlobals->mMemPool->free(mPtr, ZEVO_SRC, __LINE__);
        }
    }
    AutoDelete(const AutoDelete&) = delete;
    AutoDelete& operator=(const AutoDelete&) = delete;
    void set(T* ptr) { mPtr = ptr; }
    T* get() const { return mPtr; }
    T* release()
    {
        T* ptr = mPtr;
        mPtr = nullptr;
        return ptr;
    }

private:
    T* mPtr;
};

/// Allocates and constructs a T from the global pool; null when memory runs out.
template <typename T, typename... Args> T* poolNew(const char* file, int line, Args&&... args)
{
    void* mem = gGlobals->mMemPool->alloc((int)sizeof(T), file, line, 0, true);
    if (!mem)
        return nullptr;
    return new (mem) T(static_cast<Args&&>(args)...);
}

/// Destroys and frees an object made by poolNew; null is ignored.
template <typename T> void poolDelete(T* object, const char* file, int line)
{
    if (!object)
        return;
    object->~T();
    gGlobals->mMemPool->free(object, file, line);
}

} // namespace Zevo

#define ZEVO_NEW(T) ::Zevo::poolNew<T>(ZEVO_SRC, __LINE__)
#define ZEVO_DELETE(object) ::Zevo::poolDelete(object, ZEVO_SRC, __LINE__)
