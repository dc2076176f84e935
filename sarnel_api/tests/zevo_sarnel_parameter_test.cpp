// Parameter values set through the public interface: clamped and cached on the calling thread, and carried to
// the playback parameter instance of the event's parameter sheet by the next update.
#include "public_event_fixture.h"
#include "zevo_asynccommand_impl.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_parameter.h"

#include <math.h>
#include <new>

using namespace Zevo;
using namespace PublicApiTest;

namespace {

// The tests hold two views of one parameter: the public handle, which answers from the cached
// value, and the playback object found through the shadow instance. Comparing the two before and
// after an update shows on which side of the command queue a value currently is.
class PublicParameter : public PublicEvent
{
protected:
    void SetUp() override
    {
        mMixer = true;
        start(ZEVO_SARNEL_INIT_NO_LOADER_THREADS); // sample data loads within the updates, at a known one
    }
    /// The playback parameter instance behind the event's only parameter sheet.
    ParameterInstance* playbackParameter(Sarnel::EventInstance* instance)
    {
        ShadowEventInstance* found = nullptr;
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot be
        // used in a function that returns one. The helper therefore goes on after a failure, and
        // the null test below has to cover that case too.
        EXPECT_EQ(ShadowEventInstance::resolve(handleOf(instance), &found), ZEVO_OK);
        // Requiring exactly one layout makes index 0 valid below. A null result also stands for a
        // playback instance that does not exist yet, and a test relies on that before its first
        // update.
        if (!found || !found->instance() || found->instance()->parameterLayoutCount() != 1)
            return nullptr;
        return found->instance()->parameterLayout(0)->parameter();
    }
    // Submits the command directly instead of going through the public setter, and hands back the
    // result of the submission. It targets mInstance only, so a test that works on a second
    // instance has to use that instance's own handles.
    ZEVO_RESULT setByName(const char* name, float value)
    {
        const uint32_t instance = handleOf(mInstance);
        // The callback gets raw memory and constructs the command in it with placement new. The
        // name is stored in the command itself, so the command has to be constructed before
        // storeCommandString is called on it.
        return submit<AsyncCommand_eventInstance_setParameterValue>([&](void* m) {
            auto* c = new (m) AsyncCommand_eventInstance_setParameterValue(instance);
            storeCommandString(c, c->mName, name);
            c->mValue = value;
            return c;
        });
    }
};

TEST_F(PublicParameter, AValueIsClampedAndCachedAtOnceAndReachesThePlaybackParameterInTheNextUpdate)
{
    Sarnel::ParameterInstance* parameter = nullptr;
    ASSERT_EQ(mInstance->getParameter("sPEED", &parameter), ZEVO_OK) << "names match whatever the letter case";
    float value = -1.0f;
    ASSERT_EQ(parameter->getValue(&value), ZEVO_OK);
    EXPECT_EQ(value, 2.0f) << "the default before any call";
    ParameterInstance* playback = playbackParameter(mInstance);
    ASSERT_NE(playback, nullptr);

    // The values here show a range of 0 to 10 with a default of 2: 15 is cached as 10, and the
    // later -3 as 0. Both lie outside the range, so an unclamped value would be noticed on either
    // side.
    ASSERT_EQ(parameter->setValue(15.0f), ZEVO_OK);
    ASSERT_EQ(parameter->getValue(&value), ZEVO_OK);
    EXPECT_EQ(value, 10.0f) << "clamped to the maximum, before the update";
    EXPECT_NE(playback->targetValue(), 10.0f) << "the update thread has not run";
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_EQ(playback->targetValue(), 10.0f);

    ASSERT_EQ(setByName("Speed", -3.0f), ZEVO_OK);
    // Read through the handle fetched before the command was submitted, which shows that the
    // handle and the command share one cache.
    ASSERT_EQ(parameter->getValue(&value), ZEVO_OK);
    EXPECT_EQ(value, 0.0f) << "the setter by name writes the same cached value";
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_EQ(playback->targetValue(), 0.0f);

    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(setByName("Pace", 1.0f), ZEVO_ERR_OBJECT_NOTFOUND);
    // Both arguments are bad here, so the error code tells which check comes first.
    EXPECT_EQ(setByName("Pace", INFINITY), ZEVO_ERR_INVALID_FLOAT) << "the value is checked before the name";
}

TEST_F(PublicParameter, AValueSetBeforeThePlaybackInstanceExistsIsAppliedOnceItDoes)
{
    Sarnel::EventInstance* second = nullptr;
    ASSERT_EQ(mDescription->createInstance(&second), ZEVO_OK);
    Sarnel::ParameterInstance* parameter = nullptr;
    ASSERT_EQ(second->getParameter("Speed", &parameter), ZEVO_OK) << "the shadow answers before the update";
    // 7.5 lies inside the range and is exact in binary floating point, so it arrives unchanged and
    // can be compared with EXPECT_EQ.
    ASSERT_EQ(parameter->setValue(7.5f), ZEVO_OK);
    // The helper also expects the shadow to resolve, so this line checks two things: the shadow
    // already exists, and no playback instance is behind it yet.
    EXPECT_EQ(playbackParameter(second), nullptr);
    ZevoTest::ErrorCapture errors;
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_TRUE(errors.reports().empty()) << "commands run in their order: the instance first";
    ParameterInstance* playback = playbackParameter(second);
    ASSERT_NE(playback, nullptr);
    EXPECT_EQ(playback->targetValue(), 7.5f);
    EXPECT_NE(playbackParameter(mInstance), playback) << "each instance has its own parameter";
}

// A built-in parameter (here the distance) is measured on the update thread: the public value reads the
// measure, and releasing the public instance leaves no pointer into its entries behind.
TEST_F(PublicParameter, AnAutomaticParametersMeasureIsThePublicValue)
{
    ParameterInstance* first = playbackParameter(mInstance);
    ASSERT_NE(first, nullptr);
    // The type is changed on the model reached through the first instance, before the second is
    // created. The effect is then observed on the second, as both take their parameter from the
    // same model.
    first->parameterModel()->mType = 1;
    Sarnel::EventInstance* second = nullptr;
    ASSERT_EQ(mDescription->createInstance(&second), ZEVO_OK);
    // The expected value is the distance from the origin: 3 * 3 + 4 * 4 = 25, whose root is 5. The
    // later position (0, 0, 8) gives 8, so a measure that was not refreshed would still read 5.
    ZEVO_3D_ATTRIBUTES attributes = { { 3, 4, 0 }, {}, { 0, 0, 1 }, { 0, 1, 0 } };
    ASSERT_EQ(second->set3DAttributes(&attributes), ZEVO_OK);
    ASSERT_EQ(second->start(), ZEVO_OK);
    for (int i = 0; i < 4; i++)
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
    ParameterInstance* playback = playbackParameter(second);
    ASSERT_NE(playback, nullptr);
    EXPECT_NE(playback->mShadow, nullptr) << "the instance's own parameter is linked";
    Sarnel::ParameterInstance* parameter = nullptr;
    ASSERT_EQ(second->getParameter("Speed", &parameter), ZEVO_OK);
    float value = 0.0f;
    ASSERT_EQ(parameter->getValue(&value), ZEVO_OK);
    EXPECT_FLOAT_EQ(value, 5.0f);
    attributes.position = { 0, 0, 8 };
    ASSERT_EQ(second->set3DAttributes(&attributes), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    ASSERT_EQ(parameter->getValue(&value), ZEVO_OK);
    EXPECT_FLOAT_EQ(value, 8.0f);
    ASSERT_EQ(second->release(), ZEVO_OK);
    // Updates keep running after the release because the measure is written there: a link left
    // behind would be used in these calls.
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    // The first playback parameter can still be used here, since only the second instance was
    // released.
    first->parameterModel()->mType = 0;
}

TEST_F(PublicParameter, AParameterHandleOfAReleasedInstanceTurnsStale)
{
    Sarnel::ParameterInstance* parameter = nullptr;
    ASSERT_EQ(mInstance->getParameter("Speed", &parameter), ZEVO_OK);
    ASSERT_EQ(mInstance->release(), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_FALSE(Sarnel::isValidHandle(parameter));
    // The call returns an error code instead of following a dead pointer: a public pointer is a
    // handle that is looked up on each call.
    EXPECT_EQ(parameter->setValue(1.0f), ZEVO_ERR_INVALID_HANDLE);
}

TEST_F(PublicParameter, ParametersByIndexAreCheckedAgainstTheInstancesCount)
{
    int count = -1;
    ASSERT_EQ(mInstance->getParameterCount(&count), ZEVO_OK);
    EXPECT_EQ(count, 1);
    Sarnel::ParameterInstance* byIndex = nullptr;
    Sarnel::ParameterInstance* byName = nullptr;
    ASSERT_EQ(mInstance->getParameterByIndex(0, &byIndex), ZEVO_OK);
    ASSERT_EQ(mInstance->getParameter("Speed", &byName), ZEVO_OK);
    EXPECT_EQ(byIndex, byName);
    {
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        EXPECT_EQ(mInstance->getParameterByIndex(1, &byIndex), ZEVO_ERR_INVALID_PARAM);
        EXPECT_TRUE(log.contains("index >= 0 && index < shadowInstance->getParameterCount()"));
        // byIndex held a valid handle from the call above, so null here shows that a failed call
        // overwrites its output.
        EXPECT_EQ(byIndex, nullptr);
    }
    {
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        EXPECT_EQ(mInstance->setParameterValueByIndex(-1, 1.0f), ZEVO_ERR_INVALID_PARAM);
        EXPECT_FALSE(log.contains("getParameterCount")) << "the setter refuses without an assertion";
    }
    // Index 5 is out of range as well, so the error code shows that the float is checked ahead of
    // the index.
    EXPECT_EQ(mInstance->setParameterValueByIndex(5, NAN), ZEVO_ERR_INVALID_FLOAT) << "the value first";
    ASSERT_EQ(mInstance->setParameterValueByIndex(0, 4.0f), ZEVO_OK);
    float value = 0.0f;
    ASSERT_EQ(byName->getValue(&value), ZEVO_OK);
    EXPECT_EQ(value, 4.0f);
    ASSERT_EQ(mInstance->setParameterValue("SPEED", 11.0f), ZEVO_OK);
    ASSERT_EQ(byName->getValue(&value), ZEVO_OK);
    EXPECT_EQ(value, 10.0f);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    // Two values, 4 and then 11, were set before this single update. Commands run in order, so the
    // later one remains, clamped to 10.
    EXPECT_EQ(playbackParameter(mInstance)->targetValue(), 10.0f);
}

TEST_F(PublicParameter, TheChannelGroupOfAnInstanceExistsOnceTheUpdateHasMadeTheInstance)
{
    Sarnel::EventInstance* second = nullptr;
    ASSERT_EQ(mDescription->createInstance(&second), ZEVO_OK);
    ChannelGroup* group = nullptr;
    EXPECT_EQ(second->getChannelGroup(&group), ZEVO_ERR_NOT_LOADED);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    ASSERT_EQ(second->getChannelGroup(&group), ZEVO_OK);
    ShadowEventInstance* shadow = nullptr;
    ASSERT_EQ(ShadowEventInstance::resolve(handleOf(second), &shadow), ZEVO_OK);
    EXPECT_EQ(group, shadow->instance()->masterTrack()->channelGroup());
}

TEST_F(PublicParameter, AKeptChannelGroupOfAReleasedInstanceIsRefusedAndLeavesTheNextInstanceAlone)
{
    ChannelGroup* kept = nullptr;
    ASSERT_EQ(mInstance->getChannelGroup(&kept), ZEVO_OK);
    ASSERT_EQ(mInstance->release(), ZEVO_OK);
    mInstance = nullptr;
    int count = -1;
    // The release may need several updates to complete. Starting count at -1 makes the loop run at
    // least once, and the limit of 100 turns a release that never finishes into a failed assertion
    // instead of a hang.
    for (int i = 0; i < 100 && count != 0; i++) {
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
        ASSERT_EQ(mDescription->getInstanceCount(&count), ZEVO_OK);
    }
    ASSERT_EQ(count, 0) << "the released instance and its group are gone";

    // The next instance's group is made where the released one was as often as not.
    Sarnel::EventInstance* next = nullptr;
    ASSERT_EQ(mDescription->createInstance(&next), ZEVO_OK);
    ASSERT_EQ(next->start(), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    ChannelGroup* group = nullptr;
    ASSERT_EQ(next->getChannelGroup(&group), ZEVO_OK);
    EXPECT_NE(group, kept);
    float before = -1.0f;
    ASSERT_EQ(group->getVolume(&before), ZEVO_OK);
    // A group that was already silent would make the check below meaningless, because setting its
    // volume to 0 would change nothing.
    ASSERT_GT(before, 0.0f);

    float volume = -1.0f;
    EXPECT_EQ(kept->setVolume(0.0f), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_EQ(kept->getVolume(&volume), ZEVO_ERR_INVALID_HANDLE);
    bool paused = false;
    EXPECT_EQ(kept->setPaused(true), ZEVO_ERR_INVALID_HANDLE);
    // The update comes before the reading so that a change wrongly let through would have taken
    // effect by then.
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    ASSERT_EQ(group->getVolume(&volume), ZEVO_OK);
    EXPECT_EQ(volume, before) << "the next instance is not silenced";
    ASSERT_EQ(group->getPaused(&paused), ZEVO_OK);
    EXPECT_FALSE(paused);
}

TEST_F(PublicParameter, TheDescriptionsSampleStateFollowsTheRequestsBeforeTheUpdate)
{
    // With the only instance released, the states below follow from the description's own load and
    // unload requests.
    ASSERT_EQ(mInstance->release(), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    int state = -1;
    ASSERT_EQ(mDescription->getSampleLoadingState(&state), ZEVO_OK);
    EXPECT_EQ(state, ZEVO_SARNEL_LOADING_STATE_UNLOADED);
    EXPECT_EQ(mDescription->unloadSampleData(), ZEVO_ERR_NOT_LOADED) << "no request to give back";
    ASSERT_EQ(mDescription->loadSampleData(), ZEVO_OK);
    ASSERT_EQ(mDescription->getSampleLoadingState(&state), ZEVO_OK);
    EXPECT_EQ(state, ZEVO_SARNEL_LOADING_STATE_LOADING) << "requested, not carried out";
    // Loading may take several updates, so the loop stops at the first one that reports LOADED. If
    // the limit runs out, the check after the loop fails.
    for (int i = 0; i < 200 && state != ZEVO_SARNEL_LOADING_STATE_LOADED; i++) {
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
        ASSERT_EQ(mDescription->getSampleLoadingState(&state), ZEVO_OK);
    }
    EXPECT_EQ(state, ZEVO_SARNEL_LOADING_STATE_LOADED);
    ASSERT_EQ(mDescription->unloadSampleData(), ZEVO_OK);
    ASSERT_EQ(mDescription->getSampleLoadingState(&state), ZEVO_OK);
    EXPECT_EQ(state, ZEVO_SARNEL_LOADING_STATE_UNLOADING);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    ASSERT_EQ(mDescription->getSampleLoadingState(&state), ZEVO_OK);
    EXPECT_EQ(state, ZEVO_SARNEL_LOADING_STATE_UNLOADED);
}

TEST_F(PublicParameter, TheDescriptionListsItsInstancesInCreationOrder)
{
    Sarnel::EventInstance* second = nullptr;
    ASSERT_EQ(mDescription->createInstance(&second), ZEVO_OK);
    int count = -1;
    ASSERT_EQ(mDescription->getInstanceCount(&count), ZEVO_OK);
    EXPECT_EQ(count, 2) << "an instance counts from its creation call";
    Sarnel::EventInstance* list[4] = {};
    ASSERT_EQ(mDescription->getInstanceList(list, 4, &count), ZEVO_OK);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[0], mInstance);
    EXPECT_EQ(list[1], second);
    ASSERT_EQ(mDescription->getInstanceList(list, 1, &count), ZEVO_OK);
    // Two instances exist, but the count reports the entries written, not the total.
    EXPECT_EQ(count, 1) << "no more than the capacity";
    ASSERT_EQ(mInstance->release(), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    ASSERT_EQ(mDescription->getInstanceCount(&count), ZEVO_OK);
    EXPECT_EQ(count, 1);
    // One released from the middle leaves the others in their order.
    Sarnel::EventInstance* third = nullptr;
    Sarnel::EventInstance* fourth = nullptr;
    Sarnel::EventInstance* fifth = nullptr;
    ASSERT_EQ(mDescription->createInstance(&third), ZEVO_OK);
    ASSERT_EQ(mDescription->createInstance(&fourth), ZEVO_OK);
    ASSERT_EQ(mDescription->createInstance(&fifth), ZEVO_OK);
    ASSERT_EQ(third->release(), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    ASSERT_EQ(mDescription->getInstanceList(list, 4, &count), ZEVO_OK);
    ASSERT_EQ(count, 3);
    // Closing the gap turns second, third, fourth, fifth into second, fourth, fifth. A removal
    // that moved the last entry into the gap would give second, fifth, fourth and fail here.
    EXPECT_EQ(list[0], second);
    EXPECT_EQ(list[1], fourth);
    EXPECT_EQ(list[2], fifth);
}

} // namespace
