/*
 * Checks how an audio track and the objects around it react to edits: modules, bus routing, lane
 * display, modulators and curve units. The fixture supplies a ready `track` with its bus `strip`
 * and an `effect`; add() makes a test object and puts it into a named relationship of its owner.
 * Reactions are read from signal spies, from a counter on the strip or from the model itself. A
 * spy counts only what is emitted after its creation, so it is set up before the edit it watches.
 */
#include "AutomationTestSupport.h"

#include "Model/Modulator.h"
#include "Model/PropertyDescriptor.h"

#include <QSignalSpy>
#include <QValidator>

#include <memory>

using AudioTrackTest = AutomationTest;

TEST_F(AudioTrackTest, SoundsMakeTheBusFollowTheirOutputFormatUntilRemoved)
{
    QSignalSpy added(track, &AudioTrack::moduleAdded);
    auto* instrument = static_cast<TestInstrument*>(add("TestInstrument", track, "modules"));
    // The instrument leaves the counter at 0. The sound then raises it on joining (1), on a format
    // change (2) and on leaving (3); the signal emitted after that must not raise it again, which
    // shows the track has stopped listening.
    EXPECT_EQ(strip->inputFormatUpdates, 0);
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(instrument->audioTrack(), track);

    auto* sound = static_cast<TestSound*>(add("TestSound", track, "modules"));
    EXPECT_EQ(strip->inputFormatUpdates, 1);
    emit sound->outputFormatChanged(5);
    EXPECT_EQ(strip->inputFormatUpdates, 2);
    EXPECT_EQ(track->modules().size(), 2);
    EXPECT_EQ(track->moduleSet().size(), 2);

    QSignalSpy removed(track, &AudioTrack::moduleRemoved);
    track->removeRelationshipDestination("modules", sound);
    EXPECT_EQ(strip->inputFormatUpdates, 3);
    EXPECT_EQ(removed.count(), 1);
    emit sound->outputFormatChanged(1);
    EXPECT_EQ(strip->inputFormatUpdates, 3);
}

TEST_F(AudioTrackTest, OutputTrackFollowsTheBusRouting)
{
    auto* group = static_cast<TestTrack*>(add("TestTrack", workspace.data(), "tracks"));
    // The group needs a strip of its own, because the route is stored between strips:
    // setOutputTrack() links this one as the output of the track's strip.
    ManagedObject* groupStrip = add("TestStrip", group, "bus");
    EXPECT_EQ(track->outputTrack(), nullptr);
    track->setOutputTrack(group);
    EXPECT_EQ(strip->relationshipDestinations("output"), QList<ManagedObject*> { groupStrip });
    EXPECT_EQ(track->outputTrack(), group);
}

TEST_F(AudioTrackTest, NameDescriptorAcceptsAnyTextButItsValidatorWantsAVisibleCharacter)
{
    PropertyDescriptor* name = track->descriptor("name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->displayName(), "Name");
    bool ok = false;
    EXPECT_EQ(name->valueFromString("   ", &ok).toString(), "   ");
    EXPECT_TRUE(ok);
    // The caller owns the validator it gets from the descriptor.
    std::unique_ptr<QValidator> validator(name->createValidator());
    ASSERT_NE(validator, nullptr);
    // validate() takes text and position by non-const reference, so both have to be variables.
    QString blank = QStringLiteral("   ");
    int position = 0;
    EXPECT_NE(validator->validate(blank, position), QValidator::Acceptable);
}

TEST_F(AudioTrackTest, LaneHeightAndVisibilityAreAnnounced)
{
    QSignalSpy heights(track, &Track::uiTrackHeightChanged);
    QSignalSpy visible(track, &AudioTrack::uiAutomationTracksVisibleChanged);
    EXPECT_EQ(track->uiTrackHeight(), 100);
    // Written by property name and not through a setter, yet the typed signal still comes, once
    // and with the new value 40.
    track->setPropertyValue("uiTrackHeight", 40);
    track->setUiAutomationTracksVisible(true);
    ASSERT_EQ(heights.count(), 1);
    EXPECT_EQ(heights.at(0).at(0).toInt(), 40);
    ASSERT_EQ(visible.count(), 1);
    EXPECT_TRUE(visible.at(0).at(0).toBool());
}

TEST_F(AudioTrackTest, AutomatableObjectSignalsItsModulatorsAndDrawers)
{
    QSignalSpy modulatorAdded(effect, &AutomatableObject::modulatorAdded);
    QSignalSpy drawer(effect, &AutomatableObject::uiModulationDrawerVisibleChanged);
    auto* modulator = static_cast<TestModulator*>(add("TestModulator", effect, "modulators"));
    modulator->setPropertyValue("nameOfPropertyBeingModulated", QStringLiteral("volume"));
    ASSERT_EQ(modulatorAdded.count(), 1);
    EXPECT_EQ(modulator->objectBeingModulated(), effect);
    // Being attached through "modulators" does not make the effect the owner; the link back is
    // objectBeingModulated().
    EXPECT_EQ(modulator->owner(), nullptr);
    EXPECT_EQ(effect->modulatorsForProperty("volume"), QSet<Modulator*> { modulator });
    EXPECT_TRUE(effect->modulatorsForProperty("pitch").isEmpty());
    effect->setUiModulationDrawerVisible(true);
    ASSERT_EQ(drawer.count(), 1);
    EXPECT_TRUE(drawer.at(0).at(0).toBool());
    EXPECT_TRUE(effect->boolPropertyValue("uiModulationDrawerVisible"));
}

TEST_F(AudioTrackTest, CurveNamesTheUnitOfItsProperty)
{
    AutomationTrack* automation = automate("volume");
    AutomationCurve* curve = addCurve(automation, first);
    EXPECT_EQ(curve->extraAttributes().value("baseUnits").toString(), " dB");
    AutomationCurve* modeCurve = addCurve(automate("mode"), first);
    // Default units: exponent 0 is the empty text.
    EXPECT_EQ(modeCurve->extraAttributes().value("baseUnits").toString(), "");
    // A missing attribute would read as an empty text too, so the check above cannot tell the two
    // apart without this one.
    EXPECT_TRUE(modeCurve->extraAttributes().contains("baseUnits"));
}
