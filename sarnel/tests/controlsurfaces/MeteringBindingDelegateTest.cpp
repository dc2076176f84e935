// Strip meters: enabled for buses, levels smoothed on the fader's scale, meter data shared.
#include "LayoutTestSupport.h"

#include "ControlSurfaces/MeteringBindingDelegate.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/MixerBusMeterData.h"
#include "Model/MixerStrip.h"
#include "Model/MixerVCA.h"

#include <cmath>

namespace {

class MeteringBindingDelegateTest : public LayoutTest
{
protected:
    // Turns decibels into a fader position with the volume descriptor's own curve, so the expected
    // values follow that curve and no positions are written into the tests.
    static float positionOf(float decibels)
    {
        return MixerStrip::volumeDescriptor()->valueCurve()->positionOf(decibels, 1.0f, 0.0f);
    }

    // Feeds one meter update: the first channels get the same RMS level, the others stay at zero,
    // and one record serves for both arguments. markUpdated comes last, once the new levels are in
    // place.
    static void report(MixerBusMeterData* data, float rms, int channels, float elapsedSeconds)
    {
        MixerBusMeterData::Record record = MixerBusMeterData::zeroRecord();
        record.numchannels = short(channels);
        for (int channel = 0; channel < channels; ++channel)
            record.rmslevel[channel] = rms;
        data->setMeteringInfo(record, record);
        data->markUpdated(elapsedSeconds);
    }

    // Gives an invalid variant if nothing was sent, which reads as 0.0 through toFloat.
    static QVariant lastSent(const QSignalSpy& spy)
    {
        return spy.isEmpty() ? QVariant() : spy.last().first();
    }
};

} // namespace

TEST_F(MeteringBindingDelegateTest, ASilentBusMetersMinusEightyAndALevelIsSmoothedOnTheFaderScale)
{
    MixerGroup* bus = group(QStringLiteral("Music"));
    ObjectLink link;
    link.setObject(bus);
    MeteringLevelBindingDelegate meter(&link);
    QSignalSpy sent(&meter, &ControlSurfaceBindingDelegate::controlValueChanged);
    meter.bind();
    MixerBusMeterData* data = bus->meterData();
    ASSERT_NE(data, nullptr);
    // Binding alone sends the floor of -80 dB, before any meter data is reported.
    EXPECT_FLOAT_EQ(lastSent(sent).toFloat(), positionOf(-80.0f));
    report(data, 0.0f, 2, 0.03f);
    EXPECT_FLOAT_EQ(lastSent(sent).toFloat(), positionOf(-80.0f));
    // Two channels at an RMS level of 0.5: sqrt(0.5) in all, smoothed once from silence.
    report(data, 0.5f, 2, 0.09f);
    const float elapsed = float(data->elapsedMilliseconds());
    // One smoothing step from zero with a constant of 90 ms. If 90 ms had elapsed, 0.7071 would be
    // halved to 0.3536; times sqrt(2) that is 0.5, or about -6 dB.
    const float smoothed = std::sqrt(0.5f) * elapsed / (elapsed + 90.0f);
    EXPECT_NEAR(lastSent(sent).toFloat(), positionOf(20.0f * std::log10(std::sqrt(2.0f) * smoothed)), 1e-5);
    meter.unbind();
    EXPECT_FLOAT_EQ(lastSent(sent).toFloat(), 0.0f);
}

TEST_F(MeteringBindingDelegateTest, NonBusesHaveNoMeterAndTwoMetersShareOneMeterData)
{
    MixerGroup* bus = group(QStringLiteral("Music"));
    // The local variable hides the fixture's method of the same name, so the call needs this->.
    MixerVCA* vca = this->vca(QStringLiteral("Drums"));
    ObjectLink link;
    MeteringEnabledBindingDelegate enabled(&link);
    QSignalSpy enabledSent(&enabled, &ControlSurfaceBindingDelegate::controlValueChanged);
    link.setObject(vca);
    EXPECT_EQ(lastSent(enabledSent), QVariant(false));
    link.setObject(bus);
    EXPECT_EQ(lastSent(enabledSent), QVariant(true));
    enabled.unbind();
    EXPECT_EQ(lastSent(enabledSent), QVariant(false));

    ObjectLink other;
    other.setObject(vca);
    auto first = std::make_unique<MeteringLevelBindingDelegate>(&other);
    QSignalSpy firstSent(first.get(), &ControlSurfaceBindingDelegate::controlValueChanged);
    first->bind();
    EXPECT_FLOAT_EQ(lastSent(firstSent).toFloat(), 0.0f);
    // The first meter moves from the VCA to the bus while bound, so both meters now use the bus's
    // data.
    other.setObject(bus);
    MeteringLevelBindingDelegate second(&link);
    second.bind();
    MixerBusMeterData* data = bus->meterData();
    ASSERT_NE(data, nullptr);
    first->unbind();
    first.reset();
    // The second meter still needs the data, so it must survive the first one's end. It goes when
    // the last meter leaves the bus, as the final check shows.
    EXPECT_EQ(bus->meterData(), data);
    QSignalSpy secondSent(&second, &ControlSurfaceBindingDelegate::controlValueChanged);
    report(data, 0.0f, 1, 0.02f);
    EXPECT_EQ(secondSent.count(), 1);
    link.setObject(vca);
    EXPECT_EQ(bus->meterData(), nullptr);
}
