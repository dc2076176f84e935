// Scope guards that give memory back to the global pool unless released.
#pragma once

#include "zevo_memory.h"

#include <new>
#include <stdint.h>
#include <string.h>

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

/// Room inside an owner for up to `N` objects of at most `Size` bytes that live no longer than it (most owners
/// have no more): each costs no block of the pool to make and to free. `makeIn` and `destroyIn` use a slot
/// when one is free and the pool beyond them, so the owner's code is the same either way. Raw storage, so
/// that an owner's header need not see the objects' types.
template <size_t Size, int N> class InlineSlots
{
    static_assert(N > 0 && N <= 32, "a mask of 32 bits");

public:
    InlineSlots() = default;
    InlineSlots(const InlineSlots&) = delete;
    InlineSlots& operator=(const InlineSlots&) = delete;

    /// A free slot, zeroed as the pool's blocks are, or null when all are taken.
    void* take()
    {
        for (int i = 0; i < N; i++)
            if (!(mTaken & (1u << i))) {
                mTaken |= 1u << i;
                memset(mStorage[i], 0, Size);
                // The zeros must stay for the object made here (a constructor that leaves a field to its
                // memory finds zero, as in a pool block): no compiler may drop them as stores before its
                // lifetime begins.
                asm volatile("" : : "r"(mStorage[i]) : "memory");
                return mStorage[i];
            }
        return nullptr;
    }
    /// Frees the slot `memory` is, or answers false when it is none of them.
    bool give(void* memory)
    {
        for (int i = 0; i < N; i++)
            if (memory == (void*)mStorage[i]) {
                mTaken &= ~(1u << i);
                return true;
            }
        return false;
    }
    int takenCount() const { return __builtin_popcount(mTaken); }

private:
    alignas(8) unsigned char mStorage[N][Size];
    uint32_t mTaken = 0;
};

/// Constructs a T in one of `room`, else from the global pool; null when memory runs out.
template <typename T, size_t Size, int N, typename... Args>
T* makeIn(InlineSlots<Size, N>& room, const char* file, int line, Args&&... args)
{
    static_assert(sizeof(T) <= Size && alignof(T) <= 8, "the slots hold a T");
    if (void* memory = room.take())
        return new (memory) T(static_cast<Args&&>(args)...);
    return poolNew<T>(file, line, static_cast<Args&&>(args)...);
}

/// Destroys an object made by `makeIn` with the same room; null is ignored.
template <typename T, size_t Size, int N>
void destroyIn(InlineSlots<Size, N>& room, T* object, const char* file, int line)
{
    if (!object)
        return;
    object->~T();
    if (!room.give(object))
        gGlobals->mMemPool->free(object, file, line);
}

} // namespace Zevo

#define ZEVO_NEW(T) ::Zevo::poolNew<T>(ZEVO_SRC, __LINE__)
#define ZEVO_DELETE(object) ::Zevo::poolDelete(object, ZEVO_SRC, __LINE__)
