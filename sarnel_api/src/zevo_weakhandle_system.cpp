#include "zevo_weakhandle_system.h"

#include "zevo_debug.h"
#include "zevo_memory.h"
#include "zevo_os_misc.h"
#include "zevo_runtime_manager.h"

#include <string.h>

namespace Zevo {
namespace WeakHandleSystem {

namespace {

const int PAGE_BYTES = SLOTS_PER_PAGE * 8;

// A slot word is either its live target (low bit 0): the target's address (bits 0-47), its handle's serial
// (bits 48-58) and kind (bits 59-61); or a free link (low bit 1) holding the page (bits 1-5) and slot + 1
// (bits 6-19) of the next free slot and the serial (bits 20-30) that the slot's next handle carries. Slot
// words are atomic: lookups read them without the lock and decide from the word alone, never reading the
// target, which the update thread may be freeing right after its handle's release.
typedef uint64_t SlotWord;

const SlotWord ADDRESS_MASK = ((SlotWord)1 << 48) - 1;

struct ManagerData
{
    SlotWord head;
    SlotWord tail;
    uint32_t capacity;
    uint32_t live;
    uint32_t peak;
    int32_t pages;
    uint32_t managerIndex;
};

SlotWord* sPages[MAX_MANAGERS * MAX_PAGES];
ManagerData sManagers[MAX_MANAGERS];

const uint32_t SERIALS = 2047;
/// Per slot: the serial of the runtime there (0 while there is none), the serial the next one starts at, and
/// how far past its own the serials the runtime handed out reached.
uint32_t sRuntimeSerial[MAX_MANAGERS];
uint32_t sNextSerial[MAX_MANAGERS];
uint32_t sSerialSpan[MAX_MANAGERS];

/// The serial `distance` steps after `serial`, both in 1 ... 2047.
inline uint32_t serialAfter(uint32_t serial, uint32_t distance)
{
    return (serial - 1 + distance) % SERIALS + 1;
}
inline uint32_t firstSerial(int managerIndex)
{
    return sRuntimeSerial[managerIndex] ? sRuntimeSerial[managerIndex] : 1;
}

inline SlotWord loadWord(const SlotWord* word) { return __atomic_load_n(word, __ATOMIC_ACQUIRE); }
inline void storeWord(SlotWord* word, SlotWord value) { __atomic_store_n(word, value, __ATOMIC_RELEASE); }

inline SlotWord link(int page, int nextSlotPlusOne, uint32_t serial)
{
    return 1u | ((SlotWord)page << 1) | ((SlotWord)nextSlotPlusOne << 6) | ((SlotWord)serial << 20);
}
/// 0 when the target's address does not fit the word (never on user-space x86-64 and AArch64 addresses).
inline SlotWord liveWord(const WeakHandleTarget* target, uint32_t handle)
{
    const SlotWord address = (SlotWord)(uintptr_t)target;
    if ((address & ~ADDRESS_MASK) != 0 || (address & 1u) != 0 || (uint32_t)target->mHandleKind > 7)
        return 0;
    return address | (SlotWord)(handle >> 21) << 48 | (SlotWord)target->mHandleKind << 59;
}
inline WeakHandleTarget* liveTarget(SlotWord word) { return (WeakHandleTarget*)(uintptr_t)(word & ADDRESS_MASK); }
inline uint32_t liveSerial(SlotWord word) { return (uint32_t)((word >> 48) & 0x7ff); }
inline HandleKind liveKind(SlotWord word) { return (HandleKind)((word >> 59) & 7); }

inline int linkPage(SlotWord word) { return (int)((word >> 1) & 0x1f); }
inline int linkSlot(SlotWord word) { return (int)((word >> 6) & 0x3fff) - 1; }
inline uint32_t linkSerial(SlotWord word) { return (uint32_t)((word >> 20) & 0x7ff); }

SlotWord* slotOf(int managerIndex, int page, int slot)
{
    SlotWord* base = __atomic_load_n(&sPages[managerIndex * MAX_PAGES + page], __ATOMIC_ACQUIRE);
    return base ? base + slot : nullptr;
}

ZEVO_RESULT appendFreeSlot(ManagerData* data, int page, int slot, uint32_t serial)
{
    if (!(data->tail & 1u))
        return ZEVO_ERR_INTERNAL;
    SlotWord* word = slotOf((int)data->managerIndex, page, slot);
    if (!word)
        return ZEVO_ERR_INTERNAL;
    storeWord(word, link(0, 0, serial));
    const SlotWord oldTail = data->tail;
    data->tail = link(page, slot + 1, serial);
    const int oldTailSlot = linkSlot(oldTail);
    if (oldTailSlot >= 0) {
        SlotWord* previous = slotOf((int)data->managerIndex, linkPage(oldTail), oldTailSlot);
        const SlotWord before = previous ? loadWord(previous) : 0;
        if (!(before & 1u))
            return ZEVO_ERR_INTERNAL;
        if (linkSlot(before) != -1) {
            ZEVO_ASSERT_FAILED("oldTailIndex == -1");
            return ZEVO_ERR_INTERNAL;
        }
        storeWord(previous, link(page, slot + 1, linkSerial(before)));
    }
    return ZEVO_OK;
}

ZEVO_RESULT addPage(ManagerData* data)
{
    if (data->pages >= MAX_PAGES) {
        ZEVO_ASSERT_FAILED("data->mPagesAllocated < WEAKHANDLE_MAX_PAGES");
        return ZEVO_ERR_MEMORY;
    }
    const int page = data->pages;
    SlotWord** entry = &sPages[data->managerIndex * MAX_PAGES + (uint32_t)page];
    if (*entry) {
        ZEVO_ASSERT_FAILED("s_weakSystemPages[newPageManagerIdx] == 0");
        return ZEVO_ERR_INTERNAL;
    }
    SlotWord* memory = (SlotWord*)ZEVO_Memory_Calloc(PAGE_BYTES);
    if (!memory) {
        ZEVO_ASSERT_FAILED("s_weakSystemPages[newPageManagerIdx]");
        return ZEVO_ERR_MEMORY;
    }
    __atomic_store_n(entry, memory, __ATOMIC_RELEASE);
    data->pages++;
    const uint32_t serial = firstSerial((int)data->managerIndex);
    for (int slot = 0; slot < SLOTS_PER_PAGE; slot++)
        ZEVO_CHECK_RESULT(appendFreeSlot(data, page, slot, serial));
    data->capacity += SLOTS_PER_PAGE;
    return ZEVO_OK;
}

} // namespace

void beginRuntime(int managerIndex)
{
    if (!(managerIndex >= 0 && managerIndex < MAX_MANAGERS))
        return;
    sRuntimeSerial[managerIndex] = sNextSerial[managerIndex] ? sNextSerial[managerIndex] : 1;
    sSerialSpan[managerIndex] = 0;
}

uint32_t systemHandleOf(int managerIndex)
{
    const uint32_t serial
        = managerIndex >= 0 && managerIndex < MAX_MANAGERS ? sRuntimeSerial[managerIndex] : 0;
    return serial << 21 | ((uint32_t)managerIndex << 5) | 0x1fff1fu;
}

ZEVO_RESULT init(int managerIndex, int initialBytes)
{
    if (!(managerIndex >= 0 && managerIndex < MAX_MANAGERS)) {
        ZEVO_ASSERT_FAILED("managerIndex >= 0 && managerIndex < WEAKHANDLE_MAX_MANAGERS");
        return ZEVO_ERR_MEMORY;
    }
    ManagerData* data = &sManagers[managerIndex];
    if (data->pages != 0) {
        ZEVO_ASSERT_FAILED("data->mPagesAllocated == 0");
        return ZEVO_ERR_INTERNAL;
    }
    data->head = link(0, 1, 0);
    data->tail = link(0, 0, 0);
    data->capacity = data->live = data->peak = 0;
    data->managerIndex = (uint32_t)managerIndex;
    int budget = initialBytes;
    do {
        ZEVO_CHECK_RESULT(addPage(data));
        budget -= PAGE_BYTES;
    } while (budget > 0);
    return ZEVO_OK;
}

ZEVO_RESULT shutdown(int managerIndex)
{
    if (!(managerIndex >= 0 && managerIndex < MAX_MANAGERS)) {
        ZEVO_ASSERT_FAILED("managerIndex >= 0 && managerIndex < WEAKHANDLE_MAX_MANAGERS");
        return ZEVO_ERR_INTERNAL;
    }
    ManagerData* data = &sManagers[managerIndex];
    if (data->live != 0) {
        ZEVO_ASSERT_FAILED("data->mHandleAllocatedCount == 0");
        return ZEVO_ERR_INTERNAL;
    }
    // The next runtime in the slot starts past every serial this one handed out.
    sNextSerial[managerIndex] = serialAfter(firstSerial(managerIndex), sSerialSpan[managerIndex] + 1);
    sRuntimeSerial[managerIndex] = 0;
    for (int page = 0; page < MAX_PAGES; page++) {
        SlotWord** entry = &sPages[managerIndex * MAX_PAGES + page];
        SlotWord* memory = *entry;
        __atomic_store_n(entry, (SlotWord*)nullptr, __ATOMIC_RELEASE);
        if (memory)
            ZEVO_Memory_Free(memory);
    }
    data->capacity = data->live = data->peak = 0;
    data->pages = 0;
    return ZEVO_OK;
}

ZEVO_RESULT allocHandle(int managerIndex, WeakHandleTarget* target)
{
    if (!target) {
        ZEVO_ASSERT_FAILED("inst");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (target->mHandleBits != 0) {
        ZEVO_ASSERT_FAILED("inst->mHandleBits == 0");
        return ZEVO_ERR_INTERNAL;
    }
    if (!(managerIndex >= 0 && managerIndex < MAX_MANAGERS))
        return ZEVO_ERR_INVALID_PARAM;
    ManagerData* data = &sManagers[managerIndex];
    if (data->pages <= 0) {
        ZEVO_ASSERT_FAILED("data->mPagesAllocated > 0");
        return ZEVO_ERR_INTERNAL;
    }
    if (data->live + RESERVE_SLOTS >= data->capacity)
        ZEVO_CHECK_RESULT(addPage(data));
    if (!(data->head & 1u))
        return ZEVO_ERR_INTERNAL;
    const int page = linkPage(data->head);
    const int slot = linkSlot(data->head);
    SlotWord* word = slot >= 0 ? slotOf(managerIndex, page, slot) : nullptr;
    const SlotWord free = word ? loadWord(word) : 0;
    if (!(free & 1u))
        return ZEVO_ERR_INTERNAL;
    if (linkSlot(free) == -1) {
        ZEVO_ASSERT_FAILED("nextIndex != -1");
        return ZEVO_ERR_INTERNAL;
    }
    const uint32_t serial = linkSerial(free);
    const uint32_t span = (serial + SERIALS - firstSerial(managerIndex)) % SERIALS;
    if (span > sSerialSpan[managerIndex])
        sSerialSpan[managerIndex] = span;
    const uint32_t handle = serial << 21 | (uint32_t)slot << 8 | (uint32_t)managerIndex << 5 | (uint32_t)page;
    const SlotWord live = liveWord(target, handle);
    if (live == 0) {
        ZEVO_ASSERT_FAILED("target address fits the slot word");
        return ZEVO_ERR_INTERNAL;
    }
    data->live++;
    data->head = link(linkPage(free), linkSlot(free) + 1, 0);
    if (data->live > data->peak)
        data->peak = data->live;
    __atomic_store_n(&target->mHandleBits, handle, __ATOMIC_RELEASE);
    storeWord(word, live);
    return ZEVO_OK;
}

namespace {

/// The slot word of a live handle's target, checked as release and retarget need it.
ZEVO_RESULT liveSlot(uint32_t handle, ManagerData** data, SlotWord** word)
{
    const int managerIndex = (int)((handle >> 5) & 7);
    *data = &sManagers[managerIndex];
    if ((*data)->live == 0) {
        ZEVO_ASSERT_FAILED("data->mHandleAllocatedCount > 0");
        return ZEVO_ERR_INTERNAL;
    }
    *word = slotOf(managerIndex, (int)(handle & 0x1f), (int)((handle >> 8) & 0x1fff));
    if (!*word) {
        ZEVO_ASSERT_FAILED("s_weakSystemPages[pageManagerIndex]");
        return ZEVO_ERR_INTERNAL;
    }
    return ZEVO_OK;
}

} // namespace

ZEVO_RESULT releaseHandle(WeakHandleTarget* target)
{
    if (!target) {
        ZEVO_ASSERT_FAILED("inst");
        return ZEVO_ERR_INTERNAL;
    }
    const uint32_t handle = target->mHandleBits;
    if (handle == 0)
        return ZEVO_OK;
    ManagerData* data = nullptr;
    SlotWord* word = nullptr;
    ZEVO_CHECK_RESULT(liveSlot(handle, &data, &word));
    const SlotWord current = loadWord(word);
    if ((current & 1u) || liveTarget(current) != target) {
        ZEVO_ASSERT_FAILED("entry.mTarget == inst");
        return ZEVO_ERR_INTERNAL;
    }
    uint32_t serial = handle >> 21;
    serial = serial >= 2047 ? 1 : serial + 1;
    ZEVO_CHECK_RESULT(appendFreeSlot(data, (int)(handle & 0x1f), (int)((handle >> 8) & 0x1fff), serial));
    data->live--;
    __atomic_store_n(&target->mHandleBits, 0u, __ATOMIC_RELEASE);
    return ZEVO_OK;
}

ZEVO_RESULT retarget(WeakHandleTarget* target)
{
    if (!target) {
        ZEVO_ASSERT_FAILED("inst");
        return ZEVO_ERR_INTERNAL;
    }
    if (target->mHandleBits == 0)
        return ZEVO_OK;
    ManagerData* data = nullptr;
    SlotWord* word = nullptr;
    ZEVO_CHECK_RESULT(liveSlot(target->mHandleBits, &data, &word));
    const SlotWord live = liveWord(target, target->mHandleBits);
    if (live == 0) {
        ZEVO_ASSERT_FAILED("target address fits the slot word");
        return ZEVO_ERR_INTERNAL;
    }
    storeWord(word, live);
    return ZEVO_OK;
}

ZEVO_RESULT getHandle(const WeakHandleTarget* target, uint32_t* handle)
{
    if (!target) {
        ZEVO_ASSERT_FAILED("inst");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (!handle) {
        ZEVO_ASSERT_FAILED("result");
        return ZEVO_ERR_INVALID_PARAM;
    }
    const uint32_t bits = __atomic_load_n(&target->mHandleBits, __ATOMIC_ACQUIRE);
    if (bits == 0) {
        ZEVO_ASSERT_FAILED("inst->mHandleBits != 0");
        return ZEVO_ERR_INTERNAL;
    }
    *handle = bits;
    return ZEVO_OK;
}

namespace {

/// The live slot word that `handle` names, 0 when it names no live object.
inline SlotWord liveWordOf(uint32_t handle)
{
    SlotWord* base = __atomic_load_n(&sPages[handle & 0xff], __ATOMIC_ACQUIRE);
    if (!base)
        return 0;
    const SlotWord word = loadWord(base + ((handle >> 8) & 0x1fff));
    // The manager, page and slot are where the word was found; the serial tells a reused slot apart.
    if ((word & 1u) || liveSerial(word) != handle >> 21 || !liveTarget(word))
        return 0;
    return word;
}

} // namespace

ZEVO_RESULT lookup(uint32_t handle, WeakHandleTarget** target)
{
    const SlotWord word = liveWordOf(handle);
    if (word == 0)
        return ZEVO_ERR_INVALID_HANDLE;
    if (target)
        *target = liveTarget(word);
    return ZEVO_OK;
}

ZEVO_RESULT lookupChecked(uint32_t handle, WeakHandleTarget** target)
{
    if (!target) {
        ZEVO_ASSERT_FAILED("resultTarget");
        return ZEVO_ERR_INVALID_PARAM;
    }
    *target = nullptr;
    return lookup(handle, target);
}

ZEVO_RESULT lookupKind(uint32_t handle, HandleKind kind, WeakHandleTarget** target)
{
    const SlotWord word = liveWordOf(handle);
    const bool found = word != 0 && liveKind(word) == kind;
    if (target)
        *target = found ? liveTarget(word) : nullptr;
    return found ? ZEVO_OK : ZEVO_ERR_INVALID_HANDLE;
}

ZEVO_RESULT lookupObject(uint32_t handle, HandleKind kind, void** object)
{
    if (!object) {
        ZEVO_ASSERT_FAILED("resultTarget");
        return ZEVO_ERR_INVALID_PARAM;
    }
    *object = nullptr;
    WeakHandleTarget* target = nullptr;
    ZEVO_RESULT result = lookupKind(handle, kind, &target);
    if (result == ZEVO_OK)
        *object = (char*)target - sizeof(void*);
    return result;
}

ZEVO_RESULT lookupManager(uint32_t handle, Manager** manager)
{
    if (!manager) {
        ZEVO_ASSERT_FAILED("result");
        return ZEVO_ERR_INVALID_PARAM;
    }
    *manager = nullptr;
    if (handle == 0)
        return ZEVO_ERR_INVALID_HANDLE;
    const int managerIndex = (int)((handle >> 5) & 7);
    Manager* found = Manager::slot(managerIndex);
    // A system handle names its own runtime only, not a later one made in the same slot.
    if (!found || (isSystemHandle(handle) && handle >> 21 != sRuntimeSerial[managerIndex]))
        return ZEVO_ERR_INVALID_HANDLE;
    *manager = found;
    return ZEVO_OK;
}

ZEVO_RESULT systemHandle(const Manager* manager, uint32_t* handle)
{
    if (!manager) {
        ZEVO_ASSERT_FAILED("manager");
        return ZEVO_ERR_INTERNAL;
    }
    if (!handle) {
        ZEVO_ASSERT_FAILED("result");
        return ZEVO_ERR_INTERNAL;
    }
    *handle = systemHandleOf(manager->mManagerIndex);
    return ZEVO_OK;
}

namespace {

/// Per slot: the public calls in progress, whether the runtime is being released and by which thread. The
/// gates are static, so a call that raced the release never reads freed memory to learn it is refused.
struct Gate
{
    int inFlight;
    int closing;
    uintptr_t releaser;
};
Gate sGates[MAX_MANAGERS];
thread_local int tHeld[MAX_MANAGERS];
thread_local bool tRuntimeThread[MAX_MANAGERS];

uintptr_t threadKey()
{
    static thread_local char key;
    return (uintptr_t)&key;
}

} // namespace

PublicCall::PublicCall(uint32_t handle)
{
    if (handle == 0)
        return;
    const int index = (int)((handle >> 5) & 7);
    Gate& gate = sGates[index];
    // Counted before the flag is read, and the release sets the flag before it reads the count: either the
    // release waits for this call or this call sees it closing.
    __atomic_add_fetch(&gate.inFlight, 1, __ATOMIC_SEQ_CST);
    // The release's own thread, the runtime's update thread (which the release ends, delivering the last
    // callbacks) and a call nested in one admitted already (a callback of an update) go on.
    if (__atomic_load_n(&gate.closing, __ATOMIC_SEQ_CST) && tHeld[index] == 0 && !tRuntimeThread[index]
        && __atomic_load_n(&gate.releaser, __ATOMIC_SEQ_CST) != threadKey()) {
        __atomic_sub_fetch(&gate.inFlight, 1, __ATOMIC_SEQ_CST);
        mAdmitted = false;
        return;
    }
    ++tHeld[index];
    mSlot = index;
}

PublicCall::~PublicCall()
{
    if (mSlot < 0)
        return;
    --tHeld[mSlot];
    __atomic_sub_fetch(&sGates[mSlot].inFlight, 1, __ATOMIC_SEQ_CST);
}

void adoptRuntimeThread(int managerIndex)
{
    if (managerIndex >= 0 && managerIndex < MAX_MANAGERS)
        tRuntimeThread[managerIndex] = true;
}

void closeGate(int managerIndex)
{
    if (managerIndex < 0 || managerIndex >= MAX_MANAGERS)
        return;
    Gate& gate = sGates[managerIndex];
    __atomic_store_n(&gate.releaser, threadKey(), __ATOMIC_SEQ_CST);
    __atomic_store_n(&gate.closing, 1, __ATOMIC_SEQ_CST);
    // The calls of this thread (the release itself, and the call a callback of it came from) stay counted.
    while (__atomic_load_n(&gate.inFlight, __ATOMIC_SEQ_CST) > tHeld[managerIndex])
        ZEVO_OS_Time_Sleep(1);
}

void openGate(int managerIndex)
{
    if (managerIndex < 0 || managerIndex >= MAX_MANAGERS)
        return;
    __atomic_store_n(&sGates[managerIndex].closing, 0, __ATOMIC_SEQ_CST);
    __atomic_store_n(&sGates[managerIndex].releaser, (uintptr_t)0, __ATOMIC_SEQ_CST);
}

Stats stats(int managerIndex)
{
    Stats s = {};
    if (managerIndex >= 0 && managerIndex < MAX_MANAGERS) {
        const ManagerData& data = sManagers[managerIndex];
        s = Stats { data.capacity, data.live, data.peak, data.pages };
    }
    return s;
}

} // namespace WeakHandleSystem
} // namespace Zevo
