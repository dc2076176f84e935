/*
 * Checks level and gain reduction meters both as numbers and as pixels. The numeric tests bind a
 * meter to a bus or an effect, store metering records in the bus's meter data and call
 * markUpdated, which advances the smoothing by the given time, so records must be set before the
 * pass that should see them. The painting tests skip the bus: they write levels straight into a
 * meter's channel, paint it into an image and classify the pixels by zone colour or brightness.
 * The meter background cache is shared between meters, so its test depends on the order of its
 * paints.
 */
#include "ControlsTestSupport.h"

#include "Controls/BusMeters.h"
#include "Controls/EffectMeters.h"
#include "Framework/SelectionTint.h"
#include "LinearCurveStrategy.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/MixerBusMeterData.h"
#include "Model/MixerStrip.h"

#include <QSignalSpy>

#include <cmath>

namespace {

// Builds on the zero record, so channels from `channels` upward keep its values. The bound of 32
// stops the loop from writing a 33rd channel, whatever count is asked for.
Zevo::DspMeteringInfo record(int channels, float rms, float peak)
{
    Zevo::DspMeteringInfo info = MixerBusMeterData::zeroRecord();
    info.numchannels = static_cast<short>(channels);
    for (int i = 0; i < channels && i < 32; ++i) {
        info.rmslevel[i] = rms;
        info.peaklevel[i] = peak;
    }
    return info;
}

// The curve comes from the strip's own volume descriptor, so the zone rows expected further down
// hold for that curve and must be worked out again if it changes.
CurveStrategyPointer volumeScale()
{
    return MixerStrip::volumeDescriptor()->valueCurve();
}

// Which of the zone colours a lit pixel shows (the shade darkens it toward the bottom).
QString zoneOf(const QColor& pixel)
{
    const struct
    {
        const char* name;
        const char* key;
    } zones[] = { { "low", "Mixer.Meter.LowColor" }, { "medium", "Mixer.Meter.MediumColor" },
        { "high", "Mixer.Meter.HighColor" }, { "clip", "Mixer.Meter.ClipColor" } };
    QString best;
    // Larger than any distance the loop can produce, so the first zone always replaces it and the
    // result is never empty.
    double bestDistance = 1e9;
    for (const auto& zone : zones) {
        const QColor c = styleColor(QString::fromLatin1(zone.key));
        // Compare chromaticity, so that the shade's darkening does not matter.
        const double sum = pixel.red() + pixel.green() + pixel.blue() + 1.0;
        // The added 1.0 keeps a black colour from dividing by zero and barely shifts the shares:
        // (100, 50, 0) gives a red share of 0.662, and the half as bright (50, 25, 0) gives 0.658.
        const double zoneSum = c.red() + c.green() + c.blue() + 1.0;
        const double d = std::abs(pixel.red() / sum - c.red() / zoneSum) + std::abs(pixel.green() / sum - c.green() / zoneSum)
            + std::abs(pixel.blue() / sum - c.blue() / zoneSum);
        if (d < bestDistance) {
            bestDistance = d;
            best = QString::fromLatin1(zone.name);
        }
    }
    return best;
}

// Runs from 0 to 765. The tests compare it by a factor of two to tell a lit pixel from an unlit
// one at the same or a nearby row.
int brightness(const QColor& c)
{
    return c.red() + c.green() + c.blue();
}

// A dark page on which a meter paints itself into (10, 10, width, height).
QImage paintMeter(MeterDelegate& meter, int width, int height, int pageWidth = 0)
{
    // Without a page width the meter gets a margin of 10 pixels on each side. Pixel coordinates in
    // the tests are those of the page, so the meter's first row and column are both 10.
    QImage image(pageWidth > 0 ? pageWidth : width + 20, height + 20, QImage::Format_ARGB32);
    // Starting transparent lets a test recognise an untouched pixel by its alpha of 0.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    meter.paint(painter, QRectF(10, 10, width, height));
    return image;
}

} // namespace

// Adds metering helpers to the shared controls fixture, whose bus and project they use.
class MeterTest : public ControlsTest
{
protected:
    // Feeds the bus one metering pass of `milliseconds` with both sides `info`.
    void feed(const Zevo::DspMeteringInfo& info, int milliseconds, int passes = 1)
    {
        // The record is stored anew before each update, and the elapsed time is handed over in
        // seconds. A time of 0 is allowed and still runs a pass.
        for (int i = 0; i < passes; ++i) {
            bus->meterData()->setMeteringInfo(info, info);
            bus->meterData()->markUpdated(static_cast<float>(milliseconds) / 1000.0f);
        }
    }

    // Puts the new effect at the front of the bus's chain. If it can't be made, the failure is
    // recorded and null returned, so callers assert on the result before using it.
    MixerEffect* addEffect()
    {
        auto* effect = project->make<MixerEffect>("SpatialiserEffect");
        EXPECT_NE(effect, nullptr);
        if (effect)
            bus->effectChain()->insertEffect(0, effect);
        return effect;
    }
};

TEST_F(MeterTest, FullScaleSineSettlesAtZeroAndSilenceFallsToTheFloor)
{
    CompactMeter meter(1, 8.0);
    meter.setScale(volumeScale());
    meter.setMixerBus(bus);
    // 0.7071 is the RMS of a sine with peak 1. Taken plainly it is 20 * log10(0.7071) = -3.01 dB,
    // so reading 0 means the meter's scale counts a full-scale sine as zero. 200 passes of 20 ms
    // give the smoothing 4 seconds to settle.
    feed(record(1, 0.70710678f, 1.0f), 20, 200);
    EXPECT_NEAR(meter.channel().rmsDb, 0.0f, 0.01f);
    // Eight seconds of silence are enough to reach the floor. The comparison is exact because the
    // value stops at -80 instead of creeping towards it.
    feed(record(1, 0.0f, 0.0f), 20, 400);
    EXPECT_EQ(meter.channel().rmsDb, -80.0f);
}

TEST(MeterChannelTest, PeakHoldsThenFallsTwelveDecibelsASecond)
{
    MeterChannel channel;
    channel.updatePeak(1.0f, 100);
    EXPECT_FLOAT_EQ(channel.heldPeakDb, 0.0f);
    for (int i = 0; i < 10; ++i)
        channel.updatePeak(0.0f, 100);
    // 1000 ms of hold are used up; from now on it falls 1.2 dB per 100 ms.
    EXPECT_FLOAT_EQ(channel.heldPeakDb, 0.0f);
    channel.updatePeak(0.0f, 100);
    EXPECT_NEAR(channel.heldPeakDb, -1.2f, 1e-4);
    // 500 ms at 12 dB a second take off another 6 dB: -1.2 - 6 = -7.2.
    channel.updatePeak(0.0f, 500);
    EXPECT_NEAR(channel.heldPeakDb, -7.2f, 1e-4);
    // A louder peak restarts the hold.
    channel.updatePeak(0.5f, 100);
    // 0.5 is -6.02 dB, above the -7.2 dB the peak had fallen to, so it takes over at once.
    EXPECT_NEAR(channel.heldPeakDb, 20.0f * std::log10(0.5f), 1e-4);
    EXPECT_EQ(channel.holdTime, 1000);
    // The held peak never exceeds +40 dB.
    channel.updatePeak(1000.0f, 100);
    // 1000 as a plain amplitude ratio would be 60 dB.
    EXPECT_FLOAT_EQ(channel.heldPeakDb, 40.0f);
}

TEST(MeterChannelTest, ZeroMillisecondsKeepTheSmoothingButRunThePeakLogic)
{
    MeterChannel channel;
    // With no time elapsed the smoothed level can't move, so it stays at its initial 0 and reads
    // as the floor.
    channel.updateRms(0.5f, 0);
    EXPECT_EQ(channel.rms, 0.0f);
    EXPECT_EQ(channel.rmsDb, -80.0f);
    // A rising peak doesn't depend on elapsed time: it is taken over immediately and gets the full
    // hold.
    channel.updatePeak(1.0f, 0);
    EXPECT_FLOAT_EQ(channel.heldPeakDb, 0.0f);
    EXPECT_EQ(channel.holdTime, 1000);
}

TEST_F(MeterTest, GainReductionRatioMakeUpGainAndTheFloor)
{
    MixerEffect* effect = addEffect();
    ASSERT_NE(effect, nullptr);
    CompactEffectGRM meter;
    meter.setScale(std::make_shared<LinearCurveStrategy>(-24.0f, 0.0f));
    meter.setEffect(effect);
    // Binding the effect must be enough to make the bus provide meter data; every pass below goes
    // through it.
    ASSERT_NE(bus->meterData(), nullptr);
    // Silent input: no reduction.
    feed(record(2, 0.0f, 0.0f), 20, 50);
    EXPECT_NEAR(meter.channel().reductionDb, 0.0f, 1e-4);
    // Output at half the input: -6 dB.
    for (int i = 0; i < 200; ++i) {
        // The bus records stand for the input and the effect's own record for its output, so the
        // ratio is 0.25 / 0.5, or 20 * log10(0.5) = -6.02 dB.
        bus->meterData()->setMeteringInfo(record(2, 0.5f, 0.5f), record(2, 0.5f, 0.5f));
        bus->meterData()->setEffectMeteringInfo(effect->id(), record(2, 0.25f, 0.25f));
        bus->meterData()->markUpdated(0.02f);
    }
    EXPECT_NEAR(meter.channel().reductionDb, -6.0206f, 0.01f);
    // A make-up gain of 6 dB is taken out of what the meter shows.
    meter.setCompensationGain(6.0f);
    // No new records are set here. The passes work on the ones already stored, so the change in
    // the reading comes from the gain alone: -6.02 - 6 = -12.02.
    for (int i = 0; i < 200; ++i)
        bus->meterData()->markUpdated(0.02f);
    EXPECT_NEAR(meter.channel().reductionDb, -12.0206f, 0.01f);
    meter.setCompensationGain(80.0f);
    for (int i = 0; i < 200; ++i)
        bus->meterData()->markUpdated(0.02f);
    // -6.02 - 80 would be -86.02, which is held at the floor of -80.
    EXPECT_EQ(meter.channel().reductionDb, -80.0f);
}

TEST_F(MeterTest, BypassDropsTheEffectMeterToRest)
{
    MixerEffect* effect = addEffect();
    ASSERT_NE(effect, nullptr);
    MultichannelEffectMeter meter(3, 1);
    meter.setScale(volumeScale());
    meter.setEffect(effect);
    // Only the effect's record is set, not the bus levels, so whatever the meter shows must come
    // from the effect.
    bus->meterData()->setEffectMeteringInfo(effect->id(), record(2, 0.5f, 0.9f));
    for (int i = 0; i < 20; ++i)
        bus->meterData()->markUpdated(0.02f);
    // Makes sure the meter has really risen first; otherwise the values at rest below would prove
    // nothing.
    ASSERT_GT(meter.channels().at(0).rmsDb, -20.0f);
    effect->setBypass(true);
    // No metering pass runs after the bypass, so the reset has to happen in response to the bypass
    // change itself.
    EXPECT_EQ(meter.channels().at(0).rms, 0.0f);
    EXPECT_EQ(meter.channels().at(0).rmsDb, -80.0f);
}

TEST_F(MeterTest, BindingCountsTheBusMeteringClients)
{
    auto first = std::make_unique<CompactMeter>(1, 8.0);
    auto second = std::make_unique<CompactMeter>(0, 8.0);
    first->setMixerBus(bus);
    MixerBusMeterData* data = bus->meterData();
    ASSERT_NE(data, nullptr);
    // Binding to the same bus again must not count a second client. The count goes 1, 1, 2, 1, 0;
    // an extra one here would keep the meter data alive after both meters have let go.
    first->setMixerBus(bus);
    second->setMixerBus(bus);
    EXPECT_EQ(bus->meterData(), data);
    first->setMixerBus(nullptr);
    EXPECT_EQ(bus->meterData(), data);
    // Destroying a bound meter has to release its claim just as unbinding does. As the last client
    // it takes the meter data with it.
    second.reset();
    EXPECT_EQ(bus->meterData(), nullptr);
}

TEST_F(MeterTest, RepaintsAreAskedForOnlyForVisibleMovement)
{
    CompactMeter meter(1, 8.0);
    meter.setScale(volumeScale());
    meter.setMixerBus(bus);
    // Paints once before the spy is attached, so the meter has a drawn state and only later
    // signals are counted.
    paintMeter(meter, 8, 52);
    QSignalSpy changes(&meter, &MeterDelegate::levelsChanged);
    feed(record(1, 0.5f, 0.5f), 50);
    EXPECT_EQ(changes.count(), 1);
    paintMeter(meter, 8, 52);
    // With 0 ms the smoothed level stays put, and the same peak leaves the held peak where it was,
    // so nothing visible has changed.
    feed(record(1, 0.5f, 0.5f), 0);
    EXPECT_EQ(changes.count(), 1);
}

TEST(MeterPaintingTest, ZonesOfTheVolumeScale)
{
    CompactMeter meter(1, 10.0);
    meter.setScale(volumeScale());
    // channel() gives read-only access. Casting that away sets exact levels without a bus, and
    // with no metering pass running nothing overwrites them before the paint.
    MeterChannel& channel = const_cast<MeterChannel&>(meter.channel());
    // Above the scale: the whole bar is lit, the clip zone included.
    channel.rmsDb = 20.0f;
    channel.heldPeakDb = 20.0f;
    const QImage lit = paintMeter(meter, 10, 52);
    // One past the bar's last row. rowAbove(0) is therefore row 61, the lowest of the bar, and
    // rowAbove(51) is row 10, its top.
    const int bottom = 10 + 52;
    const auto rowAbove = [bottom](int fromBottom) { return bottom - fromBottom - 1; };
    // The rows come in pairs on either side of each border: 29 and 30, 37 and 38, 41 and 42.
    // Counted from the bottom the zones are 30, 8, 4 and 10 rows tall, together the bar's 52.
    EXPECT_EQ(zoneOf(lit.pixelColor(15, rowAbove(29))), QStringLiteral("low"));
    EXPECT_EQ(zoneOf(lit.pixelColor(15, rowAbove(30))), QStringLiteral("medium"));
    EXPECT_EQ(zoneOf(lit.pixelColor(15, rowAbove(37))), QStringLiteral("medium"));
    EXPECT_EQ(zoneOf(lit.pixelColor(15, rowAbove(38))), QStringLiteral("high"));
    EXPECT_EQ(zoneOf(lit.pixelColor(15, rowAbove(41))), QStringLiteral("high"));
    EXPECT_EQ(zoneOf(lit.pixelColor(15, rowAbove(42))), QStringLiteral("clip"));
    EXPECT_EQ(zoneOf(lit.pixelColor(15, rowAbove(51))), QStringLiteral("clip"));
    // At the floor only the mask shows.
    channel.rmsDb = -80.0f;
    channel.heldPeakDb = -80.0f;
    const QImage dark = paintMeter(meter, 10, 52);
    for (const int row : { 5, 29, 35, 45 })
        EXPECT_LT(brightness(dark.pixelColor(15, rowAbove(row))), brightness(lit.pixelColor(15, rowAbove(row))) / 2);
}

TEST(MeterPaintingTest, LevelWithAHeldPeakLine)
{
    CompactMeter meter(1, 10.0);
    const CurveStrategyPointer scale = volumeScale();
    meter.setScale(scale);
    MeterChannel& channel = const_cast<MeterChannel&>(meter.channel());
    channel.rmsDb = -6.0f;
    channel.heldPeakDb = -2.0f;
    const QImage image = paintMeter(meter, 10, 52);
    const int top = 10;
    // positionOf measures up from the bottom while image rows count down from the top, hence the
    // subtraction from the bar's lower edge.
    const int levelRow = top + 52 - static_cast<int>(std::round(scale->positionOf(-6.0f, 52, 0)));
    const int peakRow = top + 52 - static_cast<int>(std::round(scale->positionOf(-2.0f, 52, 0)));
    // Samples one row to each side of the border, so that rounding at the border row itself
    // doesn't decide the result.
    const QColor belowLevel = image.pixelColor(15, levelRow + 1);
    const QColor aboveLevel = image.pixelColor(15, levelRow - 1);
    EXPECT_EQ(zoneOf(belowLevel), QStringLiteral("medium"));
    EXPECT_GT(brightness(belowLevel), 2 * brightness(aboveLevel));
    // The two pixels under the held peak are lit in the high zone, the ones under them not.
    EXPECT_EQ(zoneOf(image.pixelColor(15, peakRow)), QStringLiteral("high"));
    // Rows peakRow and peakRow + 1 are lit; their neighbours peakRow + 2 and peakRow - 1 must be
    // dark, which fixes the line at exactly two pixels.
    EXPECT_GT(brightness(image.pixelColor(15, peakRow + 1)), 2 * brightness(image.pixelColor(15, peakRow + 2)));
    EXPECT_GT(brightness(image.pixelColor(15, peakRow)), 2 * brightness(image.pixelColor(15, peakRow - 1)));
}

TEST(MeterPaintingTest, GainReductionLightsFromZeroDownToTheReduction)
{
    CompactEffectGRM meter;
    const auto scale = std::make_shared<LinearCurveStrategy>(-24.0f, 0.0f);
    meter.setScale(scale);
    auto& channel = const_cast<GainReductionChannel&>(meter.channel());
    channel.reductionDb = -6.0f;
    const QImage image = paintMeter(meter, 8, 48);
    // -6 dB of a 24 dB scale 48 pixels tall is 12 pixels below the top.
    const QColor start = styleColor(QStringLiteral("Mixer.EffectsDeck.GainReductionMeter.StartColor"));
    const QColor lit = image.pixelColor(14, 10 + 2);
    // The wide tolerance is needed because this pixel lies two rows into the bar and need not show
    // the exact start colour.
    EXPECT_NEAR(lit.red(), start.red(), 40);
    // Rows 10 and 14 lie on either side of the border at 12, so the first is lit and the second
    // isn't.
    EXPECT_GT(brightness(image.pixelColor(14, 10 + 10)), 2 * brightness(image.pixelColor(14, 10 + 14)));
    channel.reductionDb = 0.0f;
    const QImage none = paintMeter(meter, 8, 48);
    EXPECT_LT(brightness(none.pixelColor(14, 10 + 2)), brightness(lit) / 2);
}

TEST(MeterPaintingTest, BackgroundsAreSharedBySizeAndTheOldestIsEvicted)
{
    // No other test in this file paints a meter 7 pixels wide, so backgrounds of that width come
    // from the paints below.
    CompactMeter a(1, 7.0);
    CompactMeter b(1, 7.0);
    a.setScale(volumeScale());
    b.setScale(volumeScale());
    paintMeter(a, 7, 61);
    paintMeter(b, 7, 61);
    EXPECT_TRUE(hasStandardMeterBackground(7, 61));
    paintMeter(a, 7, 63);
    // The cache holds two sizes, and 61 and 63 now fill it, whatever earlier tests left there.
    EXPECT_EQ(standardMeterBackgroundCount(), 2);
    EXPECT_TRUE(hasStandardMeterBackground(7, 61));
    EXPECT_TRUE(hasStandardMeterBackground(7, 63));
    // A third size pushes out 61, the oldest, while the count stays at two.
    paintMeter(a, 7, 65);
    EXPECT_EQ(standardMeterBackgroundCount(), 2);
    EXPECT_FALSE(hasStandardMeterBackground(7, 61));
}

TEST_F(MeterTest, MultichannelMeterIsCentredAndFramed)
{
    MultichannelMeter meter(3, 1, false);
    meter.setScale(volumeScale());
    ASSERT_EQ(meter.layout().channelCount, 2);
    EXPECT_EQ(meter.layout().barWidth, 15.0);
    // Two bars of 15 with no gap between them.
    EXPECT_EQ(meter.meterWidth(), 30.0);
    // 50 pixels for 30: the frame starts 10 pixels in.
    const QImage image = paintMeter(meter, 50, 40, 70);
    // The rect spans columns 10 to 59 and the frame 20 to 49, so columns 15 and 55 are in the
    // untouched margins.
    EXPECT_EQ(image.pixelColor(15, 30).alpha(), 0);
    EXPECT_GT(image.pixelColor(20, 30).alpha(), 200);
    EXPECT_EQ(image.pixelColor(55, 30).alpha(), 0);
    // The corners are rounded off.
    EXPECT_LT(image.pixelColor(20, 10).alpha(), 128);
    // The middle of the top edge is covered, so the low alpha at the corner comes from the
    // rounding and not from a frame that starts lower.
    EXPECT_GT(image.pixelColor(35, 10).alpha(), 200);
}

// The outline a meter draws from its picture is the one a stroke of its frame gives, wherever
// the frame lies within a pixel, and it follows the frame from one place to the next: a stroke
// over the painted meter adds nothing.
TEST_F(MeterTest, TheOutlineIsTheFramesStrokeAtEveryPlaceWithinAPixel)
{
    CompactMeter compact(1, 10.0);
    MultichannelMeter multichannel(3, 1, false);
    compact.setScale(volumeScale());
    multichannel.setScale(volumeScale());
    const struct
    {
        MeterDelegate* meter;
        double radius;
        // Radius and width must match what each meter draws, since the comparison stroke is built
        // from them.
        double frameWidth;
    } meters[] = { { &compact, 1.5, 10.0 }, { &multichannel, 4.0, 30.0 } };
    // The first place comes back as the fourth, so an outline kept from another offset would show
    // up. The last one is a move by whole pixels.
    const QPointF places[] = { { 10.0, 10.0 }, { 10.5, 10.25 }, { 11.75, 9.5 }, { 10.0, 10.0 }, { 13.0, 12.0 } };
    for (const auto& entry : meters) {
        for (const QPointF& place : places) {
            // Six pixels wider than the listed frame width: the multichannel meter leaves floor(6
            // / 2) = 3 pixels on its left, while the compact one stretches to 16.
            const QRectF rect(place, QSizeF(entry.frameWidth + 6.0, 52.0));
            QImage painted(80, 80, QImage::Format_ARGB32_Premultiplied);
            painted.fill(Qt::white);
            {
                QPainter painter(&painted);
                entry.meter->paint(painter, rect);
            }
            // A multichannel meter centres its frame in the rect; a compact one fills it.
            const QRectF frame = entry.meter == &compact
                ? rect
                : QRectF(rect.left() + std::floor((rect.width() - entry.frameWidth) / 2), rect.top(),
                    entry.frameWidth, rect.height());
            // Copied only after the first painter has gone out of scope, so the copy holds the
            // finished meter.
            QImage stroked = painted;
            {
                QPainter painter(&stroked);
                // The pen is opaque black, so stroking over an outline that is already black
                // changes no pixel; any row or column where the meter's outline is missing turns
                // black and counts as a difference.
                painter.setPen(QPen(Qt::black, 1));
                painter.setBrush(Qt::NoBrush);
                painter.drawRoundedRect(frame, entry.radius, entry.radius);
            }
            int differing = 0;
            for (int y = 0; y < painted.height(); ++y) {
                for (int x = 0; x < painted.width(); ++x)
                    differing += painted.pixel(x, y) != stroked.pixel(x, y) ? 1 : 0;
            }
            EXPECT_EQ(differing, 0) << "radius " << entry.radius << " at " << place.x() << ", " << place.y();
            // The outline is there at all: half way down, a pixel at the frame's left edge is black.
            const int row = int(frame.center().y());
            // With a fractional left edge the line can land in a neighbouring column, so three
            // columns are searched.
            const int edge = int(std::floor(frame.left()));
            bool black = false;
            for (int x = edge - 1; x <= edge + 1; ++x)
                black = black || painted.pixelColor(x, row) == QColor(Qt::black);
            EXPECT_TRUE(black) << "radius " << entry.radius << " at " << place.x() << ", " << place.y();
        }
    }
}

TEST_F(MeterTest, ModesWithoutALayoutPutSixteenBarsSideBySide)
{
    MultichannelMeter meter(0, 1, true);
    ASSERT_EQ(meter.layout().channelCount, 16);
    // Bars are 6 wide with 2 between them, which puts the fourth at 24.
    EXPECT_EQ(meter.layout().offsets.at(3), 3 * (6.0 + 2.0));
}

TEST(MeterPaintingTest, BirdsEyeColoursFollowTheLevel)
{
    const QColor low = styleColor(QStringLiteral("Mixer.Meter.LowColor"));
    const QColor clip = styleColor(QStringLiteral("Mixer.Meter.ClipColor"));
    EXPECT_EQ(meterLevelColor(-40.0f).rgb(), low.rgb());
    EXPECT_EQ(meterLevelColor(10.0f).rgb(), clip.rgb());
    // -8 dB is blended from the low and medium colours, so its components must lie between theirs,
    // with 1 to spare for rounding.
    const QColor between = meterLevelColor(-8.0f);
    const QColor medium = styleColor(QStringLiteral("Mixer.Meter.MediumColor"));
    EXPECT_GE(between.green(), std::min(low.green(), medium.green()) - 1);
    EXPECT_LE(between.red(), std::max(low.red(), medium.red()) + 1);
    EXPECT_GE(between.red(), std::min(low.red(), medium.red()) - 1);

    BirdsEyeMeterDelegate meter;
    meter.setScale(volumeScale());
    auto& channel = const_cast<CompactLevelChannel&>(meter.channel());
    channel.levelDb = 8.0f;
    const QImage loud = paintMeter(meter, 12, 52);
    // This row is 11 above the bottom, where a standard meter of this height shows the low zone.
    // Finding the clip colour there means the whole bar takes the colour of its level.
    EXPECT_EQ(zoneOf(loud.pixelColor(16, 10 + 40)), QStringLiteral("clip"));
    channel.levelDb = -40.0f;
    const QImage quiet = paintMeter(meter, 12, 52);
    // Sampled close to the bottom, because a quiet level lights only the lower part of the bar.
    EXPECT_EQ(zoneOf(quiet.pixelColor(16, 10 + 50)), QStringLiteral("low"));
}
