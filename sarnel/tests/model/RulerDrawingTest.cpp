// Rulers drawn into images and into a recording paint device: grid lines where the grid
// lists put them, musical grids that restart at each tempo marker, and the axis labels of
// game parameters and timelines in both time displays.
#include "Model/GameParameterRuler.h"
#include "Model/TimelineRuler.h"
#include "TempoPointSupport.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Records the texts drawn on it and where.
class TextRecorder : public QPaintDevice
{
public:
    struct Text
    {
        QPointF position;
        QString text;
    };

    QPaintEngine* paintEngine() const override { return &mEngine; }
    const QList<Text>& texts() const { return mEngine.texts; }
    QStringList strings() const
    {
        QStringList result;
        for (const Text& text : mEngine.texts)
            result.append(text.text);
        return result;
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 800;
        case PdmHeight:
            return 40;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return 1 * QPaintDevice::devicePixelRatioFScale();
        default:
            return 0;
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override { }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
        void drawTextItem(const QPointF& position, const QTextItem& item) override
        {
            texts.append({ position, item.text() });
        }
        Type type() const override { return User; }
        QList<Text> texts;
    };
    mutable Engine mEngine;
};

// The columns of a white image in which a black line was drawn.
QList<int> darkColumns(const QImage& image, int row)
{
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        if (qGray(image.pixel(x, row)) < 128)
            columns.append(x);
    }
    return columns;
}

QImage blank(int width)
{
    QImage image(width, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}


// Bars and beats shown for the length of a test, minutes and seconds again after it.
class MusicalDisplay : public ::testing::Test
{
protected:
    void SetUp() override { TimelineRuler::setTimeDisplayMode(1); }
    void TearDown() override { TimelineRuler::setTimeDisplayMode(0); }
};

} // namespace

TEST(RulerDrawingTest, GridLinesLieOnTheTicks)
{
    Ruler ruler(0.0, 10.0);
    ruler.setScaleRatio(0.01); // 100 pixels per unit: ticks every 0.5
    QImage image = blank(401);
    {
        QPainter painter(&image);
        painter.setPen(Qt::black);
        ruler.drawGrid(&painter, QRectF(0, 0, 400, 19), 50);
        // A plain axis has no labels and no musical grid.
        ruler.drawLabels(&painter, QRectF(0, 0, 400, 19));
        ruler.drawQuantizationGrid(&painter, QRectF(0, 0, 400, 19), 2);
    }
    EXPECT_EQ(darkColumns(image, 10), QList<int>({ 0, 50, 100, 150, 200, 250, 300, 350, 400 }));
}

TEST_F(MusicalDisplay, MusicalGridRestartsAtEachTempoMarker)
{
    TimelineRuler ruler;
    ruler.setRange(0.0, 30.0);
    ruler.setScaleRatio(0.01);
    // 120 in 4/4 up to 3 s, then 60 in 3/4: beats of 0.5 s, then of 1 s.
    ruler.setTempoPoints({ point(0.0, 120.0, 4, 4), point(3.0, 60.0, 3, 4) });
    EXPECT_DOUBLE_EQ(ruler.step(1.0), 0.5);
    EXPECT_DOUBLE_EQ(ruler.minorStep(1.0), 0.125);
    EXPECT_DOUBLE_EQ(ruler.step(4.0), 1.0);

    const QList<double> positions = ruler.gridPositions(QRectF(0, 0, 500, 20), GridSpacing { 0, 0.5, 0 });
    EXPECT_EQ(positions,
        QList<double>({ 0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.0, 4.0, 5.0 }));

    // A rectangle that starts between grid points begins at the next one of its segment.
    EXPECT_EQ(ruler.gridPositions(QRectF(120, 0, 80, 20), GridSpacing { 0, 0.5, 0 }),
        QList<double>({ 1.5, 2.0 }));

    // Quantisation grids: one bar of each segment; a step of 5 pixels or less is not drawn.
    EXPECT_EQ(ruler.gridPositions(QRectF(0, 0, 900, 20), GridSpacing { 1, 0.0, 2 }),
        QList<double>({ 0.0, 2.0, 3.0, 6.0, 9.0 }));
    ruler.setScaleRatio(0.1);
    EXPECT_TRUE(ruler.gridPositions(QRectF(0, 0, 30, 20), GridSpacing { 1, 0.0, 6 }).isEmpty());
}

TEST_F(MusicalDisplay, MusicalSnapAndStepsFollowTheSegment)
{
    TimelineRuler ruler;
    ruler.setRange(0.0, 30.0);
    ruler.setScaleRatio(0.01); // minor steps of a quarter beat
    ruler.setTempoPoints({ point(0.0, 120.0, 4, 4), point(3.1, 60.0, 3, 4) });
    EXPECT_DOUBLE_EQ(ruler.snap(1.06, false), 1.0);
    EXPECT_DOUBLE_EQ(ruler.snap(1.07, false), 1.125);
    // In the second segment the grid counts from its marker, not from 0.
    EXPECT_DOUBLE_EQ(ruler.snap(3.4, false), 3.35);
    EXPECT_DOUBLE_EQ(ruler.stepFrom(3.35, 1, true), 3.6);
    // Back from the marker: onto the first segment's grid, not the second's.
    EXPECT_DOUBLE_EQ(ruler.stepFrom(3.1, -1, false), 3.0);
    // Forward from the end of the first segment stops at its end.
    EXPECT_DOUBLE_EQ(ruler.stepFrom(3.0, 1, false), 3.1);

    // Minutes and seconds: the plain decimal grid.
    TimelineRuler::setTimeDisplayMode(0);
    EXPECT_DOUBLE_EQ(ruler.snap(3.4, false), 3.4);
    EXPECT_DOUBLE_EQ(ruler.step(3.4), 0.5);
}

// The rows of the image that hold a dark pixel.
int inkedRows(const QImage& image)
{
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        bool inked = false;
        for (int x = 0; x < image.width() && !inked; ++x)
            inked = qGray(image.pixel(x, y)) < 128;
        rows += inked ? 1 : 0;
    }
    return rows;
}

TEST_F(MusicalDisplay, BarAndBeatLabelsReadWholeAsTheTimeLabelsDo)
{
    // As the parameter ruler draws them: a band a little taller than a line of its 10-pixel font, the labels given
    // the rectangle below the top row of ticks, everything clipped to the band.
    const auto draw = [](int displayMode) {
        TimelineRuler::setTimeDisplayMode(displayMode);
        TimelineRuler ruler;
        ruler.setRange(0.0, 30.0);
        ruler.setScaleRatio(0.01);
        ruler.setTempoPoints({ point(0.0, 120.0, 4, 4) });
        QImage image(500, 18, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont font = painter.font();
        font.setPixelSize(10);
        painter.setFont(font);
        painter.setClipRect(image.rect());
        painter.setPen(Qt::black);
        const int h = painter.fontMetrics().height() + 2;
        ruler.drawLabels(&painter, QRectF(0, h, 500, image.height() - h));
        painter.end();
        return image;
    };
    const int time = inkedRows(draw(0));
    const int bars = inkedRows(draw(1));
    EXPECT_GE(time, 6);
    EXPECT_GE(bars, time - 1) << "the bar labels show " << bars << " rows, the time labels " << time;
}

TEST(RulerDrawingTest, TimeLabelsAreAsWideAsTheLargestValueNeeds)
{
    const struct
    {
        double seconds;
        int decimals;
        double largest;
        const char* text;
    } cases[] = {
        { 65.25, 3, 90.0, "1:05:250" },
        { 5.5, 1, 30.0, "5:500" },
        { 5.0, 0, 30.0, "5" },
        { 3725.0, 0, 3725.0, "1:02:05" },
        { 3725.0, 0, 40000.0, "01:02:05" },
        { 725.0, 0, 900.0, "12:05" },
        { 59.9996, 3, 60.0, "1:00:000" },
        { -0.5, 1, 60.0, "-0:00:500" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimelineRuler::formatTime(c.seconds, c.decimals, c.largest).toStdString(), c.text) << c.seconds;
}

TEST(RulerDrawingTest, LabelsOfGameParametersAndTimelines)
{
    GameParameterRuler parameterRuler;
    parameterRuler.setScaleRatio(0.01);
    TextRecorder parameterDevice;
    {
        QPainter painter(&parameterDevice);
        parameterRuler.drawLabels(&painter, QRectF(0, 10, 200, 20));
    }
    // One spacing before the left edge, then every 0.5 with one decimal.
    EXPECT_EQ(parameterDevice.strings(), QStringList({ "-0.5", "0.0", "0.5", "1.0", "1.5", "2.0" }));
    ASSERT_GE(parameterDevice.texts().size(), 2);
    EXPECT_DOUBLE_EQ(parameterDevice.texts().at(1).position.x(), 3.0);

    TimelineRuler timelineRuler;
    timelineRuler.setScaleRatio(0.02); // ticks every second
    TextRecorder timeDevice;
    {
        QPainter painter(&timeDevice);
        timelineRuler.drawLabels(&painter, QRectF(0, 0, 100, 20));
    }
    EXPECT_EQ(timeDevice.strings(), QStringList({ "-0:01", "0:00", "0:01", "0:02" }));
}

TEST(RulerDrawingTest, TimeLabelsWiderThanTheirTicksLeaveOutThoseThatWouldOverlap)
{
    // Ticks every 0.2 s at 50 px: "0:00:200" is wider than 50 px in the default font.
    TimelineRuler ruler;
    ruler.setScaleRatio(0.004);
    TextRecorder device;
    QFontMetricsF metrics(QFont(), &device);
    {
        QPainter painter(&device);
        ruler.drawLabels(&painter, QRectF(0, 0, 800, 20));
        metrics = QFontMetricsF(painter.font(), &device);
    }
    ASSERT_GT(metrics.horizontalAdvance(QStringLiteral("0:00:200")), 50.0) << "the case needs labels wider than a tick";
    const QList<TextRecorder::Text>& texts = device.texts();
    ASSERT_GE(texts.size(), 4) << "labels are still drawn";
    for (int i = 1; i < texts.size(); ++i) {
        const double previousRight = texts.at(i - 1).position.x() + metrics.horizontalAdvance(texts.at(i - 1).text);
        EXPECT_GE(texts.at(i).position.x(), previousRight) << texts.at(i - 1).text.toStdString() << " runs into "
                                                           << texts.at(i).text.toStdString();
    }
    // Every other tick keeps its label, counted from zero, whatever lies left of the edge.
    EXPECT_EQ(texts.at(0).text, QStringLiteral("0:00:000"));
    EXPECT_EQ(texts.at(1).text, QStringLiteral("0:00:400"));
    EXPECT_EQ(texts.at(2).text, QStringLiteral("0:00:800"));
    EXPECT_DOUBLE_EQ(texts.at(1).position.x() - texts.at(0).position.x(), 100.0);
}

TEST_F(MusicalDisplay, BarsAndBeatsLabelsNameEachGridPoint)
{
    TimelineRuler ruler;
    ruler.setScaleRatio(0.005); // 200 pixels per second: a label every beat
    TextRecorder device;
    {
        QPainter painter(&device);
        ruler.drawLabels(&painter, QRectF(0, 0, 600, 20));
    }
    EXPECT_EQ(device.strings(), QStringList({ "1", "1.2", "1.3", "1.4", "2", "2.2", "2.3" }));

    QImage image = blank(401);
    {
        QPainter painter(&image);
        painter.setPen(Qt::black);
        ruler.drawGrid(&painter, QRectF(0, 0, 400, 19), 50);
    }
    // At least 50 pixels (0.25 s) apart: a quarter beat is too fine, so every beat.
    EXPECT_EQ(darkColumns(image, 10), QList<int>({ 0, 100, 200, 300, 400 }));
}
