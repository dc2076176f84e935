// The root of every runtime model: magic word, type tag and holder count; the checked model pointer;
// allocation and destruction of models in the engine's memory pool.
#pragma once

#include "zevo_debug.h"
#include "zevo_guid.h"
#include "zevo_memory.h"

#include <new>
#include <utility>

namespace Zevo {

/// The type tag of every concrete model class; also the index of its repository and factory.
enum ModelType : uint16_t {
    ModelType_InputBus = 0,
    ModelType_GroupBus = 1,
    ModelType_ReturnBus = 2,
    ModelType_MasterBus = 3,
    ModelType_BuiltInEffect = 4,
    ModelType_PluginEffect = 5,
    ModelType_SendEffect = 6,
    ModelType_SideChainEffect = 7,
    ModelType_VCA = 8,
    ModelType_Timeline = 9,
    ModelType_ProgrammerInstrument = 10,
    ModelType_EffectInstrument = 11,
    ModelType_MultiInstrument = 12,
    ModelType_SpawningInstrument = 13,
    ModelType_EventInstrument = 14,
    ModelType_WaveformInstrument = 15,
    ModelType_LooseWaveformResource = 16,
    ModelType_BankWaveformResource = 17,
    ModelType_Controller = 18,
    ModelType_Modulator = 19,
    ModelType_Event = 20,
    ModelType_Snapshot = 21,
    ModelType_Parameter = 22,
    ModelType_ParameterLayout = 23,
    ModelType_Curve = 24,
    ModelType_Mapping = 25,
    ModelType_ToolBank = 26,
    ModelType_RuntimeBank = 27,
    ModelType_Count = 28
};

static_assert(ModelType_Count <= 256, "a model's type is kept in a byte");

static const uint32_t MAGIC_WORD = 0xB1E55ED1u;
static const uint32_t DEAD_WORD = 0xDEADF00Du;

/// Instance limit meaning "no limit".
static const int POLYPHONY_UNLIMITED = 2147483647;

class ModelBase
{
public:
    /// Leaves the dead word behind (a volatile store, so the compiler keeps it at the end of the lifetime).
    virtual ~ModelBase() { *static_cast<volatile uint32_t*>(&mMagic) = DEAD_WORD; }
    ModelBase(const ModelBase&) = delete;
    ModelBase& operator=(const ModelBase&) = delete;

    ModelType type() const { return (ModelType)mType; }
    uint16_t getRefCount() const { return mRefCount; }

    /// Whether the repository of its type holds this model under its id (not another of the same id): set
    /// and cleared by the repository, under its lock, so that a walk over a bank's models can tell without
    /// a lookup in the table every loaded bank shares.
    bool isRegistered() const { return mRegistered != 0; }

    uint32_t mMagic;
    uint8_t mType;
    uint8_t mRegistered;
    /// Holders of the model; changed only by the factories.
    uint16_t mRefCount;

protected:
    explicit ModelBase(ModelType type) : mMagic(MAGIC_WORD), mType((uint8_t)type), mRegistered(0), mRefCount(0) { }
};

/// A model pointer that tests its target before use; the tests only log.
template <typename T> class ModelPtr
{
public:
    ModelPtr(T* p = nullptr) : mPtr(p) { }

    T* operator->() const
    {
        if (!mPtr) {
            ZEVO_ASSERT_FAILED("mPtr");
            return mPtr;
        }
        check();
        return mPtr;
    }
    T& operator*() const { return *operator->(); }
    /// Null for a null pointer without a message; a non-null pointer has its magic word tested.
    T* get() const
    {
        if (mPtr)
            check();
        return mPtr;
    }

    T* mPtr;

private:
    void check() const
    {
        if (mPtr->mMagic != MAGIC_WORD)
            ZEVO_ASSERT_FAILED("mMagic == MAGIC_WORD");
    }
};

/// Allocates a model of class T from the pool and constructs it; null when the pool is exhausted.
template <typename T, typename... A> T* allocModel(const char* file, int line, A&&... args)
{
    void* memory = gGlobals->mMemPool->alloc((int)sizeof(T), file, line, 0, false);
    if (!memory)
        return nullptr;
    return new (memory) T(std::forward<A>(args)...);
}

/// Runs the model's virtual destructor and gives its memory back to the pool.
void destroyModel(ModelBase* model);

} // namespace Zevo
