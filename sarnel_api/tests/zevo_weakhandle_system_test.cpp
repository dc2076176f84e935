/*
 * Tests the weak handle system: 32-bit handles that resolve to a target through a slot table and
 * turn invalid once the target is released. A handle is taken with allocHandle, resolved by the
 * lookup functions and given back with releaseHandle, between an init and a shutdown of one
 * manager's share. Shutdown refuses while a handle is live, so the tests release what they take.
 * The expected values rest on the bit layout of a handle, on pages of 8,192 slots and on a reserve
 * of 1,024 slots.
 */
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_test_support.h"
#include "zevo_weakhandle_system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

using namespace Zevo;

namespace {

/// A manager share of its own (slot 6, which no runtime of these tests reaches), shut down at the end.
class WeakHandles : public ::testing::Test
{
protected:
    static const int kIndex = 6;
    void SetUp() override { ASSERT_EQ(WeakHandleSystem::init(kIndex, 65536), ZEVO_OK); }
    void TearDown() override
    {
        // Handles have to go back before shutdown, which fails while one is live. Only the targets
        // in mTargets are covered here; a test that gives a handle to a local target must release
        // it itself.
        for (WeakHandleTarget& target : mTargets) {
            if (target.mHandleBits) {
                EXPECT_EQ(WeakHandleSystem::releaseHandle(&target), ZEVO_OK);
            }
        }
        EXPECT_EQ(WeakHandleSystem::shutdown(kIndex), ZEVO_OK);
    }
    /// Gives `count` more targets handles.
    void allocate(size_t count)
    {
        const size_t start = mTargets.size();
        // Growing stays within the reserved 16,384 elements, so targets that already have handles
        // keep their addresses.
        mTargets.resize(start + count);
        for (size_t i = start; i < mTargets.size(); i++)
            ASSERT_EQ(WeakHandleSystem::allocHandle(kIndex, &mTargets[i]), ZEVO_OK) << i;
    }
    // Reserved up front: the slots point at the elements, which must not move.
    std::vector<WeakHandleTarget> mTargets = [] {
        std::vector<WeakHandleTarget> v;
        v.reserve(16384);
        return v;
    }();
};

TEST_F(WeakHandles, HandlesCarryPageManagerSlotAndSerial)
{
    WeakHandleTarget first;
    ASSERT_EQ(WeakHandleSystem::allocHandle(kIndex, &first), ZEVO_OK);
    // From the lowest bit up, a handle holds 5 bits of page, 3 of manager, 13 of slot and 11 of
    // serial. Manager 6 gives 6 << 5 = 0xC0 and serial 1 gives 1 << 21 = 0x200000, together
    // 0x2000C0.
    EXPECT_EQ(first.mHandleBits, 0x200000u | (uint32_t)kIndex << 5) << "serial 1, slot 0, page 0";
    WeakHandleTarget* found = nullptr;
    ASSERT_EQ(WeakHandleSystem::lookup(first.mHandleBits, &found), ZEVO_OK);
    EXPECT_EQ(found, &first);
    // Kept because releasing sets the target's own bits to 0.
    const uint32_t stale = first.mHandleBits;
    ASSERT_EQ(WeakHandleSystem::releaseHandle(&first), ZEVO_OK);
    EXPECT_EQ(first.mHandleBits, 0u);
    EXPECT_EQ(WeakHandleSystem::lookup(stale, nullptr), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(WeakHandleSystem::releaseHandle(&first), ZEVO_OK) << "a target without handle: nothing to do";

    // The freed slot queues behind all others: slots 1 to 8191, then slot 0 again with serial 2.
    allocate(8191);
    EXPECT_EQ(mTargets.front().mHandleBits, 0x200100u | (uint32_t)kIndex << 5);
    EXPECT_EQ(mTargets.back().mHandleBits, 0x200000u | 8191u << 8 | (uint32_t)kIndex << 5);
    WeakHandleTarget again;
    ASSERT_EQ(WeakHandleSystem::allocHandle(kIndex, &again), ZEVO_OK);
    // The mask drops the three manager bits, leaving serial 2 at bit 21 and zeros for slot and
    // page. Slot 0 was queued before page 1 brought its slots, so it is handed out ahead of them.
    EXPECT_EQ(again.mHandleBits & ~0xE0u, 0x400000u) << "slot 0 with serial 2 (page 1 was added on the way)";
    // The old handle names the same slot but serial 1, so reuse of the slot does not bring it back
    // to life.
    EXPECT_EQ(WeakHandleSystem::lookup(stale, nullptr), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(WeakHandleSystem::releaseHandle(&again), ZEVO_OK);
}

// The kind is passed to the base when the target is built, and the same constant tells lookupAs
// which kind the caller expects.
struct BankTarget : WeakHandleTarget
{
    static constexpr HandleKind HANDLE_KIND = HandleKind::Bank;
    BankTarget() : WeakHandleTarget(HANDLE_KIND) { }
};

struct ReplayTarget : WeakHandleTarget
{
    static constexpr HandleKind HANDLE_KIND = HandleKind::CommandReplay;
    ReplayTarget() : WeakHandleTarget(HANDLE_KIND) { }
};

// A typed lookup passes only a target of its own kind; the object lookup steps back from that target alone.
TEST_F(WeakHandles, ATypedLookupRefusesATargetOfAnotherKind)
{
    BankTarget bank;
    WeakHandleTarget untagged;
    ASSERT_EQ(WeakHandleSystem::allocHandle(kIndex, &bank), ZEVO_OK);
    ASSERT_EQ(WeakHandleSystem::allocHandle(kIndex, &untagged), ZEVO_OK);
    BankTarget* asBank = nullptr;
    // Starts as a non-null pointer so that the null seen below proves that a refused lookup clears
    // the result.
    ReplayTarget* asReplay = (ReplayTarget*)&untagged;
    EXPECT_EQ(WeakHandleSystem::lookupAs(bank.mHandleBits, &asBank), ZEVO_OK);
    EXPECT_EQ(asBank, &bank);
    EXPECT_EQ(WeakHandleSystem::lookupAs(bank.mHandleBits, &asReplay), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(asReplay, nullptr);
    EXPECT_EQ(WeakHandleSystem::lookupAs(untagged.mHandleBits, &asBank), ZEVO_ERR_INVALID_HANDLE)
        << "a target that never set its kind is no bank";
    void* object = &bank;
    EXPECT_EQ(WeakHandleSystem::lookupObject(bank.mHandleBits, HandleKind::EventInstance, &object),
              ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(WeakHandleSystem::lookupObject(bank.mHandleBits, HandleKind::Bank, &object), ZEVO_OK);
    // lookupObject answers with the address one pointer size before the target. Only the address
    // is compared; it must not be dereferenced here, as no object begins there.
    EXPECT_EQ(object, (char*)&bank - sizeof(void*));
    const uint32_t stale = bank.mHandleBits;
    ASSERT_EQ(WeakHandleSystem::releaseHandle(&bank), ZEVO_OK);
    EXPECT_EQ(WeakHandleSystem::lookupAs(stale, &asBank), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(WeakHandleSystem::releaseHandle(&untagged), ZEVO_OK);
}

// The update thread frees an object right after releasing its handle while another thread may still be asking
// about that handle: lookups decide from the slot alone. Here the target's memory cannot even be read.
TEST_F(WeakHandles, LookupsNeverReadTheTarget)
{
    // mprotect works on whole pages, so the target gets one to itself and nothing else becomes
    // unreadable with it.
    const size_t pageSize = (size_t)sysconf(_SC_PAGESIZE);
    void* page = mmap(nullptr, pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    BankTarget* bank = new (page) BankTarget();
    ASSERT_EQ(WeakHandleSystem::allocHandle(kIndex, bank), ZEVO_OK);
    const uint32_t handle = bank->mHandleBits;
    // From here on a single read of the target would crash the process, so a lookup that passes
    // has used the slot alone, even for the check of the kind.
    ASSERT_EQ(mprotect(page, pageSize, PROT_NONE), 0);
    WeakHandleTarget* found = nullptr;
    EXPECT_EQ(WeakHandleSystem::lookup(handle, &found), ZEVO_OK);
    EXPECT_EQ(found, bank);
    BankTarget* asBank = nullptr;
    ReplayTarget* asReplay = nullptr;
    EXPECT_EQ(WeakHandleSystem::lookupAs(handle, &asBank), ZEVO_OK);
    EXPECT_EQ(asBank, bank);
    EXPECT_EQ(WeakHandleSystem::lookupAs(handle, &asReplay), ZEVO_ERR_INVALID_HANDLE);
    // Adding 1 << 21 raises the serial from 1 to 2 and leaves page, manager and slot alone, so
    // only the comparison of serials can refuse it.
    EXPECT_EQ(WeakHandleSystem::lookup(handle + (1u << 21), nullptr), ZEVO_ERR_INVALID_HANDLE) << "another serial";
    // releaseHandle sets the target's handle bits to 0, so the page has to be writable for this
    // one call.
    ASSERT_EQ(mprotect(page, pageSize, PROT_READ | PROT_WRITE), 0);
    ASSERT_EQ(WeakHandleSystem::releaseHandle(bank), ZEVO_OK);
    ASSERT_EQ(mprotect(page, pageSize, PROT_NONE), 0);
    EXPECT_EQ(WeakHandleSystem::lookup(handle, nullptr), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(WeakHandleSystem::lookupAs(handle, &asBank), ZEVO_ERR_INVALID_HANDLE);
    // The slot's next handle names the next target only.
    BankTarget next;
    ASSERT_EQ(WeakHandleSystem::allocHandle(kIndex, &next), ZEVO_OK);
    EXPECT_EQ(WeakHandleSystem::lookup(handle, nullptr), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(WeakHandleSystem::releaseHandle(&next), ZEVO_OK);
    EXPECT_EQ(munmap(page, pageSize), 0);
}

// The same on two threads, as the tool asks whether a released instance's handle is still valid: a checked
// build (ThreadSanitizer) reports any read of the freed targets.
TEST_F(WeakHandles, AHandlePolledWhileItsTargetIsReleasedAndFreedTurnsInvalid)
{
    // 0 means that nothing has been published yet; the poller skips it.
    std::atomic<uint32_t> published { 0 };
    std::atomic<bool> done { false };
    // The poller ignores the result, since the target may be released at any moment and both
    // answers are right. It must not follow the pointer it gets, which may already be freed.
    std::thread poller([&] {
        while (!done.load(std::memory_order_acquire)) {
            const uint32_t handle = published.load(std::memory_order_acquire);
            BankTarget* bank = nullptr;
            if (handle)
                WeakHandleSystem::lookupAs(handle, &bank);
        }
    });
    std::vector<uint32_t> released;
    for (int i = 0; i < 20000; i++) {
        BankTarget* bank = new BankTarget();
        ASSERT_EQ(WeakHandleSystem::allocHandle(kIndex, bank), ZEVO_OK);
        // Published while the handle is live and left there after the release and the delete, so
        // the poller keeps asking about a dead target until the next round.
        published.store(bank->mHandleBits, std::memory_order_release);
        // Keeps 20 of the 20,000 handles. The allocations go round the 8,192 slots more than
        // twice, so the early ones are checked after their slots have been reused with later
        // serials.
        if (i % 1000 == 0)
            released.push_back(bank->mHandleBits);
        ASSERT_EQ(WeakHandleSystem::releaseHandle(bank), ZEVO_OK);
        delete bank;
    }
    done.store(true, std::memory_order_release);
    // After the join this thread is the only user of the share, so the checks below see a settled
    // state.
    poller.join();
    for (uint32_t handle : released)
        EXPECT_EQ(WeakHandleSystem::lookup(handle, nullptr), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(WeakHandleSystem::lookup(published.load(), nullptr), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(WeakHandleSystem::stats(kIndex).live, 0u);
}

TEST_F(WeakHandles, ASecondPageComesBeforeTheReserveIsReached)
{
    // The count before the allocation decides: for the 7,168th handle 7,167 + 1,024 = 8,191 is
    // still below the page's 8,192, and one page is enough.
    allocate(7168);
    EXPECT_EQ(WeakHandleSystem::stats(kIndex).pages, 1);
    allocate(1);
    EXPECT_EQ(WeakHandleSystem::stats(kIndex).pages, 2) << "7,168 live + 1,024 reserve reach 8,192";
    EXPECT_EQ(WeakHandleSystem::stats(kIndex).capacity, 16384u);
    EXPECT_EQ(WeakHandleSystem::stats(kIndex).live, 7169u);
    for (const WeakHandleTarget& target : mTargets)
        ASSERT_EQ(WeakHandleSystem::lookup(target.mHandleBits, nullptr), ZEVO_OK) << "handles never move";
}

TEST_F(WeakHandles, TheSerialWrapsToOneAfter2047Reuses)
{
    // One target taken and given back again and again walks the free list of the page, so slot 0 comes
    // round every 8,192 allocations, each time with the next serial: 1, 2, ..., 2047, then 1 again.
    WeakHandleTarget target;
    std::vector<uint32_t> serials;
    // 2,049 visits to slot 0 cover all 2,047 serials and two more after the wrap. That takes 2,048
    // * 8,192 + 1 = 16,777,217 allocations.
    while (serials.size() < 2049) {
        ASSERT_EQ(WeakHandleSystem::allocHandle(kIndex, &target), ZEVO_OK);
        // Shifting by 8 and keeping 13 bits gives the slot; what lies above bit 20 is the serial.
        // The page can be ignored because a single live handle never calls for a second one.
        if (((target.mHandleBits >> 8) & 0x1FFFu) == 0)
            serials.push_back(target.mHandleBits >> 21);
        ASSERT_EQ(WeakHandleSystem::releaseHandle(&target), ZEVO_OK);
    }
    EXPECT_EQ(serials[0], 1u);
    EXPECT_EQ(serials[1], 2u);
    EXPECT_EQ(serials[2046], 2047u);
    EXPECT_EQ(serials[2047], 1u) << "serial 0 is skipped";
    EXPECT_EQ(serials[2048], 2u);
    EXPECT_EQ(WeakHandleSystem::stats(kIndex).pages, 1);
}

TEST_F(WeakHandles, SystemHandlesNameTheirManagerAndNoObject)
{
    // The mask leaves the serial bits out of the comparison.
    EXPECT_EQ(WeakHandleSystem::systemHandleOf(3) & 0x1fffffu, 0x1fff7fu) << "page 31, slot 8191, slot 3";
    EXPECT_EQ(WeakHandleSystem::lookup(0x1fff7fu, nullptr), ZEVO_ERR_INVALID_HANDLE);
    Manager* manager = nullptr;
    EXPECT_EQ(WeakHandleSystem::lookupManager(0x1fff7fu, &manager), ZEVO_ERR_INVALID_HANDLE)
        << "no runtime in slot 3";
    EXPECT_EQ(manager, nullptr);
    EXPECT_EQ(WeakHandleSystem::lookupManager(0, &manager), ZEVO_ERR_INVALID_HANDLE);
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    // A missing result pointer is reported as a bad parameter, ahead of the invalid handle that
    // the same value gives above.
    EXPECT_EQ(WeakHandleSystem::lookupManager(0x1fff7fu, nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_TRUE(log.contains("assertion: 'result' failed"));
}

TEST_F(WeakHandles, ShutdownWithALiveHandleFreesNothing)
{
    allocate(1);
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(WeakHandleSystem::shutdown(kIndex), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(log.contains("data->mHandleAllocatedCount == 0"));
    // The refused shutdown has left the share working: the live handle still resolves.
    EXPECT_EQ(WeakHandleSystem::lookup(mTargets[0].mHandleBits, nullptr), ZEVO_OK);
    // Retargeting points the slot at the object that now carries the handle.
    WeakHandleTarget moved;
    // For a moment two targets carry the same bits; the slot goes on naming the old one until
    // retarget is called.
    moved.mHandleBits = mTargets[0].mHandleBits;
    ASSERT_EQ(WeakHandleSystem::retarget(&moved), ZEVO_OK);
    WeakHandleTarget* found = nullptr;
    ASSERT_EQ(WeakHandleSystem::lookup(moved.mHandleBits, &found), ZEVO_OK);
    EXPECT_EQ(found, &moved);
    // The slot has to point back at the element before the test ends: moved is a local about to
    // disappear, and TearDown releases the handle through mTargets.
    mTargets[0] = moved;
    ASSERT_EQ(WeakHandleSystem::retarget(&mTargets[0]), ZEVO_OK);
}

TEST(WeakHandleSizes, TheInitialSizeGivesWholePagesAndAtLeastOne)
{
    const unsigned int poolAtStart = gGlobals->mMemPool->getCurrentAlloced();
    struct Case
    {
        // A page takes 65,536 bytes for 8,192 slots. Sizes are rounded up, so 65,537 needs two
        // pages, and 0 still gives one.
        int bytes;
        int pages;
    } cases[] = { { 0, 1 }, { 1, 1 }, { 65536, 1 }, { 65537, 2 }, { 3 * 65536, 3 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        ASSERT_EQ(WeakHandleSystem::init(6, c.bytes), ZEVO_OK);
        EXPECT_EQ(WeakHandleSystem::stats(6).pages, c.pages);
        EXPECT_EQ(WeakHandleSystem::stats(6).capacity, (uint32_t)(8192 * c.pages));
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        // The refused second init leaves the first one intact, as the successful shutdown after it
        // shows.
        EXPECT_EQ(WeakHandleSystem::init(6, c.bytes), ZEVO_ERR_INTERNAL) << "already initialised";
        EXPECT_EQ(WeakHandleSystem::shutdown(6), ZEVO_OK);
    }
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), poolAtStart);
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    // The three manager bits of a handle can name 0 to 7, so 8 is the first index out of range.
    // Nothing was set up, so no shutdown follows.
    EXPECT_EQ(WeakHandleSystem::init(8, 0), ZEVO_ERR_MEMORY);
    EXPECT_TRUE(log.contains("managerIndex >= 0 && managerIndex < WEAKHANDLE_MAX_MANAGERS"));
}

TEST(WeakHandleLimits, AFullShareRefusesOnceTheReserveIsAllThatIsLeft)
{
    ASSERT_EQ(WeakHandleSystem::init(6, 0), ZEVO_OK);
    // 262,144 is 32 pages of 8,192 slots. The vector has its full size from the start, because the
    // slots point at its elements.
    std::vector<WeakHandleTarget> targets(262144);
    size_t live = 0;
    ZEVO_RESULT result = ZEVO_OK;
    {
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        // The bound is tested first, so no element past the end is touched, and live counts only
        // the allocations that succeeded.
        while (live < targets.size() && (result = WeakHandleSystem::allocHandle(6, &targets[live])) == ZEVO_OK)
            live++;
        EXPECT_TRUE(log.contains("data->mPagesAllocated < WEAKHANDLE_MAX_PAGES"));
    }
    EXPECT_EQ(result, ZEVO_ERR_MEMORY);
    EXPECT_EQ(live, 261120u) << "32 pages less the 1,024 reserved slots";
    // Stops at live: the target whose allocation failed has no handle to give back.
    for (size_t i = 0; i < live; i++)
        ASSERT_EQ(WeakHandleSystem::releaseHandle(&targets[i]), ZEVO_OK);
    EXPECT_EQ(WeakHandleSystem::shutdown(6), ZEVO_OK);
}

} // namespace
