// A bus panner of an event mixer becomes active once one of its properties is automated,
// even a property that does not count on its own.
#include "EventModelTestSupport.h"

#include "Model/AutomationTrack.h"
#include "Model/GroupTrack.h"
#include "Model/MixerBusPanner.h"
#include "Model/Runtime/RuntimeBusPanner.h"

namespace {

bool twinActive(const MixerBusPanner* panner)
{
    const auto* twin = qobject_cast<const RuntimeBusPanner*>(panner->runtimeEffect());
    EXPECT_NE(twin, nullptr);
    return twin && twin->isActive();
}

} // namespace

TEST_F(EventModelTest, AnAutomationTrackOnTheStereoAxisMakesThePannerActive)
{
    Event* event = newEvent();
    ASSERT_NE(event, nullptr);
    MasterTrack* track = event->masterTrack();
    ASSERT_NE(track, nullptr);
    MixerGroup* bus = track->mixerGroup();
    ASSERT_NE(bus, nullptr);
    MixerBusPanner* panner = bus->panner();
    ASSERT_NE(panner, nullptr);
    edit([&] {
        bus->setOverridingInputFormat(MixerEffect::Surround);
        bus->setInputFormatOverridden(true);
        panner->setSurroundStereoAxis(30.0f);
    });
    // An event's master bus is no project master: Surround in, Surround out.
    ASSERT_EQ(panner->computeOutputFormat(), int(MixerEffect::Surround));
    ASSERT_FALSE(twinActive(panner)) << "the axis alone changes nothing";

    ManagedObjectPtr made(project->create(QStringLiteral("AutomationTrack")));
    auto* automation = qobject_cast<AutomationTrack*>(made.data());
    ASSERT_NE(automation, nullptr);
    edit([&] {
        automation->setAutomatedProperty(panner, QStringLiteral("surroundStereoAxis"));
        track->addAutomationTrack(automation);
    });
    ASSERT_EQ(panner->automationTracks().size(), 1);
    EXPECT_TRUE(twinActive(panner));

    project->dataSet->undoStack()->undo();
    EXPECT_TRUE(panner->automationTracks().isEmpty());
    EXPECT_FALSE(twinActive(panner));
    project->dataSet->undoStack()->redo();
    EXPECT_TRUE(twinActive(panner));
}
