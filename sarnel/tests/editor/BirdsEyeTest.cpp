// The overview strip: its background without a scene, the cache and when it is rebuilt, which
// items it paints, the navigator drawn over the main view's visible part, and the pane that
// follows the editor context's type and graphics view.
#include "EditorTestSupport.h"

#include "Editor/BirdsEyeGraphicsView.h"
#include "Editor/EditorContext.h"
#include "Editor/EditorWidget.h"
#include "EditorView.h"
#include "EventEditor/MultiTrackBirdsEyeGraphicsView.h"
#include "Framework/SelectionTint.h"
#include "Mixer/MixerBirdsEyeGraphicsView.h"

#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>

namespace {

// A scene item whose miniature is a solid rectangle over its bounds.
class MiniatureItem : public QGraphicsObject, public BirdsEyePainter
{
    Q_OBJECT
    Q_INTERFACES(BirdsEyePainter)
public:
    MiniatureItem(const QRectF& bounds, const QColor& colour)
        : mBounds(bounds)
        , mColour(colour)
    {
    }
    QRectF boundingRect() const override { return mBounds; }
    // Empty, so any colour found in the strip must come from the miniature and not from the item's
    // normal painting.
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override { }
    void paintBirdsEye(QPainter* painter) override
    {
        // Counts the calls, which lets a test tell a skipped item from one that was painted
        // without a visible result.
        ++paints;
        painter->fillRect(mBounds, mColour);
    }
    int paints = 0;

private:
    QRectF mBounds;
    QColor mColour;
};

// An expensive miniature, drawn into the overview's cache.
class CachedMiniatureItem : public QGraphicsObject, public BirdsEyeCachedPainter
{
    Q_OBJECT
    Q_INTERFACES(BirdsEyeCachedPainter)
public:
    explicit CachedMiniatureItem(const QRectF& bounds)
        : mBounds(bounds)
    {
    }
    QRectF boundingRect() const override { return mBounds; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override { }
    void paintBirdsEyeCached(QPainter* painter) override
    {
        // For a cached item the count equals the number of times its miniature was drawn into the
        // cache. Repaints that reuse the cache leave it unchanged.
        ++paints;
        painter->fillRect(mBounds, Qt::blue);
    }
    int paints = 0;

private:
    QRectF mBounds;
};

// An overview whose navigator is a fixed rectangle.
class FixedNavigatorView : public BirdsEyeGraphicsView
{
public:
    // The rectangle is in the overview's own coordinates, not in those of the scene, so tests can
    // compare it directly with pixel positions.
    QRectF visibleArea() const override { return navigator; }
    // Null until a test sets it, so no navigator appears in the first pictures.
    QRectF navigator;
};

// grab paints the widget at once, so each call stands for exactly one repaint; the tests count on
// that when they compare cache builds. The conversion drops the alpha channel, which leaves plain
// opaque colours to compare.
QImage picture(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class BirdsEyeTest : public EditorFrameTest
{
protected:
    void SetUp() override
    {
        EditorFrameTest::SetUp();
        // A fixed scene rectangle keeps the scale constant whatever items are added. 1000 by 100
        // on a strip of 200 by 40 gives 0.2 across and 0.4 down, so scene x 500 lies at overview x
        // 100.
        scene.setSceneRect(0, 0, 1000, 100);
        // Widget and viewport coordinates agree, as under the window's style sheet.
        overview.setFrameShape(QFrame::NoFrame);
        overview.resize(200, 40);
        overview.setNavigatorColor(styleColor(QStringLiteral("BirdsEyeView.SceneNavigator.Color")));
        overview.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&overview));
    }

    // Declared before the overview and thus destroyed after it, so the view never outlives the
    // scene it shows.
    QGraphicsScene scene;
    FixedNavigatorView overview;
};

TEST_F(BirdsEyeTest, WithoutASceneOnlyTheBlackRoundedBackgroundIsPainted)
{
    const QImage image = picture(&overview);
    EXPECT_EQ(image.pixelColor(100, 20), QColor(Qt::black));
    // Near the top edge but 10 pixels in from the left, which is past the curve of the corner, so
    // the background reaches it.
    EXPECT_EQ(image.pixelColor(10, 2), QColor(Qt::black));
    EXPECT_NE(image.pixelColor(0, 0), QColor(Qt::black)) << "the corner lies outside the radius-6 clip";
}

TEST_F(BirdsEyeTest, ItemsAreDrawnAtTheirSceneCoordinatesScaledToTheStrip)
{
    // Scene x 500..750 of 1000 maps to overview x 100..150 of 200.
    auto* item = new MiniatureItem(QRectF(0, 0, 250, 100), Qt::red);
    item->setPos(500, 0);
    // The hidden item would cover overview x 0 to 50, and the check at x 20 lies within that
    // stretch.
    auto* hidden = new MiniatureItem(QRectF(0, 0, 250, 100), Qt::green);
    hidden->setVisible(false);
    // A null rectangle: visible and able to paint a miniature, but with no area to paint.
    auto* empty = new MiniatureItem(QRectF(), Qt::green);
    auto* plain = new QGraphicsRectItem(0, 0, 100, 100);
    // The pointers have different types, so the list's element type is spelled out; it could not
    // be deduced. Adding an item passes its ownership to the scene.
    for (QGraphicsItem* added : std::initializer_list<QGraphicsItem*> { item, hidden, empty, plain })
        scene.addItem(added);
    overview.setBirdsEyeScene(&scene);

    const QImage image = picture(&overview);
    EXPECT_EQ(image.pixelColor(125, 20), QColor(Qt::red));
    // The checks at 95 and 155 lie five pixels outside either end of the red stretch, which leaves
    // room for smoothed edges.
    EXPECT_EQ(image.pixelColor(95, 20), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(155, 20), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::black)) << "hidden, empty and plain items are not drawn";
    EXPECT_EQ(hidden->paints, 0);
    EXPECT_EQ(empty->paints, 0);
}

TEST_F(BirdsEyeTest, TheNavigatorIsGreyWithATranslucentFillAroundTheVisibleArea)
{
    overview.setBirdsEyeScene(&scene);
    overview.navigator = QRectF(50, 5, 60, 30);
    const QImage image = picture(&overview);
    // The navigator starts at x 50 and the border is looked for at 49: its line runs just outside
    // the visible area, while x 80 is well inside the fill.
    const QColor border = image.pixelColor(49, 20);
    const QColor fill = image.pixelColor(80, 20);
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::black)) << "outside";
    // #808080 at opacity 0.7 over black; the fill is the same grey at alpha 0.25.
    EXPECT_NEAR(border.red(), 0x80 * 0.7, 12);
    EXPECT_EQ(border.red(), border.green());
    EXPECT_EQ(border.green(), border.blue());
    // 128 * 0.25 * 0.7 is 22.4, so the fill must read between 17 and 28: visible, but much darker
    // than the border.
    EXPECT_NEAR(fill.red(), 0x80 * 0.25 * 0.7, 6);
    EXPECT_GT(fill.red(), 0);
    EXPECT_EQ(overview.navigatorColor(), QColor(0x80, 0x80, 0x80));
}

TEST_F(BirdsEyeTest, TheNavigatorFollowsTheVisibleAreaOverAStillCache)
{
    // Covers the whole scene, so the strip is one even blue. Any pixel that differs from it shows
    // the navigator, or a trace it left behind.
    auto* cached = new CachedMiniatureItem(QRectF(0, 0, 1000, 100));
    scene.addItem(cached);
    overview.setBirdsEyeScene(&scene);
    const QColor blue = picture(&overview).pixelColor(30, 20);
    overview.navigator = QRectF(20, 5, 40, 30);
    const QColor covered = picture(&overview).pixelColor(40, 20);
    EXPECT_NE(covered, blue);

    // Scrolling repaints with nothing marked dirty: only the navigator moves. The first repaint
    // at a place draws it over the frame, the next one from the frame's picture with it.
    int previous = 20;
    // No place overlaps the one before it: 120 to 160 follows 20 to 60, then 0 to 40, 150 to 190
    // and 60 to 100. The middle of the previous place must therefore be plain blue again.
    for (const int left : { 120, 0, 150, 60 }) {
        overview.navigator = QRectF(left, 5, 40, 30);
        for (const char* repaint : { "first", "second" }) {
            const QImage image = picture(&overview);
            EXPECT_EQ(image.pixelColor(left + 20, 20), covered) << repaint << " repaint at " << left;
            EXPECT_EQ(image.pixelColor(previous + 20, 20), blue) << repaint << " repaint at " << left;
        }
        previous = left;
    }
    // Ten pictures and five navigator places later the item has still been painted once, so moving
    // the navigator never touched the cache.
    EXPECT_EQ(cached->paints, 1);
}

TEST_F(BirdsEyeTest, TheStripLooksTheSameWhetherOrNotAnItemIsPaintedDirectly)
{
    // Scene x 300 to 700 becomes 60 to 140 in the strip. The navigator below ends at 70, so it
    // lies partly over the black background and partly over the item.
    auto* cached = new CachedMiniatureItem(QRectF(0, 0, 400, 100));
    cached->setPos(300, 0);
    scene.addItem(cached);
    overview.setBirdsEyeScene(&scene);
    // Across the whole height, so that it reaches the rounded corners too.
    overview.navigator = QRectF(0, -5, 70, 50);
    // Two pictures of one state: the first is taken right after the navigator moved, the second
    // when it has stood still for a repaint. Both serve as references for the picture with the
    // direct item.
    const QImage movedThere = picture(&overview);
    const QImage withoutDirect = picture(&overview);

    // An item drawn directly that leaves every pixel as it was.
    QSignalSpy changed(&scene, &QGraphicsScene::changed);
    auto* direct = new MiniatureItem(QRectF(0, 0, 1000, 100), Qt::transparent);
    scene.addItem(direct);
    ASSERT_TRUE(changed.wait(5000));
    const QImage withDirect = picture(&overview);
    // Shows that the item really was painted; otherwise equal pictures would prove nothing about
    // direct painting.
    ASSERT_GE(direct->paints, 1);
    ASSERT_EQ(withDirect.size(), withoutDirect.size());
    // Counts pixels where a colour channel differs by more than 1. Blending in another order may
    // round differently, so 90 against 91 counts as equal and 90 against 92 does not. Both images
    // need the same size, which is asserted above.
    const auto differingPixels = [](const QImage& one, const QImage& other) {
        int differing = 0;
        for (int y = 0; y < one.height(); ++y) {
            for (int x = 0; x < one.width(); ++x) {
                const QColor a = one.pixelColor(x, y);
                const QColor b = other.pixelColor(x, y);
                if (std::abs(a.red() - b.red()) > 1 || std::abs(a.green() - b.green()) > 1
                    || std::abs(a.blue() - b.blue()) > 1)
                    ++differing;
            }
        }
        return differing;
    };
    EXPECT_EQ(differingPixels(withDirect, withoutDirect), 0);
    EXPECT_EQ(differingPixels(withDirect, movedThere), 0) << "the navigator drawn on the frame as it is";
}

TEST_F(BirdsEyeTest, TheCacheIsRebuiltWhenAnItemIsDirtyOrTheStripIsResized)
{
    auto* cached = new CachedMiniatureItem(QRectF(0, 0, 500, 100));
    scene.addItem(cached);
    overview.setBirdsEyeScene(&scene);
    picture(&overview);
    // Taken after the first picture, because the cache is built while painting. The two builds
    // expected later are the one for the dirty item and the one for the new size.
    const int builds = overview.cacheBuilds();
    EXPECT_EQ(cached->paints, 1);
    EXPECT_EQ(picture(&overview).pixelColor(50, 20), QColor(Qt::blue));

    picture(&overview);
    EXPECT_EQ(cached->paints, 1) << "clean: the cache is drawn as it is";
    // Marking alone paints nothing; the rebuild comes with the next picture.
    cached->setBirdsEyeDirty(true);
    picture(&overview);
    EXPECT_EQ(cached->paints, 2);
    overview.resize(300, 40);
    const QImage wider = picture(&overview);
    EXPECT_EQ(cached->paints, 3) << "a new size rebuilds without any dirty item";
    EXPECT_EQ(overview.cacheBuilds(), builds + 2);
    EXPECT_EQ(overview.cache().size(), QSize(300, 40));
    // At width 300 the item's half of the scene ends at x 150, so 140 is blue and 160 is black. A
    // cache still made for width 200 would have ended it at 100.
    EXPECT_EQ(wider.pixelColor(140, 20), QColor(Qt::blue));
    EXPECT_EQ(wider.pixelColor(160, 20), QColor(Qt::black));
}

TEST_F(BirdsEyeTest, ACachedItemAddedToADrawnStripIsDrawnAlthoughNothingWasMarkedDirty)
{
    auto* first = new CachedMiniatureItem(QRectF(0, 0, 250, 100));
    scene.addItem(first);
    overview.setBirdsEyeScene(&scene);
    picture(&overview);
    ASSERT_EQ(first->paints, 1);

    // A new item starts dirty without anyone setting its flag.
    QSignalSpy changed(&scene, &QGraphicsScene::changed);
    // Lands at overview x 100 to 150, away from the first item at 0 to 50, so the pixel at 125 can
    // only come from the new one.
    auto* added = new CachedMiniatureItem(QRectF(0, 0, 250, 100));
    added->setPos(500, 0);
    scene.addItem(added);
    ASSERT_TRUE(changed.wait(5000));
    const QImage image = picture(&overview);
    EXPECT_EQ(added->paints, 1);
    EXPECT_EQ(image.pixelColor(125, 20), QColor(Qt::blue));
    // Drawing an item into the cache clears its flag; if it stayed set, the next picture would
    // rebuild again.
    EXPECT_FALSE(added->isBirdsEyeDirty());

    picture(&overview);
    EXPECT_EQ(added->paints, 1) << "both clean: the cache is drawn as it is";
    first->setBirdsEyeDirty(true);
    picture(&overview);
    EXPECT_EQ(added->paints, 2) << "one marked item rebuilds the whole cache";
}

// The narrow scene is 100 wide in a strip of about 400. Stretching it would give a scale of 4; the
// mixer overview keeps 1.0 and shifts by the viewport's width less 100. The width is read from the
// viewport because a frame may make it smaller than the widget.
TEST_F(BirdsEyeTest, TheMixerOverviewKeepsANarrowDeskAtItsWidthAgainstTheRightEdge)
{
    MixerBirdsEyeGraphicsView mixerOverview;
    mixerOverview.resize(400, 40);
    QGraphicsScene narrow(0, 0, 100, 80);
    QGraphicsView desk(&narrow);
    mixerOverview.setView(&desk);
    EXPECT_DOUBLE_EQ(mixerOverview.transform().m11(), 1.0);
    EXPECT_DOUBLE_EQ(mixerOverview.transform().dx(), mixerOverview.viewport()->width() - 100.0);
    EXPECT_EQ(mixerOverview.scrollBar(), desk.horizontalScrollBar());
    mixerOverview.setView(nullptr);
    // Without a view there is no scroll bar to drive, and the overview must not keep the old one.
    EXPECT_EQ(mixerOverview.scrollBar(), nullptr);
}

class BirdsEyePaneTest : public EditorFrameTest
{
};

TEST_F(BirdsEyePaneTest, ThePaneFollowsTheContextsTypeAndDetachesFromAGoneView)
{
    EditorView view(nullptr);
    auto* stack = new EditorWidget(&view, &view);
    EditorBirdsEyeWidget pane;
    EditorContext context(mixer, stack);
    // Made with new because the test deletes it halfway, while the context and the pane still
    // refer to it.
    auto* main = new QGraphicsView;
    QGraphicsScene mainScene(0, 0, 2000, 300);
    main->setScene(&mainScene);
    // Type and graphics view are set before the pane sees the context, so the pane has to read the
    // present state and cannot rely on later signals alone.
    context.setEditorTypeInView(EditorContext::MultiTrackEditor);
    context.setGraphicsViewInView(main);
    pane.setEditorContext(&context);
    EXPECT_EQ(pane.currentIndex(), 0);
    EXPECT_EQ(pane.multiTrackView()->sourceView(), main);
    EXPECT_EQ(pane.multiTrackView()->scene(), &mainScene);

    context.setEditorTypeInView(EditorContext::MixingDeskEditor);
    EXPECT_EQ(pane.currentIndex(), 1);
    // Only the shown overview stays attached: on the switch to the mixing desk the track overview
    // releases the view and the mixer overview takes it.
    EXPECT_EQ(pane.multiTrackView()->sourceView(), nullptr) << "detached from its source";
    EXPECT_EQ(pane.mixerView()->scrollBar(), main->horizontalScrollBar());

    // The pane has to notice the deletion by itself, since the context is not told of it here.
    // Both the scroll bar and the scene must be gone from the mixer overview.
    delete main;
    EXPECT_EQ(pane.mixerView()->scrollBar(), nullptr);
    EXPECT_EQ(pane.mixerView()->scene(), nullptr);
    // The context is declared after the pane and destroyed before it, so the pane lets go of it
    // first.
    pane.setEditorContext(nullptr);
}

TEST_F(BirdsEyePaneTest, APressCentresTheTrackViewOnThePoint)
{
    MultiTrackBirdsEyeGraphicsView overview;
    overview.resize(200, 40);
    QGraphicsScene mainScene(0, 0, 2000, 400);
    QGraphicsView main(&mainScene);
    main.resize(400, 200);
    main.show();
    overview.setView(&main);
    overview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overview));
    QScrollBar* bar = main.horizontalScrollBar();
    // Without a range to scroll the bar would stay at 0 and the press could show nothing.
    ASSERT_GT(bar->maximum(), 0);
    // x 100 of 200 is the middle of the strip and so stands for the middle of the scene.
    QTest::mousePress(overview.viewport(), Qt::LeftButton, {}, QPoint(100, 20));
    // Page step plus maximum is the full scrollable length. With a page of 400 and a maximum of
    // 1600 that is 2000; the middle, 1000, less half a page puts the bar at 800.
    const double total = bar->pageStep() + bar->maximum();
    EXPECT_NEAR(bar->value(), 0.5 * total - bar->pageStep() / 2.0, 1.0);
    // The navigator covers the part of the scene the main view shows.
    const QRectF shown = main.mapToScene(main.viewport()->rect()).boundingRect();
    EXPECT_NEAR(overview.visibleArea().left(), shown.left() / 2000.0 * overview.viewport()->width(), 1.0);
    // Ends the press, so that no button counts as held when the widgets are destroyed.
    QTest::mouseRelease(overview.viewport(), Qt::LeftButton, {}, QPoint(100, 20));
}

} // namespace

#include "BirdsEyeTest.moc"
