/*
 * Sends mouse events through a graphics scene to an icon button and checks its signals, its state
 * and the pixels it draws. The fixture puts the button on top of a larger item that counts
 * presses, which shows whether the button kept a press or let it through. Icons are red when off
 * and green when on, so a grabbed pixel tells the checked state. The later tests put buttons into
 * groups, first for exclusive checking and then for the silhouettes drawn behind them.
 */
#include "ControlsTestSupport.h"

#include "Controls/ButtonGroup.h"
#include "Controls/ButtonGroupGraphicsWidget.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Framework/SelectionTint.h"

#include <QGraphicsGridLayout>
#include <QGraphicsSceneMouseEvent>
#include <QSignalSpy>

namespace {

// A disc on a transparent square, so that a silhouette has an outline to follow.
QIcon discIcon(const QColor& off, const QColor& on)
{
    QIcon icon;
    // Both images are added for the Normal mode only; a test that needs a Disabled image adds its
    // own.
    for (const auto& [color, state] : { std::pair<QColor, QIcon::State>(off, QIcon::Off), { on, QIcon::On } }) {
        QPixmap pixmap(20, 20);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(2, 2, 16, 16));
        // The painter must let go of the pixmap before the icon takes it; its destructor would run
        // only after addPixmap().
        painter.end();
        icon.addPixmap(pixmap, QIcon::Normal, state);
    }
    return icon;
}

// Counts the presses that reach it.
class Underneath : public QGraphicsWidget
{
public:
    int presses = 0;

protected:
    // The base handler is not called, since it would ignore the event; this way the press stays
    // accepted and ends here.
    void mousePressEvent(QGraphicsSceneMouseEvent*) override { ++presses; }
};

} // namespace

class ButtonTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        below = new Underneath;
        below->setGeometry(QRectF(0, 0, 200, 200));
        scene->addItem(below);
        button = new SimpleButtonGraphicsWidget(discIcon(Qt::red, Qt::green));
        // As a child of the counting item, the button lies above it. The parent sits at the
        // origin, so the button covers 50 to 70 in scene coordinates and (60, 60) is its centre.
        button->setParentItem(below);
        button->setGeometry(QRectF(50, 50, 20, 20));
    }

    Underneath* below = nullptr;
    SimpleButtonGraphicsWidget* button = nullptr;
};

TEST_F(ButtonTest, ToggledComesBeforePressedWithTheNewState)
{
    QStringList order;
    QObject::connect(button, &SimpleButtonGraphicsWidget::toggled, [&order](bool on) {
        // arg() formats the bool as a number, hence "toggled 1" in the expected list.
        order << QStringLiteral("toggled %1").arg(on);
    });
    QObject::connect(button, &SimpleButtonGraphicsWidget::pressed, [&order](bool on) {
        order << QStringLiteral("pressed %1").arg(on);
    });
    press(QPointF(60, 60));
    EXPECT_TRUE(button->isDown());
    release(QPointF(60, 60));
    EXPECT_EQ(order, QStringList({ QStringLiteral("toggled 1"), QStringLiteral("pressed 1") }));
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(grab().pixelColor(60, 60), QColor(Qt::green));
    QSignalSpy toggles(button, &SimpleButtonGraphicsWidget::toggled);
    button->setChecked(true);
    // Setting the state the button already has emits nothing.
    EXPECT_EQ(toggles.count(), 0);
}

TEST_F(ButtonTest, ReadOnlyAndRightPressesAreSwallowed)
{
    QSignalSpy pressed(button, &SimpleButtonGraphicsWidget::pressed);
    press(QPointF(60, 60), {}, Qt::RightButton);
    release(QPointF(60, 60), {}, Qt::RightButton);
    button->setReadOnly(true);
    press(QPointF(60, 60));
    EXPECT_FALSE(button->isDown());
    release(QPointF(60, 60));
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_FALSE(button->isChecked());
    // An ignored press would have gone on to the item underneath. Zero therefore means the button
    // accepted both presses, though it acted on neither.
    EXPECT_EQ(below->presses, 0);
    // A press beside the button reaches the item underneath.
    press(QPointF(150, 150));
    release(QPointF(150, 150));
    EXPECT_EQ(below->presses, 1);
}

TEST_F(ButtonTest, AGroupChecksItsButtonAgain)
{
    ButtonGroup group;
    auto* other = new SimpleButtonGraphicsWidget(discIcon(Qt::red, Qt::green), below);
    other->setGeometry(QRectF(80, 50, 20, 20));
    group.addButton(button, 1);
    group.addButton(other, 2);
    group.setCheckedId(1);
    EXPECT_TRUE(button->isChecked());
    // The spies start after setCheckedId(1), so the toggle it caused is not counted.
    QSignalSpy toggles(button, &SimpleButtonGraphicsWidget::toggled);
    QSignalSpy clicks(&group, &ButtonGroup::buttonClicked);
    press(QPointF(60, 60));
    release(QPointF(60, 60));
    EXPECT_TRUE(button->isChecked());
    // The press unchecks the button and the group checks it again: two toggles, the same state as
    // before, and still one click reported.
    EXPECT_EQ(toggles.count(), 2);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 1);
    press(QPointF(90, 60));
    release(QPointF(90, 60));
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(other->isChecked());
    // A button added later starts checked exactly when its id is the checked one.
    group.setCheckedId(3);
    auto* late = new SimpleButtonGraphicsWidget(discIcon(Qt::red, Qt::green));
    group.addButton(late, 3);
    EXPECT_TRUE(late->isChecked());
    // This button has no parent item and is in no scene, so the test has to delete it.
    delete late;
}

TEST_F(ButtonTest, OutOfScopeSilhouetteFollowsTheIconAndReadOnlyShowsItsDisabledImage)
{
    button->setInScope(false);
    const QPixmap silhouette = button->currentPixmap();
    const QImage image = silhouette.toImage();
    const QColor colour = styleColor(QStringLiteral("Control.SilhouetteColor"));
    // (10, 10) is inside the disc, so it takes the style colour. The corner (0, 0), checked below,
    // is outside the disc and must stay transparent, or the silhouette would be a plain square.
    EXPECT_EQ(image.pixelColor(10, 10).alpha(), colour.alpha());
    EXPECT_EQ(image.pixelColor(10, 10).rgb() & 0xffffff, colour.rgb() & 0xffffff);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    button->setInScope(true);
    QIcon withDisabled = discIcon(Qt::red, Qt::green);
    QPixmap grey(20, 20);
    grey.fill(Qt::gray);
    // Added for the Off state, because the button is unchecked when it becomes read-only.
    withDisabled.addPixmap(grey, QIcon::Disabled, QIcon::Off);
    button->setIcon(withDisabled);
    button->setReadOnly(true);
    EXPECT_EQ(button->currentPixmap().toImage().pixelColor(10, 10), QColor(Qt::gray));
}

TEST_F(ButtonTest, OneSilhouettePerRowOrOnePerButton)
{
    auto* row = new ButtonGroupGraphicsWidget;
    for (int i = 0; i < 3; ++i)
        row->addIconButton(discIcon(Qt::red, Qt::green), i, 0, i);
    row->setPos(220, 20);
    scene->addItem(row);
    // No layout manages the group, so it must be given its preferred size before its buttons have
    // their final places.
    row->resize(row->effectiveSizeHint(Qt::PreferredSize));
    // In a two-by-two group each button has its own silhouette: a small button in a large cell
    // leaves the rest of its cell bare.
    auto* square = new ButtonGroupGraphicsWidget;
    // i / 2 is the row and i % 2 the column, so button 3 lands diagonally opposite button 0.
    for (int i = 0; i < 4; ++i)
        square->addIconButton(discIcon(Qt::red, Qt::green), i, i / 2, i % 2);
    SimpleButtonGraphicsWidget* small = square->group()->buttons().at(0);
    small->setIcon(QIcon(QPixmap(QStringLiteral(":/3DPanner/DistanceAttnOffIcon.png"))));
    small->setMaximumSize(8, 8);
    // Pinned to the top left, the 8-pixel button leaves the space to its right and below it empty.
    square->grid()->setAlignment(small, Qt::AlignLeft | Qt::AlignTop);
    square->setPos(220, 120);
    scene->addItem(square);
    square->resize(square->effectiveSizeHint(Qt::PreferredSize));
    const QImage image = grab();
    const QColor background = styleColor(QStringLiteral("Mixer.EffectsDeck.GainReductionMeter.Background"));
    const QList<SimpleButtonGraphicsWidget*> inRow = row->group()->buttons();
    // Between the buttons of a row the one silhouette runs on.
    const QPoint between(qRound((inRow.at(0)->sceneBoundingRect().right() + inRow.at(1)->sceneBoundingRect().left()) / 2),
        qRound(inRow.at(0)->sceneBoundingRect().center().y()));
    EXPECT_EQ(image.pixelColor(between).rgb(), background.rgb());
    const QRectF smallRect = small->sceneBoundingRect();
    const QRectF neighbour = square->group()->buttons().at(3)->sceneBoundingRect();
    // The bare point is tested 5 pixels past the small button's corner. A gap of more than 8
    // leaves over 3 pixels between that point and the neighbour's top edge, room for the
    // neighbour's own silhouette.
    ASSERT_GT(neighbour.top() - smallRect.bottom(), 8.0);
    const QPoint bare = (smallRect.bottomRight() + QPointF(5, 5)).toPoint();
    EXPECT_NE(image.pixelColor(bare).rgb(), background.rgb());
    // One pixel below the small button is already background colour: its silhouette reaches
    // slightly past its edge, but not as far as the bare point.
    EXPECT_EQ(image.pixelColor(QPointF(smallRect.center().x(), smallRect.bottom() + 1).toPoint()).rgb(), background.rgb());
}
