// Parameter values set through the public interface: clamped and cached on the calling thread, and carried to
// the playback parameter instance of the event's parameter sheet by the next update.
#include "public_event_fixture.h"
#include "zevo_asynccommand_impl.h"
#include "zevo_playback_parameter.h"

#include <math.h>
#include <new>

using namespace Zevo;
using namespace PublicApiTest;

namespace {

class PublicParameter : public PublicEvent
{
protected:
    void SetUp() override
    {
        mMixer = true;
        start(0);
    }
    /// The playback parameter instance behind the event's only parameter sheet.
    ParameterInstance* playbackParameter(Sarnel::EventInstance* instance)
    {
        ShadowEventInstance* found = nullptr;
        EXPECT_EQ(ShadowEventInstance::resolve(handleOf(instance), &found), ZEVO_OK);
        if (!found || !found->instance() || found->instance()->parameterLayoutCount() != 1)
            return nullptr;
        return found->instance()->parameterLayout(0)->parameter();
    }
    ZEVO_RESULT setByName(const char* name, float value)
    {
        const uint32_t instance = handleOf(mInstance);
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

    ASSERT_EQ(parameter->setValue(15.0f), ZEVO_OK);
    ASSERT_EQ(parameter->getValue(&value), ZEVO_OK);
    EXPECT_EQ(value, 10.0f) << "clamped to the maximum, before the update";
    EXPECT_NE(playback->targetValue(), 10.0f) << "the update thread has not run";
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_EQ(playback->targetValue(), 10.0f);

    ASSERT_EQ(setByName("Speed", -3.0f), ZEVO_OK);
    ASSERT_EQ(parameter->getValue(&value), ZEVO_OK);
    EXPECT_EQ(value, 0.0f) << "the setter by name writes the same cached value";
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_EQ(playback->targetValue(), 0.0f);

    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(setByName("Pace", 1.0f), ZEVO_ERR_OBJECT_NOTFOUND);
    EXPECT_EQ(setByName("Pace", INFINITY), ZEVO_ERR_INVALID_FLOAT) << "the value is checked before the name";
}

TEST_F(PublicParameter, AValueSetBeforeThePlaybackInstanceExistsIsAppliedOnceItDoes)
{
    Sarnel::EventInstance* second = nullptr;
    ASSERT_EQ(mDescription->createInstance(&second), ZEVO_OK);
    Sarnel::ParameterInstance* parameter = nullptr;
    ASSERT_EQ(second->getParameter("Speed", &parameter), ZEVO_OK) << "the shadow answers before the update";
    ASSERT_EQ(parameter->setValue(7.5f), ZEVO_OK);
    EXPECT_EQ(playbackParameter(second), nullptr);
    ZevoTest::ErrorCapture errors;
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_TRUE(errors.reports().empty()) << "commands run in their order: the instance first";
    ParameterInstance* playback = playbackParameter(second);
    ASSERT_NE(playback, nullptr);
    EXPECT_EQ(playback->targetValue(), 7.5f);
    EXPECT_NE(playbackParameter(mInstance), playback) << "each instance has its own parameter";
}

TEST_F(PublicParameter, AParameterHandleOfAReleasedInstanceTurnsStale)
{
    Sarnel::ParameterInstance* parameter = nullptr;
    ASSERT_EQ(mInstance->getParameter("Speed", &parameter), ZEVO_OK);
    ASSERT_EQ(mInstance->release(), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_FALSE(Sarnel::isValidHandle(parameter));
    EXPECT_EQ(parameter->setValue(1.0f), ZEVO_ERR_INVALID_HANDLE);
}

} // namespace
