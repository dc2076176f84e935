// The LFE control and the stereo and surround "Panner" panels of a bus.
#include "PannerTestSupport.h"

#include "Controls/FaderBase.h"
#include "Deck/DialControl.h"
#include "Framework/SelectionTint.h"
#include "Model/SpatialEffects.h"
#include "Panels/LFEControl.h"
#include "Panels/PannerPanels.h"
#include "Panels/SurroundPanControl.h"

namespace {

class LFEControlTest : public PannerTest
{
protected:
    void SetUp() override
    {
        PannerTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        control = new LFEControl;
        scene->addItem(control);
        control->setGeometry(QRectF(0, 0, 30, 160));
        control->setContext(editorContext);
    }

    void clickButton()
    {
        LFEToggleButton* button = control->button();
        press(button->mapToScene(button->rect().center()));
        release(button->mapToScene(button->rect().center()));
    }

    LFEControl* control = nullptr;
};

TEST_F(LFEControlTest, UnboundItIsDisabledWithoutButton)
{
    EXPECT_FALSE(control->fader()->isEnabled());
    EXPECT_FALSE(control->handle()->isEnabled());
    EXPECT_FALSE(control->button()->isVisible());
    const int steps = undoStack()->count();
    control->toggleLFEEnabled(true);
    EXPECT_EQ(undoStack()->count(), steps);
}

TEST_F(LFEControlTest, AStereoOutputHidesTheButtonWhateverThePropertiesHold)
{
    edit([&] { panner->setLFEUpmixEnabled(true); });
    control->setPanner(panner);
    EXPECT_TRUE(control->button()->isVisible());
    EXPECT_TRUE(control->fader()->isEnabled());
    // The layout change alone updates the control.
    setOutput(kStereoOutput);
    EXPECT_FALSE(control->button()->isVisible());
    EXPECT_FALSE(control->fader()->isEnabled());
    EXPECT_FALSE(control->handle()->isEnabled());
    setOutput(kFivePointOneOutput);
    EXPECT_TRUE(control->button()->isVisible());
    EXPECT_TRUE(control->button()->isChecked());
}

TEST_F(LFEControlTest, TheButtonSwitchesTheLFESpeakerOrTheUpmixByInput)
{
    struct Case {
        int input;
        bool togglesSpeaker;
    };
    for (const Case& test : { Case { MixerEffect::FivePointOne, true }, Case { MixerEffect::Stereo, false } }) {
        setInput(test.input);
        control->setPanner(panner);
        const int bits = speakers();
        const bool upmix = panner->LFEUpmixEnabled();
        const bool was = control->button()->isChecked();
        const int steps = undoStack()->count();
        clickButton();
        ASSERT_EQ(undoStack()->count(), steps + 1) << test.input;
        EXPECT_EQ(undoStack()->text(steps), QStringLiteral("Set LFE Enabled"));
        if (test.togglesSpeaker) {
            // Only bit 8 changes; every other speaker bit is kept.
            EXPECT_EQ(speakers(), bits ^ int(MixerBusPanner::LFE));
            EXPECT_EQ(panner->LFEUpmixEnabled(), upmix);
        } else {
            EXPECT_EQ(speakers(), bits);
            EXPECT_EQ(panner->LFEUpmixEnabled(), !upmix);
        }
        EXPECT_EQ(control->button()->isChecked(), !was);
        EXPECT_EQ(control->fader()->isEnabled(), !was);
        // Undo brings the button back without a further edit.
        undoStack()->undo();
        EXPECT_EQ(control->button()->isChecked(), was);
    }
}

TEST_F(LFEControlTest, ItsMenuEndsWithTheLevelsScopeInEntry)
{
    Snapshot* snapshot = newSnapshot();
    ASSERT_NE(snapshot, nullptr);
    editorContext->setSnapshotInView(snapshot);
    control->setPanner(panner);
    control->setContext(editorContext);
    const std::unique_ptr<QMenu> menu(control->createContextMenu());
    QAction* scope = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("Scope In"))
            scope = action;
        // The handle's own entries hold no modulation submenu.
        EXPECT_NE(action->text(), QStringLiteral("Add Modulation"));
    }
    ASSERT_NE(scope, nullptr);
    EXPECT_FALSE(scope->isChecked());
    const int steps = undoStack()->count();
    scope->trigger();
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_TRUE(control->handle()->propertyAccessor()->isScopedIn());
}

TEST_F(LFEControlTest, StraySpeakerBitsFromAFileDoNotSwitchEverySpeakerOn)
{
    setInput(MixerEffect::FivePointOne);
    edit([&] { panner->setPropertyValue("enabledSurroundSpeakers", 0x3f00 | 0xff); });
    control->setPanner(panner);
    ASSERT_TRUE(control->button()->isChecked());
    clickButton();
    EXPECT_EQ(speakers(), 0xff & ~int(MixerBusPanner::LFE));
    EXPECT_FALSE(control->button()->isChecked());
}

TEST_F(LFEControlTest, ASpatialisersSurroundInputShowsLFEOnAndItsButtonWritesNothing)
{
    auto* spatialiser = project->make<SpatialiserEffect>("SpatialiserEffect");
    ASSERT_NE(spatialiser, nullptr);
    setInput(MixerEffect::FivePointOne);
    {
        UndoMacroScope add(QStringLiteral("Add Effect"));
        group->effectChain()->addEffect(spatialiser);
    }
    control->setSpatialiser(spatialiser);
    ASSERT_TRUE(control->isInputSurround()) << "the spatialiser's input follows the 5.1 group";
    EXPECT_TRUE(control->button()->isChecked());
    EXPECT_TRUE(control->fader()->isEnabled());
    const bool upmix = spatialiser->LFEUpmixEnabled();
    clickButton();
    EXPECT_EQ(spatialiser->LFEUpmixEnabled(), upmix);
    EXPECT_TRUE(control->button()->isChecked());
}

class PannerPanelsTest : public PannerTest
{
protected:
    void makePanels(MixerBusPanner* target)
    {
        stereo = new StereoPannerPanel(target);
        surround = new SurroundPannerPanel(target);
        scene->addItem(stereo);
        scene->addItem(surround);
        stereo->setContext(editorContext);
        surround->setContext(editorContext);
    }

    StereoPannerPanel* stereo = nullptr;
    SurroundPannerPanel* surround = nullptr;
};

TEST_F(PannerPanelsTest, ThePanModeChoosesThePanelWithoutRebuilding)
{
    edit([&] {
        panner->setOverridingOutputFormat(MixerEffect::Surround);
        panner->setOutputFormatOverridden(true);
    });
    ASSERT_EQ(panner->computePanMode(), 2);
    makePanels(panner);
    EXPECT_FALSE(stereo->isVisible());
    EXPECT_TRUE(surround->isVisible());
    EXPECT_EQ(stereo->targetObject(), panner);
    EXPECT_EQ(surround->targetObject(), nullptr);
    EXPECT_EQ(surround->panControl()->boundObject(), panner);
    EXPECT_EQ(surround->lfeControl()->boundObject(), panner);

    // The same panels follow the panner's announcements.
    edit([&] { panner->setOverridingOutputFormat(MixerEffect::Stereo); });
    EXPECT_EQ(panner->panMode(), 1);
    EXPECT_TRUE(stereo->isVisible());
    EXPECT_FALSE(surround->isVisible());
    emit panner->panModeChanged(0);
    EXPECT_FALSE(stereo->isVisible());
    EXPECT_FALSE(surround->isVisible());
    emit panner->panModeChanged(2);
    EXPECT_TRUE(surround->isVisible());
    undoStack()->undo();
    EXPECT_TRUE(surround->isVisible());
}

TEST_F(PannerPanelsTest, TheMasterBusNeverShowsAPannerPanel)
{
    MixerBusPanner* master = mixer->masterBus()->panner();
    ASSERT_NE(master, nullptr);
    makePanels(master);
    EXPECT_FALSE(stereo->isVisible());
    EXPECT_FALSE(surround->isVisible());
    for (int mode : { 0, 1, 2 }) {
        emit master->panModeChanged(mode);
        EXPECT_FALSE(stereo->isVisible()) << mode;
        EXPECT_FALSE(surround->isVisible()) << mode;
    }
}

TEST_F(PannerPanelsTest, TheStereoPanelsDialEditsTheStereoPan)
{
    edit([&] {
        panner->setOverridingOutputFormat(MixerEffect::Stereo);
        panner->setOutputFormatOverridden(true);
    });
    makePanels(panner);
    ASSERT_TRUE(stereo->isVisible());
    ASSERT_NE(stereo->panDial(), nullptr);
    EXPECT_EQ(stereo->panDial()->propertyAccessor()->propertyName(), QByteArray("stereoPan"));
    stereo->setGeometry(QRectF(QPointF(0, 0), stereo->effectiveSizeHint(Qt::PreferredSize)));
    QCoreApplication::processEvents();
    auto* dial = stereo->panDial();
    const QPointF at = dial->mapToScene(dial->rect().center());
    const int steps = undoStack()->count();
    drag(at, 30);
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_NE(panner->stereoPan(), 0.0f);
}

TEST_F(PannerPanelsTest, ScreenshotOfTheSurroundPanelOnA51Output)
{
    setInput(MixerEffect::FivePointOne);
    edit([&] {
        panner->setSurroundPanDirection(40);
        panner->setSurroundPanExtent(120);
    });
    scene->setBackgroundBrush(styleColor(QStringLiteral("App.Background")));
    makePanels(panner);
    ASSERT_TRUE(surround->isVisible());
    surround->setGeometry(QRectF(QPointF(10, 10), surround->effectiveSizeHint(Qt::PreferredSize)));
    QCoreApplication::processEvents();
    const QImage shot = grab();
    const QString path = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/surround_panner_panel.png");
    EXPECT_TRUE(shot.save(path));
    // The pan point is drawn where the control puts it.
    SurroundPanControl* pan = surround->panControl();
    const QPointF handle = pan->mapToScene(pan->handlePosition(SurroundPanHandle::Pan));
    EXPECT_EQ(QColor(shot.pixel(handle.toPoint())), QColor(Qt::white));
}

} // namespace
