// The radar base's painting steps: where the marker and a sound's extent land in pixels, the
// shadow order of raised and lowered sounds, and nothing painted before a view size is set.
#include "PanelsTestSupport.h"

#include "Panels/RadarWidget.h"

#include <QPaintEvent>

#include <cmath>

namespace {

const QColor Ground(128, 128, 128);

// Paints a flat ground colour, then the chosen steps for one sound.
class PaintedRadar : public RadarWidget
{
public:
    bool grid = false;
    bool marker = false;
    bool extent = false;
    RadarPosition position;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Ground);
        painter.setRenderHint(QPainter::Antialiasing);
        if (grid) {
            drawBackground(&painter);
            drawGrid(&painter);
        }
        if (extent)
            drawSoundExtent(&painter, position);
        if (marker)
            drawMarker(&painter, position);
    }
};

// The pixel point of a position, worked out apart from the widget: R = (180 - 15) / 2 around the
// centre of a 180 pixel square, the rim at 20 and the knee at 5.
QPointF expectedPoint(double d, double azimuth, double h)
{
    const double n = h >= 5 ? 1.0 : std::clamp(std::atan(d / (5 - h)) / std::atan(4.0), -1.0, 1.0);
    const double a = azimuth * M_PI / 180.0;
    return QPointF(90 + std::sin(a) * n * 82.5, 90 - std::cos(a) * n * 82.5);
}

class RadarPaintingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        radar.resize(180, 180);
        radar.setViewSize(180);
        radar.setMaximumDistance(20);
    }

    QColor at(const QPointF& point)
    {
        const QImage shot = radar.grab().toImage();
        return QColor(shot.pixel(point.toPoint()));
    }

    PaintedRadar radar;
};

TEST_F(RadarPaintingTest, TheMarkerIsDrawnAtTheProjectedPoint)
{
    radar.marker = true;
    struct Case {
        float distance, azimuth, height;
    };
    for (const Case& test : { Case { 10, 90, 0 }, Case { 15, -45, 0 }, Case { 6, 150, 2 } }) {
        radar.position = RadarPosition { test.distance, test.azimuth, test.height, 0, 0 };
        const QPointF point = expectedPoint(test.distance, test.azimuth, test.height) + QPointF(0.5, 0.5);
        EXPECT_EQ(at(point + QPointF(0, -2)), QColor(Qt::white)) << test.azimuth;
        EXPECT_EQ(at(point + QPointF(0, -12)), Ground) << test.azimuth;
    }
}

TEST_F(RadarPaintingTest, AGroundSoundShowsItsLightExtentAlone)
{
    radar.extent = true;
    radar.position = RadarPosition { 10, 90, 0, 0, 0 };
    const QColor seen = at(expectedPoint(10, 90, 0) + QPointF(0.5, 0.5));
    // White at 15 % over the ground: lighter, no shadow.
    EXPECT_NEAR(seen.red(), 128 * 0.85 + 255 * 0.15, 2);
    EXPECT_EQ(at(expectedPoint(10, -90, 0)), Ground);
}

TEST_F(RadarPaintingTest, RaisedSoundsCastTheirShadowBelowLoweredOnesAbove)
{
    radar.extent = true;
    // Where the ground extent and the raised one overlap, the last one painted shows on top.
    radar.position = RadarPosition { 10, 0, 0.3f, 0, 4 };
    const QPointF overlap = expectedPoint(10, 0, 0.15) + QPointF(0.5, 0.5);
    const QColor raised = at(overlap);
    radar.position = RadarPosition { 10, 0, -0.3f, 0, 4 };
    const QColor lowered = at(overlap);
    EXPECT_NEAR(raised.red(), (128 * 0.7) * 0.85 + 255 * 0.15, 3);
    EXPECT_NEAR(lowered.red(), (128 * 0.85 + 255 * 0.15) * 0.7, 3);

    // A clearly raised sound: its shadow on the ground, its light extent further out.
    radar.position = RadarPosition { 8, 0, 3, 0, 2 };
    EXPECT_NEAR(at(expectedPoint(8, 0, 0) + QPointF(0.5, 0.5)).red(), 128 * 0.7, 3);
    EXPECT_NEAR(at(expectedPoint(8, 0, 3) + QPointF(0.5, 0.5)).red(), 128 * 0.85 + 255 * 0.15, 3);
}

TEST_F(RadarPaintingTest, ASizeBelow8PercentOfTheMaximumIsDrawnAtThatMinimum)
{
    const QRectF minimum = radar.soundExtentPath(0.08f * 20, 10, 0).boundingRect();
    radar.extent = true;
    radar.position = RadarPosition { 10, 0, 0, 0, 0 };
    const QImage shot = radar.grab().toImage();
    // Just inside the minimum extent is lit, just outside is not.
    EXPECT_NE(QColor(shot.pixel(QPointF(minimum.center().x(), minimum.top() + 1.5).toPoint())), Ground);
    EXPECT_EQ(QColor(shot.pixel(QPointF(minimum.center().x(), minimum.top() - 1.5).toPoint())), Ground);
}

TEST_F(RadarPaintingTest, WithoutAViewSizeNothingIsPainted)
{
    PaintedRadar fresh;
    fresh.resize(100, 100);
    fresh.grid = fresh.marker = fresh.extent = true;
    fresh.position = RadarPosition { 10, 45, 0, 0, 5 };
    EXPECT_FALSE(fresh.isPlottable());
    const QImage shot = fresh.grab().toImage();
    for (int y = 0; y < shot.height(); y += 7) {
        for (int x = 0; x < shot.width(); x += 7)
            ASSERT_EQ(QColor(shot.pixel(x, y)), Ground) << x << "," << y;
    }
}

TEST_F(RadarPaintingTest, ScreenshotOfTheRadar)
{
    radar.grid = radar.marker = radar.extent = true;
    radar.position = RadarPosition { 9, 40, 2, 30, 3 };
    const QString path = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/radar.png");
    EXPECT_TRUE(radar.grab().save(path));
}

} // namespace
