/*
 * Drives faders and a two-ended range control with simulated drags, then reads the result back
 * from the model's properties, the undo stack and the geometry of the items. Each fixture runs the
 * base set-up first, puts its control into the scene and binds it to a property of the model, so a
 * drag travels from handle to accessor to property, and a property write travels back to the
 * handle's position. Positions are compared in scene or control coordinates, because the handles,
 * labels and scales are nested items with coordinate systems of their own.
 */
#include "ControlsTestSupport.h"

#include "Controls/BusMeters.h"
#include "Controls/EditableSimpleLabelGraphicsItem.h"
#include "Controls/FaderBase.h"
#include "Controls/FaderHandles.h"
#include "Controls/MinMaxFaderControl.h"
#include "Model/BoolPropertyDescriptor.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/EventAutomatableProperties.h"
#include "Model/MixerStrip.h"
#include "RangePropertyAccessor.h"

#include <QSignalSpy>

#include <cmath>

// A vertical fader of a 200-pixel track on the event's volume.
class FaderTest : public ControlsTest
{
protected:
    // The base set-up comes first because the scene and the bus are used below. A height of 240
    // less the margins of 20 above and below leaves the 200-pixel track, which runs from y = 60 to
    // y = 260 in the scene.
    void SetUp() override
    {
        ControlsTest::SetUp();
        fader = new FaderBase(FaderBase::Vertical, 0);
        fader->setGeometry(QRectF(100, 40, 80, 240));
        fader->setMargins(0, 20, 10, 20);
        scene->addItem(fader);
        handle = new KindHandle(1);
        fader->addHandle(handle);
        fader->setDescriptor(MixerStrip::volumeDescriptor());
        handle->setPropertyAccessor(new PropertyAccessor(bus, "volume"));
    }

    float volume() const { return PropertyAccessor::readProperty(bus, "volume").toFloat(); }
    void setVolume(float value) { PropertyAccessor::writeProperty(bus, "volume", value, nullptr); }
    // The spot of the handle on the track, in the scene.
    QPointF handleSpot() const { return handle->mapToScene(handle->hotSpot()); }

    FaderBase* fader = nullptr;
    KindHandle* handle = nullptr;
};

TEST_F(FaderTest, TwoHundredPixelsFromBottomToTopAndFiveTimesSlowerWithCtrl)
{
    ASSERT_EQ(fader->trackLength(), 200);
    setVolume(-80.0f);
    // -80 dB is the lower end of the track: 40 for the fader's place, 20 for the margin and 200
    // for the track give y = 260. A drag of 200 pixels then ends at y = 60, the upper end, which
    // is 10 dB.
    EXPECT_NEAR(handleSpot().y(), 40 + 20 + 200, 0.5);
    const int steps = undoStack()->count();
    drag(handleSpot(), 200);
    EXPECT_FLOAT_EQ(volume(), 10.0f);
    EXPECT_NEAR(handleSpot().y(), 40 + 20, 0.5);
    // A whole drag counts as one undo step, however many moves it consists of. The stack's indices
    // start at zero, so the old count is the index of the new command.
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->text(steps), QStringLiteral("Set Volume"));
    setVolume(-80.0f);
    // 500 of 1000 fine steps: position -16 of -42 to 10, a linear stretch of the curve.
    drag(handleSpot(), 500, Qt::ControlModifier);
    // -80 dB sits at position -42, and the scale spans 52 positions. Half of the fine steps cover
    // 26 of them: -42 + 26 = -16, where position and decibel value are the same.
    EXPECT_NEAR(volume(), -16.0f, 1e-3);
}

TEST_F(FaderTest, HandlesOfWholeNumberPropertiesGiveWholeNumbers)
{
    auto* voices = new KindHandle(2);
    fader->addHandle(voices);
    voices->setPropertyAccessor(event->automatableProperties()->createPropertyAccessor("maxVoices", nullptr));
    ASSERT_NE(voices->propertyAccessor(), nullptr);
    EXPECT_TRUE(voices->isIntegerValued());
    EXPECT_FALSE(handle->isIntegerValued());
    // The fader still carries the volume's descriptor from the set-up. It needs the one of this
    // property, so that pixels on the track are translated into its values.
    fader->setDescriptor(voices->propertyAccessor()->descriptor());
    for (const int pixels : { 37, 61, 113 }) {
        // The spot is read anew for each drag because the one before has moved the handle.
        drag(voices->mapToScene(voices->hotSpot()), pixels);
        const float value = voices->propertyAccessor()->value().toFloat();
        EXPECT_EQ(value, std::floor(value)) << pixels;
    }
}

// On a vertical track p1 is the upper end, so the low value lies at p2. On a horizontal one p1 is
// the left end and holds the low value.
TEST_F(FaderTest, BoolDescriptorMapsItsEndsToTheTrackEnds)
{
    BoolPropertyDescriptor flag(QStringLiteral("Flag"), false);
    fader->setDescriptor(&flag);
    const QLineF track = fader->trackLine();
    EXPECT_EQ(fader->positionOfValue(0.0f), track.p2());
    EXPECT_EQ(fader->positionOfValue(1.0f), track.p1());
    FaderBase horizontal(FaderBase::Horizontal, 1);
    horizontal.resize(200, 40);
    horizontal.setDescriptor(&flag);
    EXPECT_EQ(horizontal.positionOfValue(0.0f), horizontal.trackLine().p1());
    EXPECT_EQ(horizontal.positionOfValue(1.0f), horizontal.trackLine().p2());
    // The fader outlives the local descriptor, so it is given the volume's again before that one
    // goes out of scope.
    fader->setDescriptor(MixerStrip::volumeDescriptor());
}

TEST_F(FaderTest, ResizingRepositionsTheHandles)
{
    setVolume(0.0f);
    const double before = handleSpot().y();
    // Only the height changes. The upper end of the track stays where it was, and the shift of the
    // handle comes from the longer track alone.
    fader->resize(80, 340);
    EXPECT_NEAR(handleSpot().y(), fader->mapToScene(fader->positionOfValue(0.0f)).y(), 0.5);
    // 0 dB lies 10 of the scale's 52 positions below the top: 100 more pixels of track put it
    // about 19 pixels lower.
    EXPECT_NEAR(handleSpot().y() - before, 100.0 * 10.0 / 52.0, 1.0);
}

TEST_F(FaderTest, NewMarginsRepositionTheHandlesOnTheMovedTrack)
{
    setVolume(0.0f);
    // Wider and lower margins on a fader that keeps its size: the track moves, the handle with it.
    fader->setMargins(14, 27, 18, 17);
    const QPointF spot = fader->mapToScene(fader->positionOfValue(0.0f));
    EXPECT_NEAR(handleSpot().x(), spot.x(), 0.5);
    EXPECT_NEAR(handleSpot().y(), spot.y(), 0.5);
    // The handle and positionOfValue() could agree with each other and both be off the track, so
    // the track's own x is compared as well.
    EXPECT_NEAR(fader->mapToScene(fader->trackLine().p1()).x(), spot.x(), 0.5);
}

TEST_F(FaderTest, MeterVisibilityRelaysTheFader)
{
    CompactMeter meter(1, 8.0);
    fader->setMeter(&meter);
    const double withMeter = fader->scaleRect().width();
    QSignalSpy moved(handle, &QGraphicsObject::yChanged);
    fader->resize(80, 260);
    // Shows that a resize moves the handle while a meter is set; without a move, the position
    // check further down would prove little.
    ASSERT_GT(moved.count(), 0);
    meter.setVisible(false);
    // Hiding the meter is enough to make the fader lay itself out again, although the meter is
    // still set. The scale gains 14 units of width, and the change of height in between does not
    // enter the comparison.
    EXPECT_NEAR(fader->scaleRect().width(), withMeter + 14.0, 1e-6);
    EXPECT_NEAR(handleSpot().y(), fader->mapToScene(fader->positionOfValue(volume())).y(), 0.5);
    // The meter lives on the stack and the fader outlives it, so it is taken out before the test
    // ends.
    fader->setMeter(nullptr);
}

TEST_F(FaderTest, ScalesSharePicturesOnlyWhenEveryInputIsEqual)
{
    FaderBase same(FaderBase::Vertical, 0);
    same.setGeometry(fader->geometry());
    same.setMargins(0, 20, 10, 20);
    same.addHandle(new KindHandle(1));
    same.setDescriptor(MixerStrip::volumeDescriptor());
    // Makes sure that this scale is in the cache before the count is taken. The second fader has
    // equal geometry, margins, handle and descriptor, so its request must not add an entry.
    fader->scalePicture();
    const int cached = FaderBase::cachedScaleCount();
    const QImage picture = same.scalePicture().toImage();
    EXPECT_EQ(FaderBase::cachedScaleCount(), cached);
    EXPECT_EQ(picture, fader->scalePicture().toImage());
    // Another colour is another picture, never the first one's.
    same.setScaleColor(QColor(200, 40, 40));
    EXPECT_NE(same.scalePicture().toImage(), picture);
    // The cache holds at most 50 pictures. A new colour adds one entry below that limit; at 50 the
    // count stays as it is.
    EXPECT_EQ(FaderBase::cachedScaleCount(), std::min(cached + 1, 50));
}

// The distance range of a spatialiser on the event's master bus.
class MinMaxFaderTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        effect = project->make<SpatialEffect>("SpatialiserEffect");
        // A fatal failure in SetUp() makes the test framework skip the test body, so no test goes
        // on with a null effect.
        ASSERT_NE(effect, nullptr);
        bus->effectChain()->addEffect(effect);
        control = new MinMaxFaderControl;
        control->setGeometry(QRectF(20, 40, 300, 60));
        scene->addItem(control);
        control->setPropertyAccessor(effect->createPropertyAccessor("distanceRange", nullptr));
        // The range accessor is given to the control as a whole, and the control binds its handles
        // from it. The tests depend on that binding.
        ASSERT_NE(control->minimumHandle()->propertyAccessor(), nullptr);
    }

    // The labels are placed explicitly after both writes, so that the geometry a test reads next
    // belongs to the new pair of values.
    void setRange(float minimum, float maximum)
    {
        PropertyAccessor::writeProperty(effect, "maximumDistance", maximum, nullptr);
        PropertyAccessor::writeProperty(effect, "minimumDistance", minimum, nullptr);
        control->placeLabels();
    }
    // A label's rectangle can be wider than its text. The text's extent is therefore measured with
    // the label's font and centred in the rectangle, in the control's coordinates.
    QRectF textOf(EditableSimpleLabelGraphicsItem* label) const
    {
        const double width = QFontMetricsF(label->labelFont()).horizontalAdvance(label->shownText());
        const QRectF item = label->mapRectToItem(control, label->rect());
        return QRectF(item.center().x() - width / 2, item.top(), width, item.height());
    }
    float minimum() const { return PropertyAccessor::readProperty(effect, "minimumDistance").toFloat(); }
    float maximum() const { return PropertyAccessor::readProperty(effect, "maximumDistance").toFloat(); }

    SpatialEffect* effect = nullptr;
    MinMaxFaderControl* control = nullptr;
};

TEST_F(MinMaxFaderTest, CloseValuesPushTheLabelsApartWithADash)
{
    setRange(10.0f, 10.5f);
    EXPECT_TRUE(control->dashLabel()->isVisible());
    const QRectF low = textOf(control->minimumLabel());
    const QRectF high = textOf(control->maximumLabel());
    // At least 9 units must lie between the two texts, which leaves room for the dash. The tiny
    // allowance absorbs rounding in the mapping.
    EXPECT_GE(high.left() - low.right(), 9.0 - 1e-6);
    const double dash = control->dashLabel()->mapRectToItem(control, control->dashLabel()->rect()).center().x();
    EXPECT_GT(dash, low.right());
    EXPECT_LT(dash, high.left());
    // At 1 and 60 the labels are far enough apart by themselves, so the dash has to disappear
    // again.
    setRange(1.0f, 60.0f);
    EXPECT_FALSE(control->dashLabel()->isVisible());
}

TEST_F(MinMaxFaderTest, ARangeAtTheLeftKeepsItsLabelInsideTheScale)
{
    setRange(0.0f, 3.0f);
    const QRectF scale = control->fader()->mapRectToItem(control, control->fader()->scaleRect());
    EXPECT_GE(textOf(control->minimumLabel()).left(), scale.left() - 0.5);
}

TEST_F(MinMaxFaderTest, TheBarMovesTheEndTowardTheMovementFirst)
{
    setRange(10.0f, 20.0f);
    const QPointF bar = control->bar()->mapToScene(control->bar()->rect().center());
    const int steps = undoStack()->count();
    drag(bar, -10, {}, true);
    EXPECT_LT(minimum(), 10.0f);
    EXPECT_LT(maximum(), 20.0f);
    // The bar changes two properties, yet one drag leaves a single undo step.
    EXPECT_EQ(undoStack()->count(), steps + 1);
    // At the left end the minimum cannot move, so neither does the maximum.
    setRange(0.0f, 5.0f);
    // The minimum is already 0 and the maximum is 5. The comparison below is exact because the
    // maximum must not be written at all, rather than come back nearly equal; otherwise the range
    // would shrink instead of move.
    const float stuck = maximum();
    drag(control->bar()->mapToScene(control->bar()->rect().center()), -10, {}, true);
    EXPECT_EQ(maximum(), stuck);
}

TEST_F(MinMaxFaderTest, AnAccessorThatIsNoRangeLeavesThePartsUnbound)
{
    // The accessor for a single value replaces the range bound in the set-up. The handles, labels
    // and fader must let go of their old bindings, or they would go on editing the previous range.
    control->setPropertyAccessor(effect->createPropertyAccessor("minimumDistance", nullptr));
    EXPECT_EQ(control->minimumHandle()->propertyAccessor(), nullptr);
    EXPECT_EQ(control->maximumHandle()->propertyAccessor(), nullptr);
    EXPECT_EQ(control->minimumLabel()->propertyAccessor(), nullptr);
    EXPECT_EQ(control->maximumLabel()->propertyAccessor(), nullptr);
    EXPECT_EQ(control->fader()->descriptor(), nullptr);
}

TEST_F(MinMaxFaderTest, ConditionLookRecoloursAndSwapsThePictures)
{
    EXPECT_FALSE(control->minimumHandle()->picture().isNull());
    // A hidden bar passes; a visible one must have a size.
    EXPECT_FALSE(control->bar()->isVisible() && control->bar()->size().isEmpty());
    EXPECT_EQ(control->minimumLabel()->color(), QColor(Qt::white));
    EXPECT_EQ(control->fader()->scaleColor(), QColor(39, 39, 39));
    // The picture is kept as an image before the look changes, since pixel contents can be
    // compared only between images.
    const QImage distance = control->minimumHandle()->picture().toImage();
    control->setLook(MinMaxFaderControl::ConditionLook);
    EXPECT_NE(control->minimumHandle()->picture().toImage(), distance);
    EXPECT_EQ(control->minimumLabel()->color(), QColor(139, 216, 45));
    EXPECT_EQ(control->dashLabel()->color(), QColor(139, 216, 45));
    EXPECT_EQ(control->fader()->scaleColor(), QColor(82, 82, 82));
    EXPECT_EQ(control->fader()->trackColor(), QColor(82, 82, 82));
    // The comparison of images takes their format into account, so the picture from the resources
    // is first converted to the format of the one on the handle.
    EXPECT_EQ(control->minimumHandle()->picture().toImage(),
        QImage(QStringLiteral(":/TriggerBehavior/ParameterConditionMinHandle.png")).convertToFormat(
            control->minimumHandle()->picture().toImage().format()));
    // The hot spots keep the pictures outside the range.
    EXPECT_EQ(control->minimumHandle()->hotSpot().x(), control->minimumHandle()->picture().width() - 1);
    // The minimum's hot spot is the last pixel column, so its picture extends to the left; the
    // maximum's is at x = 1, so its picture extends to the right.
    EXPECT_EQ(control->maximumHandle()->hotSpot().x(), 1);
}

TEST_F(MinMaxFaderTest, ADescriptorChangeOfTheMinimumRescalesTheFader)
{
    PropertyAccessor* minimum = control->minimumHandle()->propertyAccessor();
    // Clearing the descriptor first makes the effect visible: only the control's reaction to the
    // signal can put it back. The signal is emitted by hand, without a real change of the
    // descriptor.
    control->fader()->setDescriptor(nullptr);
    emit minimum->descriptorChanged();
    EXPECT_EQ(control->fader()->descriptor(), minimum->descriptor());
}
