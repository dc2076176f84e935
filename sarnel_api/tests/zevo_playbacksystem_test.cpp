// The playback core's waveform instances as the model layer uses them: one instance per resource, counted
// references, and a load state that stays "loading" while no sample data is loaded.
#include "runtime_test_support.h"

using namespace Zevo;
using RuntimeTest::guid;

namespace {

// The shared fixture supplies mPlayback, mModels and lookup(), so the tests below start with no
// resource of their own and create what they need.
class PlaybackSystemTest : public RuntimeTest::ModelsFixture
{
};

} // namespace

TEST_F(PlaybackSystemTest, OneInstancePerResourceByLoadingMode)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    WaveformResourceInstance* instance = nullptr;
    EXPECT_EQ(mPlayback.getWaveformResourceInstance(lookup(), guid(1), &instance), ZEVO_ERR_OBJECT_NOTFOUND);

    LooseWaveformResourceModel* resource = nullptr;
    ASSERT_EQ(mModels->mLooseWaveformResourceFactory.create(guid(1), &resource), ZEVO_OK);
    // A newly created resource still has the undefined loading mode, and an instance cannot be
    // chosen as stream or sample from that, so the request fails until the mode is set below.
    EXPECT_EQ(mPlayback.getWaveformResourceInstance(lookup(), guid(1), &instance), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(capture.contains("resource->loadingMode() != WaveformLoadingMode_Undefined"));

    resource->mLoadingMode = WaveformLoadingMode_Stream;
    ASSERT_EQ(mPlayback.getWaveformResourceInstance(lookup(), guid(1), &instance), ZEVO_OK);
    EXPECT_TRUE(instance->isStream());
    EXPECT_TRUE(instance->id() == guid(1));
    WaveformResourceInstance* again = nullptr;
    // The second request must hand back the same pointer. The final count of 1 also shows that the
    // two refused requests above left no instance behind.
    ASSERT_EQ(mPlayback.getWaveformResourceInstance(lookup(), guid(1), &again), ZEVO_OK);
    EXPECT_EQ(again, instance);
    EXPECT_EQ(mPlayback.instanceCount(), 1);
}

TEST_F(PlaybackSystemTest, ReferencesAreCountedAndNeverReportLoaded)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    LooseWaveformResourceModel* resource = nullptr;
    ASSERT_EQ(mModels->mLooseWaveformResourceFactory.create(guid(2), &resource), ZEVO_OK);
    resource->mLoadingMode = 0;
    WaveformResourceInstance* instance = nullptr;
    ASSERT_EQ(mPlayback.getWaveformResourceInstance(lookup(), guid(2), &instance), ZEVO_OK);
    EXPECT_FALSE(instance->isStream());
    EXPECT_EQ(instance->addReference(), ZEVO_OK);
    EXPECT_EQ(instance->addReference(), ZEVO_OK);
    uint32_t state = 0;
    ASSERT_EQ(instance->getLoadState(&state), ZEVO_OK);
    EXPECT_EQ(state, (uint32_t)WaveformInstanceState_Loading);
    // Two releases balance the two additions, whether the argument is 0 or 1. The third finds a
    // count of 0, so it fails, logs the check and leaves the count at 0 instead of -1.
    EXPECT_EQ(instance->releaseReference(0), ZEVO_OK);
    EXPECT_EQ(instance->releaseReference(1), ZEVO_OK);
    EXPECT_EQ(instance->releaseReference(0), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(capture.contains("mRefCount > 0"));
    EXPECT_EQ(instance->refCount(), 0);
}
