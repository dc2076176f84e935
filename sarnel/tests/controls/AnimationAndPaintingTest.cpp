// The fading overlay on the shared animation timer, stepped by a settable clock, and the clone
// painter's copy of a live item tree, checked by its pixels.
#include "Controls/ClonePainter.h"
#include "Controls/FadingGraphicsItem.h"
#include "ControlsTestSupport.h"
#include "Framework/Environment.h"
#include "TimerWithTimeElapsed.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The shared timer's clock set to a time the test moves; each tick then adds exactly the time
// moved since the tick before.
class FadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        timer = FadingGraphicsItem::animationTimer();
        timer->setClock([this] { return now; });
    }
    void TearDown() override { timer->setClock(nullptr); }

    // Moves the clock on and waits for the next tick of the shared timer.
    void tick(qint64 milliseconds)
    {
        QSignalSpy ticked(timer, &TimerWithTimeElapsed::timeout);
        // A tick already queued would see the time before the move; wait it out first.
        ASSERT_TRUE(ticked.wait(10000));
        now += milliseconds;
        ASSERT_TRUE(ticked.wait(10000));
    }

    TimerWithTimeElapsed* timer = nullptr;
    qint64 now = 1000000;
};

double easeOut(double start, double end, double c)
{
    return start + (end - start) * c * (2 - c);
}

} // namespace

TEST_F(FadingTest, AFadeEasesOutOnTheSharedThirtyFiveMillisecondTimerAndStopsListeningAtTheEnd)
{
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 35);
    FadingGraphicsItem overlay;
    FadingGraphicsItem other;
    overlay.setFadedOut(true);
    other.setFadedOut(true);
    overlay.setFadedOut(true); // connects once
    EXPECT_TRUE(overlay.isAnimating());
    tick(100);
    EXPECT_NEAR(overlay.currentValue(), easeOut(0, 1, 100.0 / 400.0), 1e-9);
    EXPECT_NEAR(other.currentValue(), overlay.currentValue(), 1e-9) << "both step on the one timer";
    tick(350);
    EXPECT_DOUBLE_EQ(overlay.currentValue(), 1.0);
    EXPECT_TRUE(overlay.isAnimating());
    // The first tick after reaching the end lets the timer go.
    tick(10);
    EXPECT_FALSE(overlay.isAnimating());
    EXPECT_DOUBLE_EQ(overlay.currentValue(), 1.0);
}

// Told what it already shows (the monitoring tells every strip it is not faded out, faded or not), an overlay
// neither steps on the timer nor repaints: otherwise every track row of an open editor repaints on the next tick.
TEST_F(FadingTest, AnOverlayToldWhatItAlreadyShowsNeitherAnimatesNorRepaints)
{
    QGraphicsScene scene;
    auto* overlay = new FadingGraphicsItem;
    overlay->setRect(QRectF(0, 0, 200, 40));
    scene.addItem(overlay);
    QList<QRectF> repainted;
    QObject::connect(&scene, &QGraphicsScene::changed, [&](const QList<QRectF>& rects) { repainted << rects; });
    const auto settle = [&] {
        tick(35);
        QCoreApplication::processEvents();
    };
    settle();
    repainted.clear();
    overlay->setFadedOut(false);
    EXPECT_FALSE(overlay->isAnimating()) << "faded in from the start";
    settle();
    EXPECT_TRUE(repainted.isEmpty()) << "repainted without a change";

    overlay->setFadedOut(true);
    EXPECT_TRUE(overlay->isAnimating());
    tick(400);
    tick(10);
    ASSERT_FALSE(overlay->isAnimating());
    ASSERT_DOUBLE_EQ(overlay->currentValue(), 1.0);
    settle();
    repainted.clear();
    overlay->setFadedOut(true);
    EXPECT_FALSE(overlay->isAnimating()) << "already faded out";
    EXPECT_DOUBLE_EQ(overlay->currentValue(), 1.0);
    settle();
    EXPECT_TRUE(repainted.isEmpty()) << "repainted without a change";
    // A real change still fades.
    overlay->setFadedOut(false);
    EXPECT_TRUE(overlay->isAnimating());
    tick(100);
    EXPECT_LT(overlay->currentValue(), 1.0);
}

TEST_F(FadingTest, AFadeReversedHalfwayTurnsBackFromItsPresentOpacityInLessThanTheDuration)
{
    FadingGraphicsItem overlay;
    overlay.setFadedOut(true);
    tick(200);
    const double halfway = overlay.currentValue();
    EXPECT_NEAR(halfway, 0.75, 1e-9);
    overlay.setFadedOut(false);
    // No jump: the return starts where the fade was (to within the millisecond its entry point is truncated
    // to).
    EXPECT_NEAR(overlay.currentValue(), halfway, 0.005);
    // 1 - c (2 - c) = 0.75 gives c = 1 - sqrt(0.75): the return enters at 53 ms, so 347 ms end it.
    tick(346);
    EXPECT_GT(overlay.currentValue(), 0.0);
    tick(1);
    EXPECT_DOUBLE_EQ(overlay.currentValue(), 0.0);
}

TEST_F(FadingTest, WithoutADurationTheEndStateShowsAtTheNextTickAndOpacityZeroHides)
{
    if (isNativeDialogsDisabled())
        GTEST_SKIP()
            << "a test driver's run keeps overlays shown; this needs a process without QT_NO_NATIVE_DIALOGS";
    QSettings settings(QString::fromLatin1(AppStyleResourcePath), QSettings::IniFormat);
    const AppStyleTable shipped = loadAppStyleProperties(settings);
    AppStyleTable table = shipped;
    table.remove(QStringLiteral("Mixer.MixerStrip.FadeAnimation.Duration"));
    setAppStyleProperties(table);
    FadingGraphicsItem overlay;
    overlay.setFadedOut(true);
    EXPECT_DOUBLE_EQ(overlay.currentValue(), 1.0);
    tick(1);
    EXPECT_TRUE(overlay.isVisible());
    overlay.setFadedOut(false);
    tick(1);
    EXPECT_DOUBLE_EQ(overlay.currentValue(), 0.0);
    EXPECT_FALSE(overlay.isVisible()) << "an overlay at opacity 0 is hidden";
    setAppStyleProperties(shipped);

    overlay.setFadedOut(true);
    tick(40);
    EXPECT_TRUE(overlay.isVisible()) << "any opacity above 0 shows it";
}

TEST_F(FadingTest, ItFillsItsRectangleWithTheFadeColourAtItsOpacityAndTintsABaseColourInStep)
{
    FadingGraphicsItem overlay;
    overlay.setRect(QRectF(0, 0, 20, 10));
    EXPECT_EQ(overlay.boundingRect(), QRectF(0, 0, 20, 10));
    EXPECT_EQ(overlay.fadedColor(QColor(200, 100, 50)), QColor(200, 100, 50));
    overlay.setFadedOut(true);
    tick(400);
    tick(1);
    ASSERT_DOUBLE_EQ(overlay.currentValue(), 1.0);
    // Black at alpha 178: weight 178/255.
    const double w = 178.0 / 255.0;
    EXPECT_EQ(overlay.fadedColor(QColor(200, 100, 50)),
        QColor(int(200 * (1 - w)), int(100 * (1 - w)), int(50 * (1 - w))));
    QImage image(30, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionGraphicsItem option;
    option.exposedRect = QRectF(0, 0, 20, 10);
    overlay.paint(&painter, &option, nullptr);
    painter.end();
    EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(255 - 178, 255 - 178, 255 - 178));
    EXPECT_EQ(QColor(image.pixel(25, 5)), QColor(Qt::white));
}

namespace {

// A source item: a solid square of its colour.
class Square : public QGraphicsObject
{
public:
    Square(const QColor& colour, qreal size, QGraphicsItem* parent = nullptr)
        : QGraphicsObject(parent)
        , mColour(colour)
        , mSize(size)
    {
    }
    QRectF boundingRect() const override { return QRectF(0, 0, mSize, mSize); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        painter->fillRect(boundingRect(), mColour);
    }

private:
    QColor mColour;
    qreal mSize;
};

QColor pixel(const QImage& image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

} // namespace

TEST(ClonePainter, TheCopyIsDrawnWhereTheTargetsShapeAndAnExistingClipBothAllow)
{
    QGraphicsScene scene;
    auto* source = new Square(Qt::red, 40);
    source->setPos(10, 10);
    scene.addItem(source);
    auto* child = new Square(Qt::blue, 10, source);
    child->setPos(10, 20);
    auto* hidden = new Square(Qt::green, 40, source);
    hidden->hide();
    new Square(Qt::yellow, 40, hidden); // under a hidden child: left out too
    // The target is a square over the source's top-left, whose shape is a circle.
    auto* target = new QGraphicsEllipseItem(0, 0, 40, 40);
    target->setPos(10, 10);
    scene.addItem(target);
    ClonePainter clone(source);

    QImage image(60, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(10, 10); // the target's own coordinates
    // A clip that takes the right half of the target away.
    painter.setClipRect(QRectF(0, 0, 20, 40));
    clone.paint(&painter, nullptr, target);
    EXPECT_TRUE(painter.hasClipping());
    EXPECT_EQ(painter.clipBoundingRect(), QRectF(0, 0, 20, 40)) << "the painter is restored";
    painter.end();

    EXPECT_EQ(pixel(image, 10 + 15, 10 + 12), QColor(Qt::red)) << "inside the circle and the clip";
    EXPECT_EQ(pixel(image, 10 + 1, 10 + 1), QColor(Qt::white)) << "outside the circle";
    EXPECT_EQ(pixel(image, 10 + 30, 10 + 20), QColor(Qt::white)) << "outside the clip";
    EXPECT_EQ(pixel(image, 10 + 15, 10 + 25), QColor(Qt::blue)) << "the child at its position";
    EXPECT_EQ(pixel(image, 10 + 25, 10 + 25), QColor(Qt::white)) << "the child outside the clip";
    for (int x = 10; x < 50; ++x) {
        for (int y = 10; y < 50; ++y) {
            const QColor seen = pixel(image, x, y);
            ASSERT_NE(seen, QColor(Qt::green)) << x << "," << y;
            ASSERT_NE(seen, QColor(Qt::yellow)) << x << "," << y;
        }
    }

    // Without a clip, the whole circle shows the copy.
    QImage whole(60, 60, QImage::Format_ARGB32);
    whole.fill(Qt::white);
    QPainter unclipped(&whole);
    unclipped.translate(10, 10);
    clone.paint(&unclipped, nullptr, target);
    EXPECT_FALSE(unclipped.hasClipping()) << "the painter is restored";
    unclipped.end();
    EXPECT_EQ(pixel(whole, 10 + 35, 10 + 20), QColor(Qt::red));
}

TEST(ClonePainter, ADestroyedSourcePaintsNothingAndLeavesThePainterAlone)
{
    auto* source = new Square(Qt::red, 40);
    ClonePainter clone(source);
    QGraphicsRectItem target(0, 0, 40, 40);
    delete source;
    EXPECT_EQ(clone.source(), nullptr);
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QTransform before = painter.transform();
    clone.paint(&painter, nullptr, &target);
    EXPECT_FALSE(painter.hasClipping());
    EXPECT_EQ(painter.transform(), before);
    painter.end();
    QImage blank(40, 40, QImage::Format_ARGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(image, blank);
}
