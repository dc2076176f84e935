/*
 * Counts, fails and logs the engine pool's allocations, and builds small sets of linked models for
 * the runtime tests. The pool calls plain functions, so the spy's counters and list sit at file
 * scope behind one mutex, and one PoolSpy may live at a time. The fixture makes a fresh model
 * manager for each test; its make functions link models by id, and timelineOf follows such a link.
 */
#include "runtime_test_support.h"

#include "zevo_busmodel.h"
#include "zevo_eventmodel.h"
#include "zevo_globals.h"
#include "zevo_memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace RuntimeTest {


namespace {

// The pool puts an 8-byte header in front of every block it hands out.
const size_t kPoolHeader = 8;

std::mutex sSpyMutex;
int sAllocations = 0;
int sFailAt = 0;
bool sFailed = false;
std::vector<void*>* sFreed = nullptr;

void* spyAlloc(unsigned int size, unsigned int, const char*)
{
    std::lock_guard<std::mutex> guard(sSpyMutex);
    // The count goes up before the compare, so a sFailAt of 0 matches nothing. A refused request
    // counts too, and those after it succeed again.
    if (++sAllocations == sFailAt) {
        sFailed = true;
        return nullptr;
    }
    return std::malloc(size);
}

void* spyRealloc(void* ptr, unsigned int size, unsigned int, const char*)
{
    std::lock_guard<std::mutex> guard(sSpyMutex);
    if (++sAllocations == sFailAt) {
        sFailed = true;
        return nullptr;
    }
    return std::realloc(ptr, size);
}

void spyFree(void* ptr, unsigned int, const char*)
{
    {
        std::lock_guard<std::mutex> guard(sSpyMutex);
        // ptr is the block's start, header included, so the header is skipped to log the address
        // the caller held.
        if (sFreed)
            sFreed->push_back(static_cast<char*>(ptr) + kPoolHeader);
    }
    std::free(ptr);
}

} // namespace

PoolSpy::PoolSpy()
{
    std::lock_guard<std::mutex> guard(sSpyMutex);
    sAllocations = 0;
    sFailAt = 0;
    sFailed = false;
    sFreed = new std::vector<void*>();
    Zevo::gGlobals->mMemPool->setCallbacks(spyAlloc, spyRealloc, spyFree);
}

PoolSpy::~PoolSpy()
{
    // The default callbacks are malloc and free too, so blocks may cross over.
    Zevo::gGlobals->mMemPool->setCallbacks(nullptr, nullptr, nullptr);
    // The list may go only now that the pool no longer calls spyFree.
    std::lock_guard<std::mutex> guard(sSpyMutex);
    delete sFreed;
    sFreed = nullptr;
}

void PoolSpy::failAt(int n)
{
    std::lock_guard<std::mutex> guard(sSpyMutex);
    // Turns a count from now into an absolute one: after 7 allocations, failAt(2) stores 9.
    sFailAt = n ? sAllocations + n : 0;
    sFailed = false;
}

int PoolSpy::allocations() const
{
    std::lock_guard<std::mutex> guard(sSpyMutex);
    return sAllocations;
}

bool PoolSpy::failed() const
{
    std::lock_guard<std::mutex> guard(sSpyMutex);
    return sFailed;
}

std::vector<void*> PoolSpy::freed() const
{
    std::lock_guard<std::mutex> guard(sSpyMutex);
    return *sFreed;
}

void PoolSpy::clearFreed()
{
    std::lock_guard<std::mutex> guard(sSpyMutex);
    sFreed->clear();
}

// A failed init skips the test body, but TearDown still runs and deletes the manager.
void ModelsFixture::SetUp()
{
    mModels = new Zevo::ManagerModels();
    ASSERT_EQ(mModels->init(nullptr, &mPlayback), ZEVO_OK);
}

Zevo::EventModel* ModelsFixture::makeEvent(uint32_t n)
{
    Zevo::EventModel* event = nullptr;
    Zevo::TimelineModel* timeline = nullptr;
    EXPECT_EQ(mModels->mEventFactory->create(guid(n), Zevo::NULL_GUID, &event), ZEVO_OK);
    EXPECT_EQ(mModels->mTimelineFactory->create(guid(n + 1), &timeline), ZEVO_OK);
    event->mTimeline = guid(n + 1);
    timeline->mOwner = guid(n);
    return event;
}

// Uses ids n to n + 3, so events of one test need numbers at least 4 apart.
Zevo::EventModel* ModelsFixture::makeRoutedEvent(uint32_t n)
{
    Zevo::EventModel* event = makeEvent(n);
    Zevo::InputBusModel* input = nullptr;
    Zevo::MasterBusModel* master = nullptr;
    EXPECT_EQ(mModels->mInputBusFactory->create(guid(n + 2), &input), ZEVO_OK);
    EXPECT_EQ(mModels->mMasterBusFactory->create(guid(n + 3), false, &master), ZEVO_OK);
    if (input)
        input->mOutput = guid(n + 3);
    event->mInputBus = guid(n + 2);
    event->mMasterTrack = guid(n + 3);
    return event;
}

Zevo::TimelineModel* ModelsFixture::timelineOf(Zevo::EventModel* event)
{
    return mModels->mTimelineModelRepository.find(event->timeline(), true);
}

void ModelsFixture::TearDown()
{
    delete mModels;
    mModels = nullptr;
}

} // namespace RuntimeTest
