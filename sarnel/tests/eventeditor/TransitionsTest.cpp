// Transitions in the track area: transition markers and regions pointing to their destinations,
// opened and closed by double clicks; the track views unfolding a transition timeline between the
// timeline and its destination with the fold shading; the transition sounds on its tracks; and
// the cursor follower unfolding the timeline the playhead plays into.
#include "EventEditorTestSupport.h"

#include "Commands/TimelineCommands.h"
#include "EditorSettings.h"
#include "EventEditor/MarkerItems.h"
#include "EventEditor/MarkerTrackGraphicsView.h"
#include "EventEditor/ParameterRulerWidget.h"
#include "EventEditor/TransitionItems.h"
#include "Model/Marker.h"
#include "Model/MarkerTrack.h"
#include "Model/Sound.h"
#include "Model/TransitionSounds.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTimeLine>
#include <QTimer>

#include <cmath>
#include <functional>
#include <set>

namespace zevo_test_paths {
// The screenshot test appends a file name that begins with a slash, so the folder needs no slash
// at its end.
extern const char SCREENSHOT_FOLDER[];
}

namespace {

// The fixture builds markers and transition timelines straight in the model through edit(), looks
// up the items the views made for them, ends animations without waiting, and judges painting by
// pixels. The model helpers work before and after openEditor(); the helpers that reach into a view
// need the editor open.
class TransitionsTest : public EventEditorTest
{
protected:
    void SetUp() override
    {
        EventEditorTest::SetUp();
        // A fatal failure inside the base SetUp() leaves just that function, so without this check
        // the code below would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        // The tests turn pixels into positions directly, such as 20 px at 0.01 per pixel into 0.2,
        // and a snapped position would miss those values.
        switchSnappingOff();
    }


    // The result leaves through a captured local, which works because edit() has run the function
    // by the time it returns. The caller gets a plain pointer, while the handle stays in held
    // beyond this call.
    NamedMarker* named(double position, const QString& name)
    {
        NamedMarker* made = nullptr;
        edit([&] {
            // The callback gives the marker its position and name before it joins the timeline and
            // the track. The event needs at least one marker track, since first() must not be
            // called on an empty list.
            ManagedObjectPtr object = createNewObject(event->timeline(), QStringLiteral("NamedMarker"), [&](ManagedObject* o) {
                auto* marker = qobject_cast<NamedMarker*>(o);
                marker->setPosition(position);
                marker->setName(name);
                event->timeline()->addMarker(marker);
                marker->setMarkerTrack(event->markerTracks().first());
            });
            held.append(object);
            made = qobject_cast<NamedMarker*>(object.data());
        });
        return made;
    }

    // A transition marker or region without transition timeline, going to the destination.
    template <typename T> T* transitionOf(const QString& entity, double position, NamedMarker* destination, double length = 0.0)
    {
        // The entity name and the template type have to agree: the cast at the end yields null for
        // an object of another type, and that null is what the caller gets.
        T* made = nullptr;
        edit([&] {
            ManagedObjectPtr object = createNewObject(event->timeline(), entity, [&](ManagedObject* o) {
                auto* marker = qobject_cast<Marker*>(o);
                marker->setPosition(position);
                // The default of 0 leaves the length the new object came with, which is what the
                // marker tests use. Regions pass a real length, for example 1.0, which is 100 px
                // wide at a scale of 0.01.
                if (length > 0)
                    marker->setLength(length);
                event->timeline()->addMarker(marker);
                marker->setMarkerTrack(event->markerTracks().first());
            });
            held.append(object);
            made = qobject_cast<T*>(object.data());
            // The destination is set last, on an object already on the timeline and its track.
            // Passing null skips this, which gives the tests a transition that leads nowhere.
            if (made && destination)
                made->setDestination(destination);
        });
        return made;
    }

    // Gives the marker a transition timeline of its own, whether the editor is open or not. Tests
    // that call it after openEditor() thereby also check that existing items notice the new
    // timeline.
    TransitionTimeline* attachTimeline(Marker* marker, double length)
    {
        TransitionTimeline* made = nullptr;
        edit([&] {
            ManagedObjectPtr timeline = createNewObject(event, QStringLiteral("TransitionTimeline"));
            held.append(timeline);
            timeline->setPropertyValue("length", length);
            // The relationship is named "event", yet its destination here is the marker, not the
            // event that createNewObject() was given.
            timeline->addRelationshipDestination("event", marker);
            made = qobject_cast<TransitionTimeline*>(timeline.data());
            // The pointer is used without a check because the entity name above is fixed; a
            // different entity there would make the cast null and crash here.
            made->setOwner(marker);
        });
        return made;
    }

    // Needs the open editor, as it asks the marker view's container. It returns null both when the
    // marker has no item and when the item is of another type, so callers test the result before
    // using it.
    template <typename T> T* itemFor(Marker* marker) const
    {
        return dynamic_cast<T*>(markerView()->markerContainer()->markerWidgetFor(marker));
    }

    // Runs every opening and closing animation of the tab to its end, as the event loop would,
    // and lets what they delete go.
    void finishAnimations()
    {
        // One round is not enough when a transition waits for another to close: ending the closing
        // animation in the first round starts the opening of the waiting one, and the second round
        // ends that. The list is gathered anew each time because animations and painters can
        // change in between.
        for (int round = 0; round < 2; ++round) {
            QList<QTimeLine*> animations{ audioView()->transitionAnimation(), markerView()->transitionAnimation() };
            // The ruler's painters have animations of their own, separate from those of the two
            // views. Either painter may be null, and the block is skipped when the bar's first
            // widget is no timeline ruler.
            if (auto* ruler = qobject_cast<TimelineRulerWidget*>(editor->parameterBar()->widget(0))) {
                for (TransitionRulerPainter* painter : { static_cast<TransitionRulerPainter*>(ruler->transitionTimelinePainter()), static_cast<TransitionRulerPainter*>(ruler->destinationPainter()) }) {
                    if (painter)
                        animations << painter->animation();
                }
            }
            for (QTimeLine* animation : animations) {
                // A forward time line ends at its duration and a backward one at 0, so jumping
                // there finishes it without real time passing. Time lines that are not running
                // keep their place.
                if (animation->state() == QTimeLine::Running)
                    animation->setCurrentTime(animation->direction() == QTimeLine::Forward ? animation->duration() : 0);
            }
            // Objects given to deleteLater() disappear when their DeferredDelete events are
            // delivered, and a test body runs no event loop that would do so. Delivering them here
            // removes folded rows before the test looks at the views again.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The item painted on its own, without parent or children.
    static QImage rendered(QGraphicsItem* item)
    {
        // Calling paint() directly bypasses the scene, so the item's opacity, clipping and
        // position have no part in the picture; just what paint() itself draws is measured.
        const QRectF bounds = item->boundingRect();
        // toSize() rounds to the nearest whole size, so a width of 100.4 becomes 100. The extra
        // pixel each way keeps an outline on the right or bottom edge inside the image.
        QImage image(bounds.size().toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Moves the top left corner of the bounds to pixel (0, 0). Image columns therefore equal
        // local x coordinates just for items whose bounds start at 0.
        painter.translate(-bounds.topLeft());
        QStyleOptionGraphicsItem option;
        option.exposedRect = bounds;
        item->paint(&painter, &option, nullptr);
        return image;
    }

    // The alpha test is essential: a fully transparent pixel reads as black, with a grey value of
    // 0, and would otherwise count as dark over the whole empty background.
    static bool isDark(const QColor& colour) { return colour.alpha() > 150 && qGray(colour.rgb()) < 60; }

    // The columns between which dark pixels (the text, a dot) lie in the rows.
    static QPair<int, int> darkColumns(const QImage& image, int top = 0, int bottom = -1)
    {
        // The limits start crossed over, so an image without dark pixels returns its width and -1.
        // A check that the second value is above 0 therefore also proves that something dark was
        // found.
        int first = image.width();
        int last = -1;
        // The bottom row is exclusive, and a negative one stands for the image's full height.
        for (int y = top; y < (bottom < 0 ? image.height() : bottom); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (isDark(image.pixelColor(x, y))) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        return { first, last };
    }

    // The area has to lie inside the image. Outside it pixelColor() returns an invalid colour,
    // which reads as opaque black and would be counted as a dark pixel.
    static int darkPixelsIn(const QImage& image, const QRect& area)
    {
        int count = 0;
        // QRect's bottom() and right() name the last row and column inside the rectangle, hence
        // the inclusive comparisons: a 9 by 9 area at (143, 2) covers columns 143 to 151 and rows
        // 2 to 10.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                count += isDark(image.pixelColor(x, y)) ? 1 : 0;
        }
        return count;
    }

    // Goes from item to scene to viewport coordinates and ends on a whole pixel. The point is a
    // snapshot: it misses the item once the view scrolls or the item moves.
    QPoint markerViewPoint(QGraphicsItem* item, const QPointF& local) const
    {
        return markerView()->mapFromScene(item->mapToScene(local));
    }

    // Presses at the first point, moves through the others one by one and releases at the last,
    // with the button and Alt held all the way. The list must not be empty; a single point makes a
    // press and release without a move.
    void dragThroughMarkerView(const QList<QPoint>& points)
    {
        QWidget* port = markerView()->viewport();
        QTest::mousePress(port, Qt::LeftButton, Qt::AltModifier, points.first());
        for (int i = 1; i < points.size(); ++i)
            moveWithButton(port, points.at(i), Qt::AltModifier);
        QTest::mouseRelease(port, Qt::LeftButton, Qt::AltModifier, points.last());
    }

    // The texts of the menu a right click at the marker view's point opens ("-" for separators);
    // empty when none opens.
    QStringList menuTexts(const QPoint& viewportPoint)
    {
        // The right press selects what lies under the pointer, as before a platform's menu event.
        QTest::mouseClick(markerView()->viewport(), Qt::RightButton, Qt::NoModifier, viewportPoint);
        QStringList shown;
        // Set up before the menu event is sent, because an open menu runs an event loop of its own
        // and keeps sendEvent() from returning. The timer fires inside that loop, where the menu
        // is the active popup.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions())
                shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
            // Closing the menu ends its loop, which lets sendEvent() below return without any
            // action having been triggered.
            menu->close();
        });
        QWidget* port = markerView()->viewport();
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, viewportPoint, port->mapToGlobal(viewportPoint));
        QApplication::sendEvent(port, &menuEvent);
        // When no menu opens, the timer is still waiting at this point. It has to fire before the
        // function returns, as it writes to a local variable by reference; it then finds no popup
        // and leaves the list empty.
        QCoreApplication::processEvents();
        return shown;
    }

    // Green has to lead both other channels by more than 60, so greys never pass. For example (40,
    // 200, 60) is green, while (120, 120, 120) and (150, 200, 60) are not, the latter leading red
    // by just 50.
    static bool isGreen(const QColor& colour)
    {
        return colour.alpha() > 100 && colour.green() > colour.red() + 60 && colour.green() > colour.blue() + 60;
    }

    static bool anyGreenInColumns(const QImage& image, int from, int to, int y)
    {
        // Both ends are inclusive and clamped to the image, so callers may ask for columns beyond
        // it. The row is not clamped and has to exist.
        for (int x = std::max(0, from); x <= std::min(image.width() - 1, to); ++x) {
            if (isGreen(image.pixelColor(x, y)))
                return true;
        }
        return false;
    }

    // While no transition timeline is unfolded there is no container, the cast gives null and the
    // list is empty. Other modules lying on the same rows are left out by the cast in the loop.
    QList<TransitionModuleGraphicsWidget*> transitionSoundItems() const
    {
        QList<TransitionModuleGraphicsWidget*> items;
        auto* rows = qobject_cast<AudioTrackContainerGraphicsWidget*>(audioView()->transitionTimelineContainer());
        if (!rows)
            return items;
        for (AudioTrackGraphicsWidget* row : rows->trackWidgets()) {
            for (ModuleGraphicsWidget* item : row->moduleWidgets()) {
                if (auto* sound = qobject_cast<TransitionModuleGraphicsWidget*>(item))
                    items.append(sound);
            }
        }
        return items;
    }
};

// The same item pointer is used through all the edits, so each check also shows that the existing
// item is updated rather than judged by a freshly built one.
TEST_F(TransitionsTest, AMarkersTagPointsTowardItsDestinationAndFollowsItsMovesAndRenames)
{
    NamedMarker* chorus = named(3.0, QStringLiteral("Chorus"));
    auto* marker = transitionOf<TransitionMarker>(QStringLiteral("TransitionMarker"), 1.0, chorus);
    openEditor();
    // At 0.01 per pixel a length of 1.0 covers 100 px.
    timelineRuler()->setScaleRatio(0.01);
    auto* item = itemFor<TransitionMarkerGraphicsWidget>(marker);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->typeName(), "Transition Marker");
    EXPECT_EQ(item->destinationText(), "To Chorus");
    EXPECT_EQ(item->toolTip(), "To Chorus");
    // Each half of the item has room for the whole text plus 25 px, since the tag may lie on
    // either side of the marker. A text 60 px wide gives 170 px in all, 85 px for each half.
    const auto widthFor = [&](const QString& text) { return QFontMetricsF(item->font()).horizontalAdvance(text) * 2 + 50; };
    double w = item->size().width();
    EXPECT_DOUBLE_EQ(w, widthFor("To Chorus"));
    EXPECT_DOUBLE_EQ(item->size().height(), 18.0);
    // Centred on the marker.
    EXPECT_DOUBLE_EQ(item->pos().x(), std::floor(timelineRuler()->pixelOf(1.0) - w / 2));

    // Forward: the tag covers the right half, the text starts beside the marker.
    EXPECT_TRUE(item->isForward());
    // The bounds span both halves, but the shape is the tag alone. Probing at a quarter and at
    // three quarters of the width tells which side it lies on.
    EXPECT_TRUE(item->shape().contains(QPointF(w * 0.75, 9)));
    EXPECT_FALSE(item->shape().contains(QPointF(w * 0.25, 9)));
    QPair<int, int> dark = darkColumns(rendered(item));
    // The lower limit also proves that nothing dark is drawn left of the marker; the range above
    // it leaves room for the blank space before the first letter.
    EXPECT_GE(dark.first, int(w / 2) + 4);
    EXPECT_LE(dark.first, int(w / 2) + 10);

    // A destination before the marker turns the tag round, the text ending beside the marker.
    edit([&] { chorus->setPosition(0.5); });
    EXPECT_FALSE(item->isForward());
    EXPECT_EQ(item->direction(), 0);
    // Uses the width measured before the move: turning round changes the side, while the text, and
    // so the width, stays the same.
    EXPECT_TRUE(item->shape().contains(QPointF(w * 0.25, 9)));
    EXPECT_FALSE(item->shape().contains(QPointF(w * 0.75, 9)));
    dark = darkColumns(rendered(item));
    EXPECT_LE(dark.second, int(w / 2) - 4);
    EXPECT_GE(dark.second, int(w / 2) - 12);

    // At exactly the marker's position it counts as forward.
    edit([&] { chorus->setPosition(1.0); });
    EXPECT_TRUE(item->isForward());

    // A rename shows at once and sets the width from the new text.
    edit([&] { chorus->setName(QStringLiteral("Bridge Section")); });
    // No call to refresh comes between the edit and the check, so the item has to follow its
    // destination's name by itself.
    EXPECT_EQ(item->destinationText(), "To Bridge Section");
    w = item->size().width();
    EXPECT_DOUBLE_EQ(w, widthFor("To Bridge Section"));
    EXPECT_DOUBLE_EQ(item->pos().x(), std::floor(timelineRuler()->pixelOf(1.0) - w / 2));

    // Another destination replaces the followed one; the old one no longer reaches the item.
    NamedMarker* verse = named(4.0, QStringLiteral("Verse"));
    edit([&] { marker->setDestination(verse); });
    EXPECT_EQ(item->destinationText(), "To Verse");
    // The former destination is renamed after the switch. Were the item still following it, the
    // text could change here although the marker now leads to Verse.
    edit([&] { chorus->setName(QStringLiteral("Outro")); });
    EXPECT_EQ(item->destinationText(), "To Verse");

    // Without destination: an empty tag of 160 px, forward.
    auto* lone = transitionOf<TransitionMarker>(QStringLiteral("TransitionMarker"), 6.0, nullptr);
    // This marker is created while the editor is open, so its item has to exist as soon as the
    // edit is over.
    auto* loneItem = itemFor<TransitionMarkerGraphicsWidget>(lone);
    ASSERT_NE(loneItem, nullptr);
    EXPECT_TRUE(loneItem->destinationText().isEmpty());
    EXPECT_DOUBLE_EQ(loneItem->size().width(), 160.0);
    EXPECT_TRUE(loneItem->isForward());
}

TEST_F(TransitionsTest, TheTimelineDotShowsOnBothItemsWhileATransitionTimelineIsAttached)
{
    NamedMarker* chorus = named(5.0, QStringLiteral("C"));
    // Without a destination the tag is 160 px wide whatever the font, which lets the test name the
    // dot's place in fixed pixels.
    auto* marker = transitionOf<TransitionMarker>(QStringLiteral("TransitionMarker"), 1.0, nullptr);
    // The region is 1.0 long and so 100 px wide, and its destination has a one-letter name, which
    // keeps dark text out of the square where the dot is looked for.
    auto* region = transitionOf<TransitionRegion>(QStringLiteral("TransitionRegion"), 2.0, chorus, 1.0);
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    auto* markerItem = itemFor<TransitionMarkerGraphicsWidget>(marker);
    auto* regionItem = itemFor<TransitionRegionGraphicsWidget>(region);
    ASSERT_NE(markerItem, nullptr);
    ASSERT_NE(regionItem, nullptr);
    EXPECT_EQ(regionItem->typeName(), "Transition Region");
    EXPECT_DOUBLE_EQ(regionItem->size().width(), 100.0);
    // Forward tag of 160 px: the dot at (147, 6); the region's at (right - 6, 6).
    const QRect markerDot(143, 2, 9, 9);
    // The region's dot is expected at x = 100 - 6 = 94, within columns 89 to 97.
    const QRect regionDot(89, 2, 9, 9);
    EXPECT_EQ(darkPixelsIn(rendered(markerItem), markerDot), 0);
    EXPECT_EQ(darkPixelsIn(rendered(regionItem), regionDot), 0);
    // Kept from before the timeline is attached, so that the room the dot takes can be checked as
    // a difference without knowing the text's own layout.
    const QRectF textBefore = regionItem->textRect();

    attachTimeline(marker, 0.5);
    attachTimeline(region, 0.5);
    EXPECT_GT(darkPixelsIn(rendered(markerItem), markerDot), 0);
    EXPECT_GT(darkPixelsIn(rendered(regionItem), regionDot), 0);
    EXPECT_DOUBLE_EQ(regionItem->textRect().right(), textBefore.right() - 6) << "the dot takes room from the text";

    // One command takes both objects, and both items have to lose their dots while the editor
    // stays open.
    RemoveTransitionTimelineCommand(QList<ManagedObject*>{ marker, region }).execute();
    EXPECT_EQ(marker->transitionTimeline(), nullptr);
    EXPECT_EQ(darkPixelsIn(rendered(markerItem), markerDot), 0);
    EXPECT_EQ(darkPixelsIn(rendered(regionItem), regionDot), 0);
}

TEST_F(TransitionsTest, ARegionShowsItsQuantizationBadgeUnlessItIsTooNarrow)
{
    NamedMarker* chorus = named(8.0, QStringLiteral("Chorus"));
    auto* region = transitionOf<TransitionRegion>(QStringLiteral("TransitionRegion"), 1.0, chorus, 1.0);
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    auto* item = itemFor<TransitionRegionGraphicsWidget>(region);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->badge().isNull()) << "no quantization, no badge";
    // With neither badge nor dot the text ends 6 px before the region's right edge, here at 94.
    EXPECT_DOUBLE_EQ(item->textRect().right(), 100.0 - 6);

    // Interval 5 is the one whose badge reads "1/4", as the width expected below shows.
    edit([&] { region->setQuantizationInterval(5); });
    const QPixmap badge = item->badge();
    ASSERT_FALSE(badge.isNull());
    QFont small = item->font();
    small.setPixelSize(10);
    // The width is the text's advance in the 10 px font, rounded up, plus 8 px. An advance of 14.2
    // would give 15 + 8 = 23, and the text would then end at 100 - 6 - 23 = 71.
    EXPECT_EQ(badge.width(), int(std::ceil(QFontMetricsF(small).horizontalAdvance("1/4"))) + 8);
    EXPECT_EQ(badge.height(), 14);
    EXPECT_DOUBLE_EQ(item->textRect().right(), 100.0 - 6 - badge.width());
    // Forward chevrons brighten the bar; the text is drawn in black.
    const QImage image = rendered(item);
    // darkColumns() gives -1 for an image without dark pixels, so a positive value means the black
    // text was really drawn.
    EXPECT_GT(darkColumns(image).second, 0);

    // Narrower than the badge plus 24 px: only the (elided) text.
    edit([&] { region->setLength(0.01 * (badge.width() + 20)); });
    // Makes sure the region really falls under the limit, without which the missing badge would
    // prove nothing.
    EXPECT_LT(item->size().width(), badge.width() + 24);
    EXPECT_TRUE(item->badge().isNull());
    EXPECT_DOUBLE_EQ(item->textRect().right(), item->size().width() - 6);
}

TEST_F(TransitionsTest, TheMenuOffersTheTransitionCommandsWhileTheTimelineIsClosed)
{
    NamedMarker* chorus = named(4.0, QStringLiteral("Chorus"));
    auto* marker = transitionOf<TransitionMarker>(QStringLiteral("TransitionMarker"), 1.0, chorus);
    // The marker needs a transition timeline for the command that removes one to have something to
    // act on.
    attachTimeline(marker, 0.5);
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    auto* item = itemFor<TransitionMarkerGraphicsWidget>(marker);
    ASSERT_NE(item, nullptr);
    // The destination lies after the marker, so the tag covers the right half; a point in the left
    // half would miss the item's shape.
    const QPoint onTag = markerViewPoint(item, QPointF(item->size().width() * 0.75, 9));
    const QStringList shown = menuTexts(onTag);
    const int destination = int(shown.indexOf("Set Destination To"));
    const int remove = int(shown.indexOf("Remove Transition Timeline"));
    // indexOf() gives -1 for a missing text. Stopping here keeps the next line from reading a
    // position before the start of the list, and prints the whole menu.
    ASSERT_GE(destination, 1) << shown.join(',').toStdString();
    EXPECT_EQ(shown.at(destination - 1), "-");
    EXPECT_EQ(remove, destination + 1);
    // value() returns an empty string past the end of the list, so a menu that is too short fails
    // the comparison instead of tripping the range check of at().
    EXPECT_EQ(shown.value(remove + 1), "-");
    EXPECT_LT(remove, int(shown.indexOf("Copy")));
    EXPECT_EQ(shown.indexOf("Copy"), shown.size() - 2);
    EXPECT_TRUE(shown.last().startsWith("Delete"));

    // While the timeline is open only the clone answers, and it has no menu.
    edit([&] { marker->setTransitionTimelineVisible(true); });
    EXPECT_TRUE(menuTexts(onTag).isEmpty());
}

// Takes one marker through creating, closing, reopening and undoing. The clicks all go to the same
// viewport point, which works because the tag neither moves nor changes sides during the test.
TEST_F(TransitionsTest, DoubleClicksCreateOpenAndCloseTheTransitionTimeline)
{
    NamedMarker* chorus = named(4.0, QStringLiteral("Chorus"));
    auto* marker = transitionOf<TransitionMarker>(QStringLiteral("TransitionMarker"), 1.0, chorus);
    openEditor(QSize(1000, 420));
    timelineRuler()->setScaleRatio(0.01);
    auto* item = itemFor<TransitionMarkerGraphicsWidget>(marker);
    ASSERT_NE(item, nullptr);
    QWidget* port = markerView()->viewport();
    const QPoint onTag = markerViewPoint(item, QPointF(item->size().width() * 0.75, 9));

    // The first double click makes a timeline of four major steps in one step and opens it.
    const int steps = undoStack()->count();
    // Read before the double click, from the ruler's step at the marker's own position, so that
    // opening the timeline cannot influence the expected length.
    const double expected = 4 * timelineRuler()->step(1.0);
    QTest::mouseDClick(port, Qt::LeftButton, Qt::NoModifier, onTag);
    TransitionTimeline* timeline = marker->transitionTimeline();
    ASSERT_NE(timeline, nullptr);
    EXPECT_NEAR(timeline->timelineLength(), expected, 1e-9);
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Add Transition Timeline");
    EXPECT_DOUBLE_EQ(marker->position(), 1.0) << "a double click drags nothing";
    EXPECT_TRUE(marker->isTransitionTimelineVisible());
    // Checked before the animations are finished: the rows exist from the start of the unfolding,
    // not just at its end.
    EXPECT_NE(markerView()->transitionTimelineContainer(), nullptr);
    EXPECT_NE(audioView()->transitionTimelineContainer(), nullptr);
    EXPECT_FALSE(item->isSelectable());
    ASSERT_TRUE(item->alwaysOnTopClone()->isVisible());
    // The clone has to lie exactly over the item, or the point computed for the item would not hit
    // the clone in the steps below.
    EXPECT_EQ(item->alwaysOnTopClone()->scenePos(), item->scenePos());
    finishAnimations();

    // Over the open timeline the clone takes the mouse: a press selects and moves nothing.
    selection()->clearSelection();
    // A drag the item accepted would cover 40 px and move the marker by 0.4, far more than the
    // comparison below tolerates.
    dragThroughMarkerView({ onTag, onTag + QPoint(10, 0), onTag + QPoint(40, 0) });
    EXPECT_TRUE(selection()->selection().isEmpty());
    EXPECT_DOUBLE_EQ(marker->position(), 1.0);

    // A double click on the clone closes the timeline, which folds in every view.
    QTest::mouseDClick(port, Qt::LeftButton, Qt::NoModifier, onTag);
    EXPECT_FALSE(marker->isTransitionTimelineVisible());
    // Hiding merely starts the folding. The rows stay until the animation has ended and the
    // deferred deletions are delivered, so checking for null has to wait for this.
    finishAnimations();
    EXPECT_EQ(markerView()->transitionTimelineContainer(), nullptr);
    EXPECT_EQ(audioView()->transitionTimelineContainer(), nullptr);
    EXPECT_EQ(audioView()->transitionDestinationContainer(), nullptr);
    EXPECT_FALSE(item->alwaysOnTopClone()->isVisible());
    EXPECT_EQ(undoStack()->count(), steps + 1) << "showing and hiding leave no step";

    // Again on the item: the existing timeline opens, nothing is created.
    QTest::mouseDClick(port, Qt::LeftButton, Qt::NoModifier, onTag);
    EXPECT_EQ(marker->transitionTimeline(), timeline);
    EXPECT_TRUE(marker->isTransitionTimelineVisible());
    EXPECT_EQ(undoStack()->count(), steps + 1);
    finishAnimations();

    // Undoing the creation removes the timeline, and the views fold.
    undoStack()->undo();
    EXPECT_EQ(marker->transitionTimeline(), nullptr);
    finishAnimations();
    EXPECT_EQ(audioView()->transitionTimelineContainer(), nullptr);
    EXPECT_EQ(markerView()->transitionTimelineContainer(), nullptr);
}

// First checks the rows at the very start of the unfolding, then lets the animation end and
// compares positions, widths and shading with values worked out from the scale.
TEST_F(TransitionsTest, AnOpenTimelineUnfoldsBetweenTheTimelineAndItsDestinationWithFoldShading)
{
    NamedMarker* chorus = named(4.0, QStringLiteral("Chorus"));
    auto* marker = transitionOf<TransitionMarker>(QStringLiteral("TransitionMarker"), 1.0, chorus);
    TransitionTimeline* timeline = attachTimeline(marker, 0.5);
    openEditor(QSize(1000, 420));
    const double scale = 0.01;
    timelineRuler()->setScaleRatio(scale);
    edit([&] { marker->setTransitionTimelineVisible(true); });
    AudioTrackGraphicsView* view = audioView();
    TrackContainerGraphicsWidget* rows = view->transitionTimelineContainer();
    TrackContainerGraphicsWidget* destination = view->transitionDestinationContainer();
    ASSERT_NE(rows, nullptr);
    ASSERT_NE(destination, nullptr);
    EXPECT_EQ(rows->objectName(), "TransitionTimelineAudioTrackContainer");
    EXPECT_EQ(destination->objectName(), "TransitionDestinationAudioTrackContainer");
    EXPECT_EQ(markerView()->transitionTimelineContainer()->objectName(), "TransitionTimelineMarkerTrackContainer");
    // The destination marker's copy in the destination rows shows above the open timeline.
    auto* markerRows = qobject_cast<MarkerTrackContainerGraphicsWidget*>(markerView()->transitionDestinationContainer());
    ASSERT_NE(markerRows, nullptr);
    auto* target = dynamic_cast<NamedMarkerGraphicsWidget*>(markerRows->markerWidgetFor(chorus));
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->alwaysOnTopClone()->isVisible());
    EXPECT_EQ(rows->parameter(), timeline);
    // Has to be read before finishAnimations(): the rows already exist, but their width grows from
    // 0 during the animation.
    EXPECT_EQ(view->transitionTimelineRect().width(), 0.0) << "opens from nothing";
    finishAnimations();

    // Fully open: the timeline's rows from the marker for the timeline's length, the main rows up
    // to the marker, the destination rows moved so that the destination follows the transition.
    const double start = timelineRuler()->pixelOf(1.0);
    EXPECT_NEAR(rows->x(), start, 1e-6);
    // A length of 0.5 at 0.01 per pixel makes 50 px.
    EXPECT_NEAR(rows->size().width(), 0.5 / scale, 1e-6);
    EXPECT_NEAR(view->containerWidget()->size().width(), start, 1e-6);
    // The offset is the destination's position less the timeline's length and the marker's
    // position: 4.0 - 0.5 - 1.0 = 2.5. The destination rows therefore lie 250 px further left.
    const double offset = timeline->destinationOffset();
    EXPECT_NEAR(offset, 4.0 - 0.5 - 1.0, 1e-9);
    EXPECT_NEAR(destination->x(), -offset / scale, 1e-6);
    // The destination rows show only after the transition: from the destination's own pixel.
    const double shownFrom = destination->shape().boundingRect().left();
    // On a ruler with its zero at pixel 0, the destination's pixel 400 moved left by 250 px lands
    // at 150, which is the marker's 100 plus the 50 px of the open timeline.
    EXPECT_NEAR(destination->mapToScene(QPointF(shownFrom, 0)).x(), start + 0.5 / scale, 1e-6);
    EXPECT_NEAR(shownFrom, timelineRuler()->pixelOf(4.0), 1e-6);

    // The fold shading covers the open timeline: darkest at its edges, faint in the middle.
    TransitionTimelineFoldGraphicsItem* fold = view->foldItem();
    ASSERT_NE(fold, nullptr);
    EXPECT_EQ(fold->parentItem(), rows);
    EXPECT_EQ(fold->zValue(), 2147483646.0);
    EXPECT_EQ(fold->boundingRect(), view->transitionTimelineRect());
    // The scene finds items under the mouse by their shapes, so an empty one lets clicks through
    // the shading to the rows beneath it.
    EXPECT_TRUE(fold->shape().isEmpty());
    AudioTrackGraphicsWidget* lane = view->audioContainer()->trackWidgets().first();
    // All colours are read along this one scene row, so that they differ by the shading and not by
    // what different heights of the lane show.
    const double laneY = lane->mapToScene(QPointF(0, lane->size().height() * 0.75)).y();
    const QImage shot = view->viewport()->grab().toImage();
    // mapFromScene() gives viewport coordinates, which are also pixel coordinates of the picture
    // as long as the device pixel ratio is 1.
    const auto at = [&](double sceneX) { return shot.pixelColor(view->mapFromScene(QPointF(sceneX, laneY))); };
    // Taken 20 px left of the marker, on the main rows, as the unshaded reference for the colours
    // below.
    const QColor plain = at(start - 20);
    const QColor middle = at(start + 25);
    const QColor edge = at(start + 1);
    EXPECT_LT(qGray(middle.rgb()), qGray(plain.rgb()));
    // With an unshaded grey of 100 the middle has to lie between 80 and 100, and the pixels at the
    // edges below 50.
    EXPECT_GT(qGray(middle.rgb()), qGray(plain.rgb()) * 0.8);
    EXPECT_LT(qGray(edge.rgb()), qGray(plain.rgb()) * 0.5);
    // The open timeline is 50 px wide, so this is its last column; the shading has to be as dark
    // at the right edge as at the left one.
    EXPECT_LT(qGray(at(start + 49).rgb()), qGray(plain.rgb()) * 0.5);

    // The timeline's length drives its width.
    edit([&] { timeline->setLength(0.8); });
    EXPECT_NEAR(rows->size().width(), 0.8 / scale, 1e-6);
    EXPECT_EQ(fold->boundingRect().width(), rows->size().width());
}

TEST_F(TransitionsTest, AnInstrumentAddedInTheOpenTimelineGoesOnItsAxisFromItsLeftEdge)
{
    TransitionMarker* marker = transition(1.0, 0.5);
    openEditor(QSize(1000, 420));
    timelineRuler()->setScaleRatio(0.01);
    edit([&] { marker->setTransitionTimelineVisible(true); });
    finishAnimations();
    TransitionTimeline* timeline = marker->transitionTimeline();
    auto* rows = qobject_cast<AudioTrackContainerGraphicsWidget*>(audioView()->transitionTimelineContainer());
    ASSERT_NE(rows, nullptr);
    AudioTrackGraphicsWidget* lane = rows->trackWidget(group(0));
    ASSERT_NE(lane, nullptr);
    // A point 20 px into the transition rows is 0.2 on the transition timeline's own axis. On the
    // main timeline the same spot would read 1.2, so the position also tells which axis was used.
    const QPoint at = viewportPoint(lane, QPointF(20, lane->size().height() * 0.75));
    QWidget* port = audioView()->viewport();
    QTest::mouseClick(port, Qt::RightButton, Qt::NoModifier, at);
    // The timer comes before the menu event because sendEvent() does not return while the menu is
    // open; it picks the entry from inside the menu's own loop.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            if (action->text() == "Add Single Sound") {
                // Return triggers the active action, so the entry is chosen as a user would choose
                // it, and the menu closes along with it.
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        // Reached when the entry is not in the menu. Without closing it the menu's loop would go
        // on and the test would hang instead of failing below.
        menu->close();
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, port->mapToGlobal(at));
    QApplication::sendEvent(port, &menuEvent);
    QCoreApplication::processEvents();
    EXPECT_EQ(audioView()->menuParameter(), timeline);
    EXPECT_NEAR(audioView()->menuPosition(), 0.2, 1e-9);
    Module* added = nullptr;
    // The cast keeps the transition sounds on the same group track from being taken for the new
    // instrument.
    for (Module* module : group(0)->modules()) {
        if (qobject_cast<SingleSound*>(module))
            added = module;
    }
    ASSERT_NE(added, nullptr) << "one step: \"Add Single Sound\"";
    EXPECT_EQ(added->parameter(), timeline);
    EXPECT_NEAR(added->start(), 0.2, 1e-9);
}

// Follows the audio view through the handover: while the first timeline folds it remains the
// view's marker, and the second is merely pending.
TEST_F(TransitionsTest, ASecondTransitionWaitsUntilTheOpenOneHasClosed)
{
    auto* first = transitionOf<TransitionMarker>(QStringLiteral("TransitionMarker"), 1.0, nullptr);
    auto* second = transitionOf<TransitionMarker>(QStringLiteral("TransitionMarker"), 3.0, nullptr);
    attachTimeline(first, 0.5);
    attachTimeline(second, 0.3);
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    edit([&] { first->setTransitionTimelineVisible(true); });
    finishAnimations();
    AudioTrackGraphicsView* view = audioView();
    ASSERT_EQ(view->transitionMarker(), first);

    // Showing the second hides the first; the second waits for the first to fold.
    edit([&] { second->setTransitionTimelineVisible(true); });
    EXPECT_FALSE(first->isTransitionTimelineVisible());
    EXPECT_EQ(view->transitionMarker(), first);
    EXPECT_EQ(view->pendingMarker(), second);
    // Backward means folding, so the animation running at this point still belongs to the first
    // transition.
    EXPECT_EQ(view->transitionAnimation()->direction(), QTimeLine::Backward);
    // This single call ends the folding in its first round and the unfolding of the second
    // timeline in its second.
    finishAnimations();
    EXPECT_EQ(view->transitionMarker(), second);
    EXPECT_EQ(view->pendingMarker(), nullptr);
    ASSERT_NE(view->transitionTimelineContainer(), nullptr);
    EXPECT_NEAR(view->transitionTimelineContainer()->x(), timelineRuler()->pixelOf(3.0), 1e-6);
    EXPECT_EQ(markerView()->transitionMarker(), second);
}

TEST_F(TransitionsTest, TransitionSoundsResizeAtOneEdgeAndFadeAndShowTheAudioUnderThem)
{
    TransitionMarker* marker = transition(1.0, 0.5);
    // This instrument covers the main timeline around the marker at 1.0, so that there is
    // something for the source sound to show once it has a length.
    instrument(group(0), 0.0, 3.0, QStringLiteral("Red"));
    openEditor(QSize(1000, 420));
    timelineRuler()->setScaleRatio(0.01);
    edit([&] { marker->setTransitionTimelineVisible(true); });
    finishAnimations();
    const QList<TransitionModuleGraphicsWidget*> items = transitionSoundItems();
    TransitionSourceModuleGraphicsWidget* source = nullptr;
    TransitionDestinationModuleGraphicsWidget* destination = nullptr;
    for (TransitionModuleGraphicsWidget* item : items) {
        // Every group track and the master have a pair of these items. Skipping those of other
        // tracks leaves the pair on the first group, where the instrument lies.
        if (item->trackWidget() && item->trackWidget()->track() != group(0))
            continue;
        if (auto* s = qobject_cast<TransitionSourceModuleGraphicsWidget*>(item))
            source = s;
        if (auto* d = qobject_cast<TransitionDestinationModuleGraphicsWidget*>(item))
            destination = d;
    }
    ASSERT_NE(source, nullptr);
    ASSERT_NE(destination, nullptr);
    EXPECT_EQ(items.size(), 2 * int(event->groupTracks().size() + 1)) << "a pair on every group and the master";

    // Without length: only the outer edge, with the lead cursors; nothing painted.
    const struct
    {
        // The two items mirror each other: the source can be resized and faded at its end, the
        // destination at its start, and each has its own cursor hot spot.
        TransitionModuleGraphicsWidget* item;
        int edge;
        int fade;
        QPoint hotSpot;
    } cases[] = {
        { source, MultiTrackItem::EndDrag, MultiTrackItem::FadeOutDrag, QPoint(12, 16) },
        { destination, MultiTrackItem::StartDrag, MultiTrackItem::FadeInDrag, QPoint(20, 16) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item->metaObject()->className());
        EXPECT_FALSE(c.item->isSelectable());
        EXPECT_TRUE(c.item->objects(QRectF()).isEmpty());
        EXPECT_DOUBLE_EQ(c.item->minimumLength(), 0.0);
        EXPECT_TRUE(c.item->acceptsDrag(c.edge));
        // The fade handle is refused while the sound has no length; after the drag below the
        // source accepts it.
        EXPECT_FALSE(c.item->acceptsDrag(c.fade));
        EXPECT_FALSE(c.item->acceptsDrag(MultiTrackItem::MoveDrag));
        EXPECT_FALSE(c.item->acceptsDrag(c.edge == MultiTrackItem::EndDrag ? MultiTrackItem::StartDrag : MultiTrackItem::EndDrag));
        c.item->updateHoverCursor(c.edge);
        EXPECT_EQ(c.item->cursor().shape(), Qt::BitmapCursor);
        EXPECT_EQ(c.item->cursor().hotSpot(), c.hotSpot);
        EXPECT_FALSE(c.item->cursor().pixmap().isNull());
        const QImage image = rendered(c.item);
        bool painted = false;
        // Looks for any pixel that is not fully transparent and stops at the first one.
        for (int y = 0; y < image.height() && !painted; ++y) {
            for (int x = 0; x < image.width() && !painted; ++x)
                painted = image.pixelColor(x, y).alpha() > 0;
        }
        EXPECT_FALSE(painted) << "no length, no picture";
    }

    // Dragging the source's end is one "Move End" step that gives it a length.
    const QRectF bounds = source->boundingRect();
    // One pixel inside the right edge of the bounds, which is where the end handle has to respond.
    const QPoint from = viewportPoint(source, QPointF(bounds.right() - 1, bounds.center().y()));
    const int steps = undoStack()->count();
    // Six moves of 5 px add up to 30 px, which is 0.3 at this scale. The tolerance of 0.011
    // further down is just over one pixel.
    QList<QPoint> path{ from };
    for (int i = 1; i <= 6; ++i)
        path << from + QPoint(5 * i, 0);
    dragThrough(path, Qt::AltModifier);
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Move End");
    auto* sound = qobject_cast<TransitionSourceSound*>(source->module());
    ASSERT_NE(sound, nullptr);
    EXPECT_NEAR(sound->length(), 0.3, 0.011);
    EXPECT_TRUE(source->acceptsDrag(MultiTrackItem::FadeOutDrag));
    source->updateHoverCursor(MultiTrackItem::EndDrag);
    EXPECT_EQ(source->cursor().shape(), Qt::SizeHorCursor);

    // With a length it paints its green outline over a faded picture of the main rows under it;
    // in the overview only the outline.
    const QImage image = rendered(source);
    ASSERT_NE(source->clonePainter(), nullptr) << "made by the view's factory at the first paint";
    const int mid = image.height() / 2;
    // Below the title strip and inside the outline only the mirrored rows can have painted.
    int mirrored = 0;
    int opaque = 0;
    // Leaves out the top 16 rows and a few pixels along the other sides, so that neither the title
    // strip nor the outline is counted.
    for (int y = 16; y < image.height() - 3; ++y) {
        for (int x = 3; x < image.width() - 4; ++x) {
            const int alpha = image.pixelColor(x, y).alpha();
            mirrored += alpha > 0 ? 1 : 0;
            // Half opacity gives an alpha of about 127, well below 200, so a single count here
            // would mean that something was painted at nearly full strength.
            opaque += alpha > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(mirrored, 0) << "the instrument under it shows through";
    EXPECT_EQ(opaque, 0) << "at half opacity";
    EXPECT_TRUE(anyGreenInColumns(image, image.width() - 4, image.width() - 1, mid)) << "the outline's right side";
    EXPECT_FALSE(anyGreenInColumns(image, 0, 1, mid)) << "open at its left";

    QImage overview(image.size(), QImage::Format_ARGB32_Premultiplied);
    overview.fill(Qt::transparent);
    {
        QPainter painter(&overview);
        // The same shift as in rendered(), so that the columns and the middle row mean the same in
        // both pictures.
        painter.translate(-source->boundingRect().topLeft());
        source->paintBirdsEye(&painter);
    }
    EXPECT_TRUE(anyGreenInColumns(overview, overview.width() - 4, overview.width() - 1, mid));
    EXPECT_EQ(overview.pixelColor(overview.width() / 2, mid).alpha(), 0) << "never filled";

    // The whole drag was one step, so one undo takes the length back to 0.
    undoStack()->undo();
    EXPECT_NEAR(sound->length(), 0.0, 1e-12);
}

TEST_F(TransitionsTest, ThePlayheadPlayingIntoATransitionTimelineUnfoldsItAndLeavingFoldsIt)
{
    instrument(group(0), 0.0, 6.0);
    TransitionMarker* marker = transition(3.0, 0.5);
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    // The settings object is shared by the whole program, so the test sets the value it depends on
    // instead of relying on what was there before.
    EditorSettings::instance()->setFollowCursor(true);
    event->play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return event->isPlaying(); }, 5000));
    ParameterCursorFollower* follower = audioView()->cursorFollower();
    TransitionTimeline* timeline = marker->transitionTimeline();
    // Guards the check below: were the timeline already open, the playhead could not be shown to
    // have opened it.
    ASSERT_FALSE(marker->isTransitionTimelineVisible());

    // The runtime reports the transition timeline's playhead: its timeline unfolds.
    timeline->setPlayheadPosition(timeline->playheadPosition() + 0.1);
    EXPECT_TRUE(marker->isTransitionTimelineVisible());
    EXPECT_EQ(follower->unfoldedMarker(), marker);
    EXPECT_NE(audioView()->transitionTimelineContainer(), nullptr);
    // The followed playhead runs on the unfolded rows, from the marker on.
    EXPECT_DOUBLE_EQ(follower->playheadSceneX(),
        std::round(timelineRuler()->pixelOf(3.0 + timeline->playheadPosition())));

    // Back on the timeline: it folds again.
    event->timeline()->setPlayheadPosition(event->timeline()->playheadPosition() + 0.7);
    EXPECT_FALSE(marker->isTransitionTimelineVisible());
    EXPECT_EQ(follower->unfoldedMarker(), nullptr);
    event->stopImmediate();
}

// Moves the playhead, and later the cursor, along both axes and compares pictures of the view
// taken before and after. The columns that differ show where the line really is in each of the
// three areas.
TEST_F(TransitionsTest, ThePlayheadLineRunsOnTheOpenTransitionTimelinesRowsAndOnTheRowsAfterIt)
{
    instrument(group(0), 0.0, 6.0);
    NamedMarker* chorus = named(2.6, QStringLiteral("Chorus"));
    auto* marker = transitionOf<TransitionMarker>(QStringLiteral("TransitionMarker"), 1.0, chorus);
    TransitionTimeline* timeline = attachTimeline(marker, 0.6);
    openEditor(QSize(1000, 420));
    timelineRuler()->setScaleRatio(0.01);
    // With following on, the playhead could unfold, fold or scroll the view. The pictures can be
    // compared only while everything but the line stands still.
    EditorSettings::instance()->setFollowCursor(false);
    edit([&] { marker->setTransitionTimelineVisible(true); });
    finishAnimations();
    AudioTrackGraphicsView* view = audioView();
    TrackContainerGraphicsWidget* rows = view->transitionTimelineContainer();
    TrackContainerGraphicsWidget* after = view->transitionDestinationContainer();
    ASSERT_NE(rows, nullptr);
    ASSERT_NE(after, nullptr);
    // By the positions above the offset is 2.6 - 0.6 - 1.0 = 1.0, or 100 px. Without a clear
    // shift, a line drawn on the wrong rows would go unnoticed.
    ASSERT_GT(timeline->destinationOffset(), 0.5) << "the rows after the timeline are shifted left";
    event->play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return event->isPlaying(); }, 5000));

    // The columns that change between two playhead places across the first row are the two lines.
    AudioTrackGraphicsWidget* row = view->audioContainer()->trackWidgets().first();
    const int y = view->mapFromScene(row->mapToScene(QPointF(0, row->size().height() / 2))).y();
    const auto column = [&](double sceneX) { return view->mapFromScene(QPointF(sceneX, 0)).x(); };
    // Places the line with the setter at from, then at to.
    const auto changedColumns = [&](const std::function<void(double)>& place, double from, double to) {
        // Two pictures that differ in nothing but the line's place have exactly two differing
        // columns, the one it left and the one it went to. More columns would mean a wider line or
        // a second one.
        place(from);
        const QImage before = view->viewport()->grab().toImage();
        place(to);
        const QImage moved = view->viewport()->grab().toImage();
        std::set<int> columns;
        for (int x = 0; x < std::min(before.width(), moved.width()); ++x) {
            if (before.pixel(x, y) != moved.pixel(x, y))
                columns.insert(x);
        }
        return columns;
    };
    // The from and to values are positions on the axis, and the two X values are the scene
    // coordinates where the line is expected for them.
    struct Case
    {
        const char* where;
        Parameter* axis;
        double from;
        double to;
        double fromX;
        double toX;
    };
    // The first case uses the transition timeline's own axis, so 0.2 lies 20 px into its rows. In
    // the second, the rows' x is about -100, so 3.5 is shown at 350 - 100 = 250 on a ruler
    // starting at pixel 0.
    const Case cases[] = {
        // On the transition timeline's own axis from its rows' left edge.
        { "in the transition timeline", timeline, 0.2, 0.4, rows->x() + 20, rows->x() + 40 },
        // Past the transition on the view's axis, where the rows after the timeline show it.
        { "after the transition", event->timeline(), 3.5, 3.7, after->x() + timelineRuler()->pixelOf(3.5),
            after->x() + timelineRuler()->pixelOf(3.7) },
        // Before it, where the view's own rows are.
        { "before the transition", event->timeline(), 0.3, 0.5, timelineRuler()->pixelOf(0.3),
            timelineRuler()->pixelOf(0.5) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const std::set<int> expected{ column(std::round(c.fromX)), column(std::round(c.toX)) };
        EXPECT_EQ(changedColumns([&](double p) { c.axis->setPlayheadPosition(p); }, c.from, c.to), expected);
    }
    // The expected columns were computed from the rows' position before playback, so this confirms
    // that they have not moved since.
    EXPECT_NEAR(rows->x(), timelineRuler()->pixelOf(1.0), 1e-6);
    event->stopImmediate();
    // Waits until playback has really ended, so that a moving playhead cannot add columns to the
    // cursor's pictures.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !event->isPlaying(); }, 5000));

    // The cursor, at its whole pixel, the same way: a cursor set on the transition timeline is
    // the active one and lies on its rows.
    const Ruler* own = timeline->ruler();
    ASSERT_NE(own, nullptr);
    const Case cursors[] = {
        { "in the transition timeline", timeline, 0.15, 0.45, rows->x() + own->pixelOf(0.15), rows->x() + own->pixelOf(0.45) },
        { "after the transition", event->timeline(), 3.15, 3.45, after->x() + timelineRuler()->pixelOf(3.15),
            after->x() + timelineRuler()->pixelOf(3.45) },
    };
    for (const auto& c : cursors) {
        SCOPED_TRACE(c.where);
        // The cursor is placed by rounding down, the playhead by rounding to the nearest pixel:
        // 115.6 gives 115 here but would give 116 in the cases above.
        const std::set<int> expected{ column(std::floor(c.fromX)), column(std::floor(c.toX)) };
        EXPECT_EQ(changedColumns([&](double p) { c.axis->setCursorPositionFromRuntime(p); }, c.from, c.to), expected);
    }
}

TEST_F(TransitionsTest, ScreenshotOfAnOpenTransitionTimelineWithRegionsAndFoldShading)
{
    // Adds a second group track, which group(1) below needs.
    edit([&] { event->addGroupTrack(QStringLiteral("Drums")); });
    NamedMarker* chorus = named(2.6, QStringLiteral("Chorus"));
    SingleSound* a = instrument(group(0), 0.0, 3.4, QStringLiteral("Blue"));
    SingleSound* b = instrument(group(1), 0.3, 3.0, QStringLiteral("Yellow"));
    auto* marker = transitionOf<TransitionMarker>(QStringLiteral("TransitionMarker"), 1.0, chorus);
    auto* region = transitionOf<TransitionRegion>(QStringLiteral("TransitionRegion"), 0.2, chorus, 0.55);
    TransitionTimeline* timeline = attachTimeline(marker, 0.6);
    edit([&] {
        a->setName(QStringLiteral("Groove"));
        b->setName(QStringLiteral("Hats"));
        region->setQuantizationInterval(5);
        // Gives each transition sound a length of 0.25 so that it appears in the picture. Source
        // sounds get it directly; all other modules get it through a negative trim at the start,
        // the edge at which destination sounds are resized.
        for (Module* module : timeline->modules()) {
            if (qobject_cast<TransitionSourceSound*>(module))
                module->setLength(0.25);
            else
                module->trimStart(-0.25);
        }
        for (AudioTrack* track : event->audioTracks())
            track->setUiTrackHeight(65);
        // Shown before the editor opens, unlike in the tests above, so the views have to come up
        // with a transition timeline that is already visible.
        marker->setTransitionTimelineVisible(true);
    });
    openEditor(QSize(1000, 420));
    QPalette dark = editor->palette();
    dark.setColor(QPalette::Window, QColor(0x1a, 0x1a, 0x1a));
    editor->setPalette(dark);
    editor->setAutoFillBackground(true);
    // Half the scale of the other tests, so everything is twice as wide: the transition timeline
    // of 0.6 takes 120 px.
    timelineRuler()->setScaleRatio(0.005);
    finishAnimations();
    QApplication::processEvents();
    const QString path = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/event_editor_transitions.png");
    const QImage shot = editor->grab().toImage();
    // save() returns false when the file cannot be written, so the target folder has to exist.
    EXPECT_TRUE(shot.save(path));
    ASSERT_NE(audioView()->foldItem(), nullptr);
    EXPECT_EQ(transitionSoundItems().size(), 2 * int(event->groupTracks().size() + 1));
}

} // namespace
