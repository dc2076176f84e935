#include "ControlsTestSupport.h"

#include "Controls/NumberBoxGraphicsWidget.h"
#include "PropertyAccessor.h"

#include <QSignalSpy>

// A number box on the event's pitch, whose control curve runs over positions -15 to 15:
// -24 st at -15, -12 at -9, -4 at -5, 0 from -0.5 to 0.5, 4 at 5, 12 at 9, 24 at 15.
class NumberBoxTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        box = new NumberBoxGraphicsWidget;
        box->setGeometry(QRectF(100, 100, 60, 20));
        scene->addItem(box);
    }

    float pitch() const { return PropertyAccessor::readProperty(bus, "pitch").toFloat(); }

    void setPitch(float value) { PropertyAccessor::writeProperty(bus, "pitch", value, nullptr); }

    const QPointF centre { 130, 110 };
    NumberBoxGraphicsWidget* box = nullptr;
};

TEST_F(NumberBoxTest, FiftyPixelsAreAQuarterOfTheScaleAndOneUndoStep)
{
    setPitch(-24.0f);
    box->setPropertyAccessor(new PropertyAccessor(bus, "pitch"));
    ASSERT_NE(box->scale(), nullptr);
    QSignalSpy pressed(box, &NumberBoxGraphicsWidget::mousePressed);
    const int steps = undoStack()->count();
    drag(centre, 50);
    EXPECT_EQ(pressed.count(), 1);
    // A quarter of the positions: -7.5, three eighths of the way from -12 to -4.
    EXPECT_NEAR(pitch(), -9.0f, 1e-3);
    ASSERT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->text(steps), QStringLiteral("Set Pitch"));
    // With Ctrl, 60 of 1000 steps down from step 250: step 190 is position -9.3, 5.7 of the
    // 6 positions from -24 to -12.
    drag(centre, -60, Qt::ControlModifier);
    EXPECT_NEAR(pitch(), -24.0f + 12.0f * 5.7f / 6.0f, 1e-3);
    EXPECT_EQ(undoStack()->count(), steps + 2);
    undoStack()->undo();
    EXPECT_NEAR(pitch(), -9.0f, 1e-3);
}

TEST_F(NumberBoxTest, CtrlStepsAreAThousandth)
{
    setPitch(-24.0f);
    box->setPropertyAccessor(new PropertyAccessor(bus, "pitch"));
    drag(centre, 50, Qt::ControlModifier);
    // Position -15 + 1.5: a quarter of the way from -24 to -12.
    EXPECT_NEAR(pitch(), -21.0f, 1e-3);
}

TEST_F(NumberBoxTest, TheStepStopsAtTheEndsAndTurnsBackAtOnce)
{
    setPitch(-24.0f);
    box->setPropertyAccessor(new PropertyAccessor(bus, "pitch"));
    press(centre);
    for (int i = 0; i < 25; ++i)
        move(centre - QPointF(0, 10));
    EXPECT_FLOAT_EQ(pitch(), 24.0f);
    move(centre + QPointF(0, 10));
    // Step 190 of 200: position 13.5, three quarters of the way from 12 to 24.
    EXPECT_NEAR(pitch(), 21.0f, 1e-3);
    release(centre);
}

TEST_F(NumberBoxTest, ReadOnlyBoxIsGreyWithoutItsBar)
{
    setPitch(12.0f);
    box->setPropertyAccessor(new PropertyAccessor(bus, "pitch"));
    const QImage editable = grab();
    const QColor bar = box->barColor();
    // 12 st is position 9, 48 of the box's 60 pixels; the bar starts at the origin, 0 st.
    EXPECT_EQ(editable.pixelColor(140, 103).rgb(), bar.rgb());
    EXPECT_EQ(editable.pixelColor(106, 103).rgb(), QColor(173, 173, 173).rgb());
    box->setPropertyAccessor(new ReadOnlyAccessor(bus, "pitch"));
    const QImage readOnly = grab();
    EXPECT_EQ(readOnly.pixelColor(140, 103).rgb(), QColor(120, 120, 120).rgb());
    EXPECT_EQ(readOnly.pixelColor(106, 103).rgb(), QColor(120, 120, 120).rgb());
    // A read-only box takes no drag.
    drag(centre, 40);
    EXPECT_FLOAT_EQ(pitch(), 12.0f);
}
