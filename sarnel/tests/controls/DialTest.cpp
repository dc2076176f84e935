/*
 * Tests the dial alone, with no property behind it: how far a drag turns it, what the modifiers
 * change, how values become angles and what it paints. The fixture feeds each emitted value back
 * into the dial, so a drag adds up over its moves. Tests of input watch the signals with spies,
 * while tests of painting read single pixels of the grabbed view and so depend on the dial's fixed
 * place.
 */
#include "ControlsTestSupport.h"

#include "Framework/SelectionTint.h"

#include "Controls/DialGraphicsWidget.h"
#include "LinearCurveStrategy.h"

#include <QSignalSpy>

#include <cmath>

namespace {

// Antialiased edges blend a little of the page in.
bool near(const QColor& a, const QColor& b, int tolerance = 70)
{
    // Each channel is compared by itself, so a strong difference in one can't be hidden by the
    // other two.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class DialTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        dial = new DialGraphicsWidget(QColor(55, 150, 244));
        dial->setGeometry(QRectF(100, 100, 60, 60));
        dial->setReadOnly(false);
        scene->addItem(dial);
        // The owning control writes every value back, as the property does.
        QObject::connect(dial, &DialGraphicsWidget::valueChanged, dial, &DialGraphicsWidget::setValue);
    }

    // The middle of the 60 pixel dial placed at (100, 100); pixel positions in the painting tests
    // are counted from it.
    const QPointF centre { 130, 130 };
    DialGraphicsWidget* dial = nullptr;
};

TEST_F(DialTest, TwoHundredPixelsCoverTheTravel)
{
    dial->setCurveStrategy(std::make_shared<LinearCurveStrategy>(-80.0f, 10.0f));
    dial->setValue(-80.0f);
    QSignalSpy pressed(dial, &DialGraphicsWidget::mousePressed);
    QSignalSpy values(dial, &DialGraphicsWidget::valueChanged);
    drag(centre, 199);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_LT(dial->value(), 10.0f);
    // The range of 90 over 200 pixels is 0.45 a pixel, so 199 pixels give -80 + 89.55 = 9.55, just
    // short of the end.
    EXPECT_NEAR(dial->value(), -80.0f + 90.0f * 199.0f / 200.0f, 1e-3);
    dial->setValue(-80.0f);
    drag(centre, 200);
    EXPECT_FLOAT_EQ(dial->value(), 10.0f);
    // Beyond the end the value stops changing and nothing more is emitted.
    const int emitted = values.count();
    drag(centre, 30);
    EXPECT_EQ(values.count(), emitted);
    EXPECT_FLOAT_EQ(dial->value(), 10.0f);
}

TEST_F(DialTest, CtrlTakesAThousandPixels)
{
    dial->setCurveStrategy(std::make_shared<LinearCurveStrategy>(0.0f, 1.0f));
    dial->setValue(0.0f);
    drag(centre, 500, Qt::ControlModifier);
    EXPECT_NEAR(dial->value(), 0.5f, 1e-4);
    // The second drag goes on from the 0.5 that the first one left.
    drag(centre, 500, Qt::ControlModifier);
    EXPECT_NEAR(dial->value(), 1.0f, 1e-4);
}

TEST_F(DialTest, AltEditsOnlyTheModulation)
{
    dial->setCurveStrategy(std::make_shared<LinearCurveStrategy>(0.0f, 1.0f));
    dial->setValue(0.25f);
    QSignalSpy values(dial, &DialGraphicsWidget::valueChanged);
    QSignalSpy modulation(dial, &DialGraphicsWidget::modulationPercentageEdited);
    drag(centre, 100, Qt::AltModifier);
    EXPECT_EQ(values.count(), 0);
    ASSERT_FALSE(modulation.isEmpty());
    // Every move may emit, so the last signal holds the result: 100 of 200 pixels are 50 percent.
    EXPECT_NEAR(modulation.last().at(0).toFloat(), 50.0f, 1e-3);
    // Another 300 pixels would make 200 percent; the result has to stop at 100.
    drag(centre, 300, Qt::AltModifier);
    EXPECT_NEAR(modulation.last().at(0).toFloat(), 100.0f, 1e-3);
    EXPECT_FLOAT_EQ(dial->value(), 0.25f);
}

TEST_F(DialTest, IntegerValuedDialRoundsHalfUp)
{
    dial->setCurveStrategy(std::make_shared<LinearCurveStrategy>(0.0f, 5.0f));
    dial->setIntegerValued(true);
    dial->setValue(0.0f);
    QSignalSpy values(dial, &DialGraphicsWidget::valueChanged);
    // 100 of 200 steps: the curve gives 2.5.
    press(centre);
    // The cursor is put back to the press point after each move, so every move starts from the
    // centre again and adds 10 pixels.
    for (int i = 0; i < 10; ++i)
        move(centre - QPointF(0, 10));
    release(centre);
    ASSERT_FALSE(values.isEmpty());
    EXPECT_EQ(values.last().at(0).toFloat(), 3.0f);
}

TEST_F(DialTest, AnglesWithoutACurveAndWithADegenerateOne)
{
    dial->setValue(0.5f);
    // Without a curve the values 0 to 1 span -135 to 135 degrees, which puts 0.5 at the top; -3
    // below is held at the lower end.
    EXPECT_FLOAT_EQ(dial->valueAngle(), 0.0f);
    dial->setValue(1.0f);
    EXPECT_FLOAT_EQ(dial->valueAngle(), 135.0f);
    dial->setValue(-3.0f);
    EXPECT_FLOAT_EQ(dial->valueAngle(), -135.0f);
    // A curve whose two ends share one position shows its minimum, not a NaN.
    const auto flat = std::make_shared<LinearCurveStrategy>(2.0f, 0.0f, 2.0f, 1.0f);
    dial->setCurveStrategy(flat);
    dial->setValue(0.5f);
    EXPECT_FALSE(std::isnan(dial->valueAngle()));
    // An invalid curve maps the value itself, as if there were none.
    EXPECT_FLOAT_EQ(dial->valueAngle(), flat->isValid() ? -135.0f : 0.0f);
}

TEST_F(DialTest, PointerOfHalfPointsStraightUp)
{
    dial->setValue(0.5f);
    const QImage image = grab();
    const QColor pointer(30, 30, 30);
    // Within the knob: the pointer above the centre, none below or beside it.
    EXPECT_EQ(image.pixelColor(130, 112).rgb(), pointer.rgb());
    // Both spots are 18 pixels from the centre, as far out as the one above it.
    EXPECT_NE(image.pixelColor(130, 148).rgb(), pointer.rgb());
    EXPECT_NE(image.pixelColor(148, 130).rgb(), pointer.rgb());
    dial->setValue(1.0f);
    const QImage lowerRight = grab();
    // The value 1 points 135 degrees clockwise from the top, halfway between right and down. 18
    // pixels that way are 12.7 on each axis, so pixel (143, 143) is read.
    const double r = 18.0 / std::sqrt(2.0);
    EXPECT_EQ(lowerRight.pixelColor(qRound(130 + r), qRound(130 + r)).rgb(), pointer.rgb());
}

TEST_F(DialTest, OutOfScopeShowsOnlyTheDashedOutlineAndTheCross)
{
    const QImage inScope = grab();
    dial->setValue(0.5f);
    dial->setInScope(false);
    const QImage image = grab();
    const QColor scope = styleColor(QStringLiteral("Editor.Scope.Color"));
    // Read in a corner outside the dial, where only the page is painted.
    const QColor background = inScope.pixelColor(5, 5);
    EXPECT_TRUE(near(image.pixelColor(129, 129), scope));
    EXPECT_TRUE(near(image.pixelColor(129, 127), scope));
    // No knob and no pointer: inside the outline only the page shows.
    EXPECT_EQ(image.pixelColor(130, 112).rgb(), background.rgb());
    EXPECT_EQ(image.pixelColor(140, 140).rgb(), background.rgb());
    int outline = 0;
    for (int y = 100; y < 160; ++y) {
        for (int x = 100; x < 160; ++x)
            outline += near(image.pixelColor(x, y), scope) ? 1 : 0;
    }
    // A lower bound only, because dashes and blended edges make the exact number of pixels
    // uncertain.
    EXPECT_GT(outline, 40);
}
