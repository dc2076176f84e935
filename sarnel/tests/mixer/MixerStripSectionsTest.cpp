// The macro band of a mixer strip (the 3-EQ strip and the sends strip with their macro dials)
// and the strip's solo and mute pair.
#include "DeckTestSupport.h"

#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Deck/DeckControls.h"
#include "Deck/DialControl.h"
#include "Mixer/MixerStripGraphicsWidget.h"
#include "Mixer/MixerStripSections.h"
#include "Model/MixerGroup.h"
#include "Model/MixerReturn.h"
#include "Model/MixerSend.h"
#include "Model/ThreeEQEffect.h"

namespace {

// Each test runs against a group bus and three return buses built fresh in SetUp. Most tests place
// a macro widget in the scene, edit the group's effect chain or click the widget, then check that
// widget and model agree. The edits go through named undo macros, so a later undo() takes back one
// whole edit.
class MixerStripSectionsTest : public DeckTest
{
protected:
    void SetUp() override
    {
        DeckTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so its outcome has
        // to be checked here before mixer is used.
        ASSERT_FALSE(HasFatalFailure());
        UndoMacroScope edit(QStringLiteral("Buses"));
        group = mixer->createGroupBus(QStringLiteral("Music"));
        for (const char* name : {"A", "B", "C"})
            returns << mixer->createReturnBus(QString::fromLatin1(name));
        ASSERT_NE(group, nullptr);
    }

    // Builds a send on the group and appends it to its effect chain. The return is set before the
    // send joins the chain, so a widget reacting to the insertion finds a send that already has
    // its target. A pointer is also kept in project->held, because the local one goes away when
    // this helper returns a raw pointer.
    MixerSend* addSend(MixerReturn* to)
    {
        UndoMacroScope edit(QStringLiteral("Add Send"));
        ManagedObjectPtr made = createNewObject(group, QStringLiteral("MixerSend"));
        project->held.append(made);
        auto* send = qobject_cast<MixerSend*>(made.data());
        send->setMixerReturn(to);
        group->effectChain()->addEffect(send);
        return send;
    }
    ThreeEQEffect* addThreeEQ()
    {
        UndoMacroScope edit(QStringLiteral("Add 3-EQ"));
        ManagedObjectPtr made = createNewObject(group, QStringLiteral("ThreeEQEffect"));
        project->held.append(made);
        auto* eq = qobject_cast<ThreeEQEffect*>(made.data());
        // Inserting at index 0 puts a newly added 3-EQ ahead of an existing one; the removal check
        // in the 3-EQ test builds on that order.
        group->effectChain()->insertEffect(0, eq);
        return eq;
    }
    // The removal gets a macro of its own, so a single undo restores just this effect.
    void removeEffect(MixerEffect* effect)
    {
        UndoMacroScope edit(QStringLiteral("Remove"));
        group->effectChain()->removeEffect(effect);
    }
    // Hands the widget to the scene, which then owns it, so tests must not delete it. The context
    // and geometry follow, and the event loop runs once so that posted layout work is done before
    // a test reads positions or clicks.
    template <typename T> T* place(T* widget, const QSizeF& size)
    {
        scene->addItem(widget);
        widget->setContext(editorContext);
        widget->setGeometry(QRectF(QPointF(0, 0), size));
        QCoreApplication::processEvents();
        return widget;
    }

    MixerGroup* group = nullptr;
    QList<MixerReturn*> returns;
};

TEST_F(MixerStripSectionsTest, TheSendsStripHasOneDialPerSendUnderItsTitle)
{
    auto* sends = place(new MacroSendsGraphicsWidget(group), QSizeF(100, 200));
    EXPECT_TRUE(sends->titleLabel()->text().isEmpty());
    EXPECT_TRUE(sends->sendDials().isEmpty());

    MixerSend* toA = addSend(returns.at(0));
    EXPECT_EQ(sends->titleLabel()->text(), QStringLiteral("Sends"));
    ASSERT_EQ(sends->sendDials().size(), 1);
    MacroDialControl* dial = sends->sendDials().first();
    ASSERT_NE(dial->propertyAccessor(), nullptr);
    EXPECT_EQ(dial->propertyAccessor()->object(), toA);
    EXPECT_EQ(dial->captionLabel()->text(), dial->propertyAccessor()->displayName());
    EXPECT_FALSE(dial->captionLabel()->text().isEmpty());

    MixerSend* toB = addSend(returns.at(1));
    MixerSend* toC = addSend(returns.at(2));
    ASSERT_EQ(sends->sendDials().size(), 3);
    // Two more dials have joined since place() ran, so pending layout events are processed again
    // before geometry is read.
    sends->setGeometry(QRectF(0, 0, 100, 200));
    QCoreApplication::processEvents();
    // Two columns filled alternately: the title beside the first send, the other two below them.
    const QList<MacroDialControl*> dials = sends->sendDials();
    const QRectF title = sends->titleLabel()->geometry();
    EXPECT_DOUBLE_EQ(dials.at(0)->geometry().top(), title.top());
    EXPECT_GT(dials.at(0)->geometry().center().x(), title.center().x());
    EXPECT_NEAR(dials.at(1)->geometry().center().x(), title.center().x(), 0.5);
    EXPECT_GE(dials.at(1)->geometry().top(), title.bottom());
    EXPECT_NEAR(dials.at(2)->geometry().center().x(), dials.at(0)->geometry().center().x(), 0.5);
    EXPECT_GE(dials.at(2)->geometry().top(), dials.at(0)->geometry().bottom());

    // Bypassing a send greys its dial out.
    {
        // The inner block closes the macro before the enabled states are checked.
        UndoMacroScope edit(QStringLiteral("Bypass"));
        toB->setBypass(true);
    }
    EXPECT_FALSE(dials.at(1)->isEnabled());
    EXPECT_TRUE(dials.at(0)->isEnabled());

    // The dials list is a copy from when there were three sends, so from here on the count is
    // asked of the widget again.
    removeEffect(toB);
    EXPECT_EQ(sends->sendDials().size(), 2);
    removeEffect(toA);
    removeEffect(toC);
    EXPECT_TRUE(sends->sendDials().isEmpty());
    EXPECT_TRUE(sends->titleLabel()->text().isEmpty());
    // The last macro removed only toC: the count went 3, 2, 1, 0, and one undo makes it 1, not 3.
    undoStack()->undo();
    EXPECT_EQ(sends->sendDials().size(), 1) << "undo brings the send and its dial back";
}

TEST_F(MixerStripSectionsTest, TheThreeEQStripFollowsTheChainsThreeEQ)
{
    auto* strip = place(new MacroThreeEQGraphicsWidget(group), QSizeF(100, 140));
    EXPECT_FALSE(strip->isVisible()) << "hidden without a 3-EQ";

    ThreeEQEffect* eq = addThreeEQ();
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(strip->lowDial()->propertyAccessor()->propertyName(), QByteArray("lowGain"));
    EXPECT_EQ(strip->midDial()->propertyAccessor()->propertyName(), QByteArray("midGain"));
    EXPECT_EQ(strip->highDial()->propertyAccessor()->propertyName(), QByteArray("highGain"));
    EXPECT_EQ(strip->highDial()->propertyAccessor()->object(), eq);
    EXPECT_TRUE(strip->powerButton()->button()->isChecked()) << "lit while the 3-EQ runs";

    // The power button bypasses it as one step; the dials grey out.
    const int steps = undoStack()->count();
    // The click point is the button's centre mapped to scene coordinates, which is what press and
    // release are given.
    const QPointF power = strip->powerButton()->mapToScene(strip->powerButton()->boundingRect().center());
    press(power);
    release(power);
    EXPECT_TRUE(eq->bypass());
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_FALSE(strip->powerButton()->button()->isChecked());
    for (MacroDialControl* dial : {strip->lowDial(), strip->midDial(), strip->highDial()})
        EXPECT_FALSE(dial->isEnabled());
    undoStack()->undo();
    EXPECT_TRUE(strip->highDial()->isEnabled());

    // Removing a 3-EQ hides the strip even while another remains.
    ThreeEQEffect* second = addThreeEQ();
    // The chain is now second, then eq. Removing second leaves eq in place, yet the strip hides
    // and its dials lose their accessors instead of moving over to eq.
    removeEffect(second);
    EXPECT_FALSE(strip->isVisible());
    EXPECT_EQ(strip->lowDial()->propertyAccessor(), nullptr);
    EXPECT_TRUE(group->effectChain()->effects().contains(eq));
}

TEST_F(MixerStripSectionsTest, BusStripsCarryTheMacroWidgets)
{
    // Here the effects exist before the strip is constructed, so the widgets must pick up the
    // chain's current content and not just later changes.
    addThreeEQ();
    addSend(returns.at(0));
    MixerBusGraphicsWidget strip(group);
    QList<MacroThreeEQGraphicsWidget*> eqs;
    QList<MacroSendsGraphicsWidget*> sendStrips;
    for (QGraphicsItem* item : strip.macroControls()->childItems()) {
        // The macro widgets are expected exactly two levels below macroControls(); at another
        // depth the lists would stay empty. The cast is dynamic_cast because QGraphicsItem is not
        // a QObject.
        for (QGraphicsItem* inner : item->childItems()) {
            if (auto* eq = dynamic_cast<MacroThreeEQGraphicsWidget*>(inner))
                eqs << eq;
            if (auto* sends = dynamic_cast<MacroSendsGraphicsWidget*>(inner))
                sendStrips << sends;
        }
    }
    // The sizes are asserted fatally because first() on an empty list is invalid.
    ASSERT_EQ(eqs.size(), 1);
    ASSERT_EQ(sendStrips.size(), 1);
    // Visibility is tested relative to the strip, so a hidden item anywhere between the two would
    // fail this too.
    EXPECT_TRUE(eqs.first()->isVisibleTo(&strip));
    EXPECT_EQ(sendStrips.first()->sendDials().size(), 1);
}

TEST_F(MixerStripSectionsTest, SoloAndMuteAreNotOfferedWhileASnapshotIsFollowed)
{
    auto* monitors = place(new MonitorControlsGraphicsWidget(group), QSizeF(80, 30));
    EXPECT_TRUE(monitors->isVisible());
    ASSERT_NE(monitors->soloButton()->propertyAccessor(), nullptr);
    EXPECT_EQ(monitors->soloButton()->propertyAccessor()->propertyName(), QByteArray("isSoloed"));
    EXPECT_EQ(monitors->muteButton()->propertyAccessor()->propertyName(), QByteArray("isMuted"));

    const QPointF solo = monitors->soloButton()->mapToScene(monitors->soloButton()->boundingRect().center());
    press(solo);
    release(solo);
    EXPECT_TRUE(group->isSoloed());
    const QPointF mute = monitors->muteButton()->mapToScene(monitors->muteButton()->boundingRect().center());
    // Solo is still on when mute is clicked, and the mute must take effect regardless.
    press(mute);
    release(mute);
    EXPECT_TRUE(group->isMuted());

    Snapshot* snapshot = newSnapshot();
    ASSERT_NE(snapshot, nullptr);
    // This is the same context object that place() gave the widget, so changing it is enough to
    // hide the pair, and clearing it shows the pair again.
    editorContext->setSnapshotInView(snapshot);
    EXPECT_FALSE(monitors->isVisible());
    editorContext->setSnapshotInView(nullptr);
    EXPECT_TRUE(monitors->isVisible());
}

} // namespace
