// The repository lock: lookups on another thread keep finding registered models while the update thread
// grows, shrinks and compacts the same repository.
#include "runtime_test_support.h"

#include <atomic>
#include <thread>

using namespace Zevo;
using RuntimeTest::guid;

TEST(RepositoryThreadTest, LookupsFromAnotherThreadSeeEveryRegisteredModel)
{
    ZevoTest::LogCapture quiet(0);
    PlaybackSystem playback;
    ManagerModels models;
    ASSERT_EQ(models.init(nullptr, &playback), ZEVO_OK);
    const int kStable = 50;
    EventModel* stable[kStable];
    for (int i = 0; i < kStable; i++)
        ASSERT_EQ(models.mEventFactory->create(guid((uint32_t)i + 1), NULL_GUID, &stable[i]), ZEVO_OK);

    std::atomic<bool> done(false);
    std::atomic<int> wrong(0);
    std::atomic<int> reads(0);
    std::thread reader([&] {
        ObjectLookup* lookup = models.lookup();
        while (!done.load()) {
            for (int i = 0; i < kStable; i++) {
                if (lookup->get<EventModel>(guid((uint32_t)i + 1)) != stable[i])
                    wrong++;
            }
            reads++;
        }
    });
    // Grow past several bucket tables, empty again, compact, and again.
    for (int round = 0; round < 20; round++) {
        std::vector<EventModel*> churn;
        for (uint32_t i = 0; i < 600; i++) {
            EventModel* e = nullptr;
            ASSERT_EQ(models.mEventFactory->create(guid(100000 + (uint32_t)round * 1000 + i), NULL_GUID, &e), ZEVO_OK);
            churn.push_back(e);
        }
        for (EventModel* e : churn)
            ASSERT_EQ(models.mEventFactory->release(e, nullptr), ZEVO_OK);
        ASSERT_EQ(models.trimRepositories(), ZEVO_OK);
    }
    // Let the reader complete at least one full pass after the last change.
    int seen = reads.load();
    while (reads.load() < seen + 2)
        std::this_thread::yield();
    done = true;
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(reads.load(), 0);
}
