// Solo and mute monitoring of the project mixer, and mixer views: what a solo keeps audible
// and mutes in the runtime, how solos replace each other, VCA mutes, sends into audible
// returns, and views with their display names and assigned strips.
#include "ProjectModelTestSupport.h"

#include "Model/MixerBusEffectChain.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerSend.h"
#include "Model/MixerVCA.h"
#include "Model/NewObject.h"
#include "Model/Sidechain.h"
#include "Model/Runtime/RuntimeSendEffect.h"
#include "Model/Runtime/RuntimeSidechain.h"
#include "Model/Runtime/RuntimeStrip.h"
#include "Model/UiMixerView.h"
#include "Model/UiMonitorController.h"
#include "UndoStack.h"

#include <QSignalSpy>
#include <QTest>
#include <QWindow>

namespace {

// Drives solo and mute on a small mixer and compares the strips' own state with the monitor mute
// that reaches their runtime buses. Score runs through Music, while SFX and the return Room stand
// beside them, so a solo on Score has both a path to keep and strips to silence. Solos made before
// control returns to the event loop belong to one pass and add up; tests call processEvents()
// where a new pass has to begin. The remaining tests cover mixer views, whose signals are counted
// across edits and undo.
class MonitoringTest : public ProjectMixerTest
{
protected:
    void SetUp() override
    {
        // Has to run first, since the base fixture provides the mixer that the buses are created
        // in.
        ProjectMixerTest::SetUp();
        music = mixer->createGroupBus(QStringLiteral("Music"));
        score = mixer->createGroupBus(QStringLiteral("Score"), music);
        sfx = mixer->createGroupBus(QStringLiteral("SFX"));
        room = mixer->createReturnBus(QStringLiteral("Room"));
        ASSERT_TRUE(music && score && sfx && room);
        // Let the first solo of a test start its own pass of the event loop.
        QCoreApplication::processEvents();
    }

    // Returns null if the send could not be made, so callers assert on it. The send joins the
    // bus's effect chain before its target is set, both in one edit.
    MixerSend* sendFrom(MixerBus* bus, MixerReturn* target)
    {
        auto* send = make<MixerSend>("MixerSend");
        if (send)
            edit([&] {
                bus->effectChain()->addEffect(send);
                send->setMixerReturn(target);
            });
        return send;
    }

    void undoStep() { project->dataSet->undoStack()->undo(); }

    // Reads what monitoring did to the runtime bus. This differs from isMuted(), which tells
    // whether the strip itself was muted.
    static bool runtimeMuted(const MixerBus* bus) { return bus->runtimeBus()->isMonitorMuted(); }

    MixerGroup* music = nullptr;
    MixerGroup* score = nullptr;
    MixerGroup* sfx = nullptr;
    MixerReturn* room = nullptr;
};

} // namespace

// Covers the path rule: a soloed bus and the bus it runs through stay audible, everything beside
// them is muted.
TEST_F(MonitoringTest, ASoloFadesOutEverythingOffItsPath)
{
    QSignalSpy rude(master, &MixerMaster::rudeSoloChanged);
    score->setSoloed(true);
    EXPECT_TRUE(score->isSoloed());
    EXPECT_TRUE(master->isMonitoringOn());
    EXPECT_TRUE(master->isRudeSoloed());
    EXPECT_FALSE(master->isMonitoringInactive());
    // A solo may be reported more than once, so the checks look at the last signal, not at the
    // count.
    ASSERT_FALSE(rude.isEmpty());
    EXPECT_TRUE(rude.last().at(0).toBool());

    const struct
    {
        MixerBus* bus;
        bool fadedOut;
    } cases[] = { { score, false }, { music, false }, { sfx, true }, { room, true } };
    // Music is expected to pass although it was not soloed, because Score is heard through it.
    for (const auto& c : cases) {
        EXPECT_EQ(c.bus->isFadedOut(), c.fadedOut) << c.bus->name().toStdString();
        EXPECT_EQ(runtimeMuted(c.bus), c.fadedOut) << c.bus->name().toStdString();
    }
    // The master is never muted or faded out by monitoring.
    EXPECT_FALSE(master->isFadedOut());
    EXPECT_FALSE(runtimeMuted(master));

    // Monitoring off lets everything through and keeps the solo for later.
    master->setMonitoringOn(false);
    // While monitoring is off, isSoloed() answers false even though the solo is remembered, as the
    // switch back on shows.
    EXPECT_FALSE(score->isSoloed());
    EXPECT_FALSE(runtimeMuted(sfx));
    master->setMonitoringOn(true);
    EXPECT_TRUE(score->isSoloed());
    EXPECT_TRUE(runtimeMuted(sfx));
}

TEST_F(MonitoringTest, ANewSoloReplacesTheOldOneUnlessInTheSamePass)
{
    score->setSoloed(true);
    // Ends the pass of the first solo. Without this the next solo would join it and not replace
    // it.
    QCoreApplication::processEvents();
    QSignalSpy scoreSolo(score, &MixerStrip::soloChanged);
    sfx->setSoloed(true);
    EXPECT_FALSE(score->isSoloed());
    ASSERT_FALSE(scoreSolo.isEmpty());
    EXPECT_FALSE(scoreSolo.last().at(0).toBool());
    // A second solo in the same pass (a multi-selection) joins the first.
    room->setSoloed(true);
    EXPECT_TRUE(sfx->isSoloed());
    EXPECT_TRUE(room->isSoloed());
    // Music was audible only as the path of Score, so it falls silent together with the replaced
    // solo.
    EXPECT_TRUE(runtimeMuted(music));
}

TEST_F(MonitoringTest, ShiftKeepsTheEarlierSolos)
{
    score->setSoloed(true);
    QCoreApplication::processEvents();
    // The modifiers come from key events the platform delivers to a window.
    QWindow window;
    QTest::keyPress(&window, Qt::Key_Shift, Qt::ShiftModifier);
    // Stops the test here if the platform did not register the key, since the solo below would
    // otherwise replace the first one and fail for a misleading reason.
    ASSERT_TRUE(QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
    sfx->setSoloed(true);
    // Released before the checks, so that the held key cannot affect the later solo.
    QTest::keyRelease(&window, Qt::Key_Shift, Qt::NoModifier);
    EXPECT_TRUE(score->isSoloed());
    EXPECT_TRUE(sfx->isSoloed());
    EXPECT_FALSE(runtimeMuted(sfx));
    EXPECT_FALSE(runtimeMuted(score));
    EXPECT_TRUE(runtimeMuted(room));
    // Without it, the next solo in a new pass replaces both.
    QCoreApplication::processEvents();
    room->setSoloed(true);
    EXPECT_FALSE(score->isSoloed());
    EXPECT_FALSE(sfx->isSoloed());
}

// A strip is either muted or soloed: setting one state clears the other and reports it.
TEST_F(MonitoringTest, MuteAndSoloTakeEachOtherBack)
{
    QSignalSpy mute(sfx, &MixerStrip::muteChanged);
    sfx->setMuted(true);
    EXPECT_TRUE(sfx->isMuted());
    EXPECT_TRUE(runtimeMuted(sfx));
    sfx->setSoloed(true);
    EXPECT_FALSE(sfx->isMuted());
    EXPECT_TRUE(sfx->isSoloed());
    ASSERT_FALSE(mute.isEmpty());
    EXPECT_FALSE(mute.last().at(0).toBool());
    EXPECT_FALSE(runtimeMuted(sfx));
    sfx->setMuted(true);
    EXPECT_FALSE(sfx->isSoloed());

    // With monitoring off and remembered sets, a new mute starts afresh.
    master->setMonitoringOn(false);
    // SFX was muted and remembered when monitoring went off. A mute made now drops that memory and
    // turns monitoring on again, so only Music is muted.
    music->setMuted(true);
    EXPECT_FALSE(sfx->isMuted());
    EXPECT_TRUE(music->isMuted());

    // Switching with nothing muted or soloed changes nothing, not even the flag.
    music->setMuted(false);
    ASSERT_TRUE(master->isMonitoringInactive());
    ASSERT_TRUE(master->isMonitoringOn());
    // Ignored because both sets are empty; the flag therefore stays true.
    master->setMonitoringOn(false);
    EXPECT_TRUE(master->isMonitoringOn());
}

// A VCA acts on the runtime mute of its strips and leaves their own mute state alone.
TEST_F(MonitoringTest, MutingAVcaMutesItsStripsWithoutReportingThem)
{
    MixerVCA* vca = mixer->createVca(QStringLiteral("V"));
    ASSERT_NE(vca, nullptr);
    // An ASSERT inside the lambda leaves only the lambda, not the test.
    edit([&] {
        ASSERT_TRUE(vca->addSlave(sfx));
        ASSERT_TRUE(vca->addSlave(score));
    });
    vca->setMuted(true);
    EXPECT_TRUE(vca->isMuted());
    EXPECT_TRUE(runtimeMuted(sfx));
    EXPECT_TRUE(runtimeMuted(score));
    // Score is muted through the VCA, but the bus it runs through is not.
    EXPECT_FALSE(runtimeMuted(music));
    EXPECT_FALSE(sfx->isMuted());
    // Soloing a VCA keeps what soloing its strips would.
    vca->setSoloed(true);
    EXPECT_FALSE(runtimeMuted(sfx));
    // Music is no member of the VCA; it stays audible because the member Score runs through it.
    EXPECT_FALSE(runtimeMuted(music));
    EXPECT_TRUE(runtimeMuted(room));
}

TEST_F(MonitoringTest, SendsIntoASoloedReturnStayHeardUnlessTheirBusIsMuted)
{
    MixerSend* fromSfx = sendFrom(sfx, room);
    MixerSend* fromScore = sendFrom(score, room);
    ASSERT_TRUE(fromSfx && fromScore);
    // Muted before the return is soloed. A solo clears the mute of its own strip only, so Score
    // stays muted and its send is left out.
    score->setMuted(true);
    room->setSoloed(true);
    EXPECT_TRUE(fromSfx->runtimeSend()->isSoloed());
    EXPECT_FALSE(fromScore->runtimeSend()->isSoloed());
    // The sending bus itself stays audible; a bus that sends nothing fades out.
    EXPECT_FALSE(sfx->isFadedOut());
    MixerGroup* other = mixer->createGroupBus(QStringLiteral("Other"));
    ASSERT_NE(other, nullptr);
    // The new bus takes part in the running solo only after the event loop has turned.
    QCoreApplication::processEvents();
    EXPECT_TRUE(other->isFadedOut());
}

// Score's fader listens to a sidechain placed on SFX. Soloing Score therefore has to keep the
// sidechain fed, although SFX itself is not soloed.
TEST_F(MonitoringTest, SidechainsFeedingAnAudibleBusStayHeardUnlessTheirBusIsMuted)
{
    auto* sidechain = make<Sidechain>("Sidechain");
    ASSERT_NE(sidechain, nullptr);
    MixerEffect* listener = score->effectChain()->fader();
    edit([&] {
        sfx->effectChain()->addEffect(sidechain);
        sidechain->addTarget(listener);
    });
    // The link is checked from both ends: the listener knows its sidechain, and the runtime
    // sidechain knows its target.
    EXPECT_EQ(listener->sidechains(), QSet<Sidechain*> { sidechain });
    EXPECT_EQ(sidechain->runtimeSidechain()->targets(), QList<RuntimeObject*> { listener->runtimeObject() });
    EXPECT_EQ(sfx->chainSidechains(), QList<Sidechain*> { sidechain });

    score->setSoloed(true);
    EXPECT_TRUE(sidechain->runtimeSidechain()->isSoloed());
    // The bus's own mute wins over the audible listener and takes the sidechain out again.
    sfx->setMuted(true);
    EXPECT_FALSE(sidechain->runtimeSidechain()->isSoloed());

    edit([&] { sidechain->removeTarget(listener); });
    EXPECT_TRUE(sidechain->runtimeSidechain()->targets().isEmpty());
    EXPECT_EQ(sidechain->uiName(), QStringLiteral("Sidechain"));
}

TEST_F(MonitoringTest, ARemovedBusLeavesTheSetsSilently)
{
    sfx->setSoloed(true);
    // Created after the solo, so that only signals caused by the removal are counted.
    QSignalSpy solo(sfx, &MixerStrip::soloChanged);
    // Only takes the bus off the master and does not delete it, which is why sfx can still be
    // queried below.
    edit([&] { master->removeRelationshipDestination("input", sfx); });
    EXPECT_FALSE(mixer->monitorController()->isStripSoloed(sfx));
    EXPECT_EQ(solo.count(), 0);
}

TEST_F(MonitoringTest, ListenersMayChangeTheSetsWhileMonitoringIsSwitched)
{
    // Solos and mutes of one pass, as a multi-selection makes them.
    music->setSoloed(true);
    room->setSoloed(true);
    sfx->setMuted(true);
    ASSERT_TRUE(music->isSoloed() && room->isSoloed() && sfx->isMuted());
    // Each strip's button writes the reported state back once: the strip leaves its set
    // while the controller is still reporting.
    QSet<MixerStrip*> wroteBack;
    QList<QMetaObject::Connection> buttons;
    // The casts give the list one element type; buses of different classes could not be deduced
    // together.
    for (MixerStrip* strip : { static_cast<MixerStrip*>(music), static_cast<MixerStrip*>(room) })
        buttons << QObject::connect(strip, &MixerStrip::soloChanged, strip, [strip, &wroteBack](bool soloed) {
            // The set lets each strip write back once, so a signal caused by the write cannot
            // start another round.
            if (!soloed && !wroteBack.contains(strip)) {
                wroteBack.insert(strip);
                strip->setSoloed(false);
            }
        });
    buttons << QObject::connect(sfx, &MixerStrip::muteChanged, sfx, [this, &wroteBack](bool muted) {
        if (!muted && !wroteBack.contains(sfx)) {
            wroteBack.insert(sfx);
            sfx->setMuted(false);
        }
    });
    QSignalSpy musicSolo(music, &MixerStrip::soloChanged);
    QSignalSpy roomSolo(room, &MixerStrip::soloChanged);
    QSignalSpy sfxMute(sfx, &MixerStrip::muteChanged);

    master->setMonitoringOn(false);

    // Each strip has to end on a report of false, however many signals the write-backs added.
    for (QSignalSpy* spy : { &musicSolo, &roomSolo, &sfxMute }) {
        ASSERT_FALSE(spy->isEmpty());
        EXPECT_FALSE(spy->last().at(0).toBool());
    }
    for (MixerStrip* strip : { static_cast<MixerStrip*>(music), static_cast<MixerStrip*>(room),
             static_cast<MixerStrip*>(sfx) })
        EXPECT_TRUE(wroteBack.contains(strip)) << qPrintable(strip->name());
    // What the buttons took out stays out: nothing is restored when monitoring comes back.
    EXPECT_TRUE(master->isMonitoringInactive());
    master->setMonitoringOn(true);
    EXPECT_FALSE(music->isSoloed());
    EXPECT_FALSE(room->isSoloed());
    EXPECT_FALSE(sfx->isMuted());
    for (MixerBus* bus : { static_cast<MixerBus*>(music), static_cast<MixerBus*>(score),
             static_cast<MixerBus*>(sfx), static_cast<MixerBus*>(room) })
        EXPECT_FALSE(runtimeMuted(bus)) << qPrintable(bus->name());
    // The lambdas hold a reference to the local set, while the strips outlive this function. A
    // signal during teardown would otherwise reach a destroyed set.
    for (const QMetaObject::Connection& button : qAsConst(buttons))
        QObject::disconnect(button);
}

TEST_F(MonitoringTest, MixerViewsListTheirStripsUnderADisplayName)
{
    EXPECT_EQ(mixer->uniqueMixerViewName(), QStringLiteral("New Mixer View"));
    auto* view = make<UiMixerView>(
        "UiMixerView", [&](ManagedObject* object) { object->addRelationshipDestination("mixer", mixer); });
    ASSERT_NE(view, nullptr);
    // A view without a name shows this fallback, while name and display name are reported by
    // separate signals.
    EXPECT_EQ(view->displayName(), QStringLiteral("Mixer View"));
    QSignalSpy name(view, &UiMixerView::nameChanged);
    QSignalSpy display(view, &UiMixerView::displayNameChanged);
    QSignalSpy added(view, &UiMixerView::stripAdded);
    edit([&] {
        view->setName(mixer->uniqueMixerViewName());
        view->addAssignedStrip(music);
        view->addAssignedStrip(room);
    });
    EXPECT_EQ(mixer->uiMixerViews(), QList<UiMixerView*> { view });
    EXPECT_EQ(view->mixer(), mixer);
    EXPECT_EQ(view->assignedStrips(), (QSet<MixerStrip*> { music, room }));
    EXPECT_EQ(added.count(), 2);
    ASSERT_EQ(name.count(), 1);
    EXPECT_EQ(name.at(0).at(0).toString(), QStringLiteral("New Mixer View"));
    ASSERT_EQ(display.count(), 1);
    // The plain name is now taken, so a counter is appended; clearing the view's name below frees
    // it again.
    EXPECT_EQ(mixer->uniqueMixerViewName(), QStringLiteral("New Mixer View (2)"));

    edit([&] { view->setName(QString()); });
    ASSERT_EQ(display.count(), 2);
    EXPECT_EQ(display.at(1).at(0).toString(), QStringLiteral("Mixer View"));
    EXPECT_EQ(mixer->uniqueMixerViewName(), QStringLiteral("New Mixer View"));

    QSignalSpy removed(view, &UiMixerView::stripRemoved);
    edit([&] { view->removeAssignedStrip(room); });
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(view->assignedStrips(), QSet<MixerStrip*> { music });

    // Undo and redo announce the same changes.
    undoStep();
    // Two strips added plus one brought back by undoing the removal.
    EXPECT_EQ(added.count(), 3);
    EXPECT_EQ(view->assignedStrips(), (QSet<MixerStrip*> { music, room }));
    undoStep();
    // Set, cleared, and set again by the undo: three reports, the last carrying the old name.
    ASSERT_EQ(name.count(), 3);
    EXPECT_EQ(name.last().at(0).toString(), QStringLiteral("New Mixer View"));
    EXPECT_EQ(display.last().at(0).toString(), QStringLiteral("New Mixer View"));

    // Deleting a strip takes it out of its views; the view stays.
    edit([&] { music->deleteObject(); });
    // One removal by hand and one caused by deleting the strip, so the undo in between did not
    // count as a removal.
    EXPECT_EQ(removed.count(), 2);
    EXPECT_EQ(view->assignedStrips(), QSet<MixerStrip*> { room });
    EXPECT_EQ(mixer->uiMixerViews(), QList<UiMixerView*> { view });
}
