// Scope guards that give memory back to the global pool unless released.
#pragma once

#include "zevo_memory.h"

#include <new>

namespace Zevo {

/// Holds one block of the global pool and gives it back at the end of the scope; one whose pointer was
/// released (or never set) does nothing. The free form returns the memory only, the delete form runs the
/// object's destructor first.
template <typename T, bool RunDestructor> class AutoCleanup
{
public:
    explicit AutoCleanup(T* ptr = nullptr) : mPtr(ptr) { }
    ~AutoCleanup()
    {
        if (!mPtr)
            return;
        if constexpr (RunDestructor)
            mPtr->~T();
        gGlobals->mMemPool->free(mPtr, ZEVO_SRC, __LINE__);
    }
    AutoCleanup(const AutoCleanup&) = delete;
    AutoCleanup& operator=(const AutoCleanup&) = delete;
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

/// Frees the block to the global pool at the end of the scope.
template <typename T> using AutoFree = AutoCleanup<T, false>;
/// Runs the destructor, then frees the memory, at the end of the scope.
template <typename T> using AutoDelete = AutoCleanup<T, true>;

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
