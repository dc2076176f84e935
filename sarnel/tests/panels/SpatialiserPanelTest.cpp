// The spatialiser panel and its pan override popup, and the object spatialiser's panel.
#include "PannerTestSupport.h"

#include "Controls/ButtonGroup.h"
#include "Controls/ButtonGroupGraphicsWidget.h"
#include "Controls/EditableSimpleLabelGraphicsItem.h"
#include "Controls/ExpandingSceneGraphicsViews.h"
#include "Controls/FaderBase.h"
#include "Controls/MinMaxFaderControl.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Deck/DeckControls.h"
#include "Deck/DialControl.h"
#include "Deck/EffectMeterGraphicsWidget.h"
#include "Model/SpatialEffects.h"
#include "Framework/SelectionTint.h"
#include "Panels/DistanceAttenuationGraph.h"
#include "Panels/LFEControl.h"
#include "Panels/PannerPanels.h"
#include "Panels/SpatialiserEffectControlsWidget.h"
#include "Panels/SurroundPanControl.h"

namespace {

// The fixture puts a spatialiser's panel in the scene, lays it out and keeps a pointer to the
// shared controls inside it, which the object spatialiser's panel has too. Tests click real
// buttons through mouse events at scene positions, so the layout has to be settled first. They
// then compare three things that must agree: the effect's stored values, the attenuation graph and
// the popup. Edits also come straight from the model and from undo, to show that the graph follows
// the effect and not just the clicks. Some checks work on pixels of the drawn scale.
class SpatialiserPanelTest : public PannerTest
{
protected:
    void SetUp() override
    {
        PannerTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        spatialiser = addEffect<SpatialiserEffect>("SpatialiserEffect");
        ASSERT_NE(spatialiser, nullptr);
        panel = new SpatialiserEffectPanel(spatialiser);
        scene->addItem(panel);
        panel->setContext(editorContext);
        panel->setGeometry(QRectF(QPointF(0, 0), panel->effectiveSizeHint(Qt::PreferredSize)));
        // Lets pending layout work run, so that the buttons have their final places before a test
        // clicks them.
        QCoreApplication::processEvents();
        spatial = panel->controls()->spatialControls();
    }

    void TearDown() override
    {
        // TearDown runs even when SetUp stopped early, so spatial may still be null, and controls
        // without a popup return null too. An open popup is hidden before the base class takes the
        // scene down.
        if (spatial && spatial->popup())
            spatial->popup()->hide();
        PannerTest::TearDown();
    }

    void clickItem(QGraphicsWidget* item)
    {
        // Press and release fall on the same point, the middle of the item, so together they make
        // a click.
        const QPointF at = item->mapToScene(item->rect().center());
        press(at);
        release(at);
    }

    static SimpleButtonGraphicsWidget* buttonOf(ButtonGroupControl* control, int id)
    {
        ButtonGroup* group = control->buttonGroup()->group();
        for (SimpleButtonGraphicsWidget* button : group->buttons()) {
            // Buttons are found by id, not by position. The id is the value the button stores, as
            // the tests with ids 4 and 1 show.
            if (group->id(button) == id)
                return button;
        }
        return nullptr;
    }

    SpatialiserEffect* spatialiser = nullptr;
    SpatialiserEffectPanel* panel = nullptr;
    SpatialEffectGraphicsWidget* spatial = nullptr;
};

TEST_F(SpatialiserPanelTest, ThePopupOpensAboveTheButtonWithItsArrowAtTheButtonsCentre)
{
    SimpleButtonGraphicsWidget* button = spatial->popupButton();
    ASSERT_NE(button, nullptr);
    SpatialiserPopup* popup = spatial->popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(button->isChecked());
    clickItem(button);
    ASSERT_TRUE(button->isChecked());
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->height(), 195);
    // The anchor lies at the middle of the button and 5 units above its top edge.
    const QPointF top = button->mapToScene(QPointF(button->size().width() / 2, -5));
    // From the scene to the viewport and on to the screen, since a popup's geometry is given in
    // screen coordinates.
    const QPoint anchor = view->viewport()->mapToGlobal(view->mapFromScene(top));
    const QRect frame = popup->geometry();
    // With x at 100 and a width of 260 the arrow points at 230.
    EXPECT_EQ(frame.x() + frame.width() / 2, anchor.x());
    // Uses y plus height because QRect's bottom() is one less.
    EXPECT_EQ(frame.y() + frame.height(), anchor.y());
    // The popup edits the user pan.
    EXPECT_EQ(popup->panControl()->boundObject(), spatialiser);
    ASSERT_NE(popup->blendDial(), nullptr);
    EXPECT_EQ(popup->blendDial()->propertyAccessor()->propertyName(), QByteArray("panBlend"));
    // Closing the popup unchecks the button.
    popup->hide();
    QCoreApplication::processEvents();
    // The button may follow the popup only after some events have run, so the test waits for it,
    // for 2 seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !button->isChecked(); }, 2000));
}

TEST_F(SpatialiserPanelTest, TheOffRolloffStores4AndTheGraphFollowsEveryEdit)
{
    SimpleButtonGraphicsWidget* off = buttonOf(spatial->rolloffButtons(), 4);
    ASSERT_NE(off, nullptr);
    // Remembered instead of assumed, so the test does not depend on the default rolloff.
    const int before = spatialiser->distanceRolloffType();
    clickItem(off);
    EXPECT_EQ(spatialiser->distanceRolloffType(), 4);
    EXPECT_EQ(spatial->graph()->rolloffType(), 4);
    // One undo takes back the click, and the graph has to follow without a click of its own.
    undoStack()->undo();
    EXPECT_EQ(spatialiser->distanceRolloffType(), before);
    EXPECT_EQ(spatial->graph()->rolloffType(), before);
    // An edit from elsewhere, as a script makes it.
    edit([&] {
        spatialiser->setDistanceRolloffType(2);
        spatialiser->setMinimumDistance(3);
        spatialiser->setMaximumDistance(40);
    });
    EXPECT_EQ(spatial->graph()->rolloffType(), 2);
    EXPECT_EQ(spatial->graph()->minimumDistance(), 3.0f);
    EXPECT_EQ(spatial->graph()->maximumDistance(), 40.0f);
    // The three edits above form one step, so this takes back all of them. The graph is then
    // compared with the effect, whatever the defaults are.
    undoStack()->undo();
    EXPECT_EQ(spatial->graph()->minimumDistance(), spatialiser->minimumDistance());
    EXPECT_EQ(spatial->graph()->maximumDistance(), spatialiser->maximumDistance());
}

TEST_F(SpatialiserPanelTest, AStoredRolloffOutsideTheTableShowsClamped)
{
    // Set by property name to store 9, while the rolloffs run from 0 to 4.
    edit([&] { spatialiser->setPropertyValue("distanceRolloffType", 9); });
    const int shown = spatial->graph()->rolloffType();
    // Any value within the table will do; what counts is that the graph never works with the
    // stored 9.
    EXPECT_GE(shown, 0);
    EXPECT_LE(shown, 4);
    // Painting the scene with the odd value stored must work as well.
    const QImage shot = grab();
    EXPECT_FALSE(shot.isNull());
}

TEST_F(SpatialiserPanelTest, ThePanelHasTheSharedControlsAndAnLFEColumn)
{
    EXPECT_FALSE(panel->isEffectUsable());
    ASSERT_NE(spatial->rangeFader(), nullptr);
    ASSERT_NE(spatial->envelopmentButtons(), nullptr);
    EXPECT_EQ(spatial->envelopmentButtons()->buttonGroup()->group()->buttons().size(), 3);
    EXPECT_EQ(spatial->rolloffButtons()->buttonGroup()->group()->buttons().size(), 5);
    EXPECT_EQ(panel->controls()->lfeControl()->boundObject(), spatialiser);
    // The envelopment "User" button writes 1.
    clickItem(buttonOf(spatial->envelopmentButtons(), 1));
    EXPECT_EQ(spatialiser->extentMode(), 1);
}

TEST_F(SpatialiserPanelTest, TheObjectSpatialiserHasNoPopupButton)
{
    auto* object = addEffect<ObjectSpatialiserEffect>("ObjectSpatialiserEffect");
    ASSERT_NE(object, nullptr);
    auto* objectPanel = new ObjectSpatialiserEffectPanel(object);
    scene->addItem(objectPanel);
    SpatialEffectGraphicsWidget* controls = objectPanel->spatialControls();
    EXPECT_EQ(controls->popupButton(), nullptr);
    EXPECT_EQ(controls->popup(), nullptr);
    EXPECT_NE(controls->rangeFader(), nullptr);
    EXPECT_NE(controls->rolloffButtons(), nullptr);
    EXPECT_NE(controls->envelopmentButtons(), nullptr);
    // Its output level stands at the right under "Send"; it runs outside the chain's mix.
    EXPECT_FALSE(objectPanel->isEffectUsable());
    QStringList labels;
    int meters = 0;
    for (QGraphicsItem* item : objectPanel->childItems()) {
        // Graphics items are not QObjects, so dynamic_cast tells them apart; each meter found adds
        // 1.
        meters += dynamic_cast<EffectOutputMeterGraphicsWidget*>(item) != nullptr;
        if (auto* label = dynamic_cast<SimpleLabelGraphicsItem*>(item))
            labels << label->text();
    }
    EXPECT_EQ(meters, 1);
    // An exact list, so any further label among the panel's direct children would fail too.
    EXPECT_EQ(labels, QStringList { QStringLiteral("Send") });
}

TEST_F(SpatialiserPanelTest, TheDistanceValuesAloneTakeTheRowUnderTheDistanceFader)
{
    auto* object = addEffect<ObjectSpatialiserEffect>("ObjectSpatialiserEffect");
    ASSERT_NE(object, nullptr);
    auto* objectPanel = new ObjectSpatialiserEffectPanel(object);
    scene->addItem(objectPanel);
    objectPanel->setGeometry(QRectF(QPointF(0, 240), objectPanel->effectiveSizeHint(Qt::PreferredSize)));
    // The new panel must be laid out before label positions are mapped into the fader.
    QCoreApplication::processEvents();
    for (SpatialEffectGraphicsWidget* controls : { spatial, objectPanel->spatialControls() }) {
        MinMaxFaderControl* range = controls->rangeFader();
        ASSERT_NE(range, nullptr);
        ASSERT_TRUE(range->minimumLabel()->isVisible());
        ASSERT_TRUE(range->maximumLabel()->isVisible());
        // The scale as drawn: its ticks run the whole height of the scale area, so any column
        // that is empty at the top must be empty all the way down; a number would fill some of it.
        QPointF scaleAt;
        // scalePicture also reports where the picture is placed in the fader. The ARGB format
        // keeps the transparency that the counts below rely on.
        const QImage scale = range->fader()->scalePicture(&scaleAt).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(scale.isNull());
        // Nor do the ticks run into the rows of the value labels.
        const QRectF label = range->fader()->mapFromItem(range->minimumLabel(), range->minimumLabel()->boundingRect()).boundingRect();
        int crossing = 0;
        for (int y = 0; y < scale.height(); ++y) {
            // Picture rows are shifted by scaleAt to reach fader coordinates. With the picture at
            // 10 and the label from 30 to 42, rows 20 to 31 are examined.
            if (scaleAt.y() + y < label.top() || scaleAt.y() + y >= label.bottom())
                continue;
            for (int x = 0; x < scale.width(); ++x)
                crossing += qAlpha(scale.pixel(x, y)) > 0;
        }
        EXPECT_EQ(crossing, 0) << "ticks through the value labels";
        int ticks = 0;
        int written = 0;
        for (int x = 0; x < scale.width(); ++x) {
            // Paint in the top row marks a tick column, which is counted and left out of the
            // search for numbers.
            if (qAlpha(scale.pixel(x, 0)) > 0) {
                ++ticks;
                continue;
            }
            for (int y = 0; y < scale.height(); ++y)
                written += qAlpha(scale.pixel(x, y)) > 0;
        }
        // Guards the next check: an empty picture would have no numbers either.
        EXPECT_GT(ticks, 3) << "the scale keeps its ticks";
        EXPECT_EQ(written, 0) << "no scale numbers under the handles' value labels";
    }
}

TEST_F(SpatialiserPanelTest, ScreenshotOfADeckWithASurroundPannerAndTheSpatialiserPopup)
{
    // Set before the surround panel is made, as that panel is expected to be visible with this
    // input.
    setInput(MixerEffect::FivePointOne);
    edit([&] {
        panner->setSurroundPanDirection(-60);
        panner->setSurroundPanExtent(90);
        spatialiser->setUserPanDirection(45);
        spatialiser->setUserPanExtent(200);
    });
    scene->setBackgroundBrush(styleColor(QStringLiteral("App.Background")));
    auto* surround = new SurroundPannerPanel(panner);
    scene->addItem(surround);
    surround->setContext(editorContext);
    ASSERT_TRUE(surround->isVisible());
    const QSizeF panelSize = panel->effectiveSizeHint(Qt::PreferredSize);
    surround->setGeometry(QRectF(QPointF(panelSize.width() + 10, 230), surround->effectiveSizeHint(Qt::PreferredSize)));
    // Leaves room above the panel for the popup: 195 high and ending 5 above a button at y 230 or
    // lower, it starts no higher than 30.
    panel->setPos(0, 230);
    view->resize(900, 440);
    // View, scene and image share one size, so a place in the viewport can be used as a place in
    // the image.
    scene->setSceneRect(0, 0, 900, 440);
    QCoreApplication::processEvents();
    clickItem(spatial->popupButton());
    SpatialiserPopup* popup = spatial->popup();
    ASSERT_TRUE(popup->isVisible());
    // A fixed size makes the picture independent of the width the popup opened with.
    popup->resize(260, 195);
    QCoreApplication::processEvents();
    // The deck and the popup put together as they stand on the screen.
    QImage shot(900, 440, QImage::Format_ARGB32);
    shot.fill(Qt::black);
    QPainter painter(&shot);
    painter.drawImage(0, 0, grab());
    // Turns the popup's screen position back into one within the viewport, for drawing it over the
    // deck.
    const QPoint at = view->viewport()->mapFromGlobal(popup->geometry().topLeft());
    painter.drawPixmap(at, popup->grab());
    // Painting on the image has to be finished before it is saved.
    painter.end();
    const QString path = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/spatialiser_popup_deck.png");
    EXPECT_TRUE(shot.save(path));
}

} // namespace
