// The meter bar layout of every speaker mode and channel ordering, and the ordering's signal.
#include "ToolSettingsTestSupport.h"

#include <QSignalSpy>

namespace {

using MeteringSettingsTest = ToolSettingsTest;

// Bar width, group gap and the extra gap before a separate LFE bar; all different so that a
// swapped term shows.
constexpr int w = 15;
constexpr int g = 2;
constexpr int l = 6;

} // namespace

// The offsets are indexed by channel, not by place on the screen: an ordering that moves a bar
// changes its number in the list and leaves its index alone. In mode 6 with the separate LFE the
// list is 0, 15, 32, 85, 49, 64, so the fourth channel, the LFE, stands at the far right.
TEST_F(MeteringSettingsTest, OffsetsFollowTheChannelOrdering)
{
    using M = MeteringSettings;
    struct Case {
        int mode;
        // A plain int, since the table also tries 7, which is none of the named orderings.
        int ordering;
        QList<int> offsets;
        int width;
    };
    // Bars of one group touch and g parts the groups. Mode 4 in standard order has two pairs and
    // one gap, 4 * 15 + 2 = 62 wide; in positional order its third channel moves out to the far
    // left, which makes three groups, two gaps and a width of 64.
    const Case cases[] = {
        { 2, M::StandardOrdering, { 0 }, w },
        { 2, M::PositionalOrdering, { 0 }, w },
        { 3, M::SeparateLFEOrdering, { 0, w }, 2 * w },
        { 3, 7, { 0, w }, 2 * w }, // mono and stereo take any ordering
        { 4, M::StandardOrdering, { 0, w, 2 * w + g, 3 * w + g }, 4 * w + g },
        { 4, M::SeparateLFEOrdering, { 0, w, 2 * w + g, 3 * w + g }, 4 * w + g },
        { 4, M::PositionalOrdering, { w + g, 2 * w + g, 0, 3 * w + 2 * g }, 4 * w + 2 * g },
        { 5, M::StandardOrdering, { 0, w, 2 * w + g, 3 * w + 2 * g, 4 * w + 2 * g }, 5 * w + 2 * g },
        { 5, M::SeparateLFEOrdering, { 0, w, 2 * w + g, 3 * w + 2 * g, 4 * w + 2 * g }, 5 * w + 2 * g },
        { 5, M::PositionalOrdering, { w + g, 3 * w + g, 2 * w + g, 0, 4 * w + 2 * g }, 5 * w + 2 * g },
        { 6, M::StandardOrdering, { 0, w, 2 * w + g, 3 * w + 2 * g, 4 * w + 3 * g, 5 * w + 3 * g }, 6 * w + 3 * g },
        { 6, M::SeparateLFEOrdering, { 0, w, 2 * w + g, 5 * w + 2 * g + l, 3 * w + 2 * g, 4 * w + 2 * g },
            6 * w + 2 * g + l },
        { 6, M::PositionalOrdering, { w + g, 3 * w + g, 2 * w + g, 5 * w + 2 * g + l, 0, 4 * w + 2 * g },
            6 * w + 2 * g + l },
        { 7, M::StandardOrdering,
            { 0, w, 2 * w + g, 3 * w + 2 * g, 4 * w + 3 * g, 5 * w + 3 * g, 6 * w + 4 * g, 7 * w + 4 * g },
            8 * w + 4 * g },
        { 7, M::SeparateLFEOrdering,
            { 0, w, 2 * w + g, 7 * w + 3 * g + l, 3 * w + 2 * g, 4 * w + 2 * g, 5 * w + 3 * g, 6 * w + 3 * g },
            8 * w + 3 * g + l },
        { 7, M::PositionalOrdering,
            { 2 * w + g, 4 * w + g, 3 * w + g, 7 * w + 2 * g + l, w, 5 * w + 2 * g, 0, 6 * w + 2 * g },
            8 * w + 2 * g + l },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", ordering " << c.ordering);
        // Set through the property, which takes the bare number, so that 7 can be tried as well.
        metering->property("meterChannelOrdering")->applyValue(c.ordering);
        // No layout is -1 wide, so a call that leaves the width unwritten shows.
        int width = -1;
        EXPECT_EQ(metering->meterChannelOffsets(c.mode, w, g, l, &width), c.offsets);
        EXPECT_EQ(width, c.width);
    }

    // The worked figures for 5.1 and 7.1.
    metering->setMeterChannelOrdering(M::SeparateLFEOrdering);
    int width = 0;
    // Literal numbers hold the table's formulas to account: the LFE starts at 5 * 15 + 2 * 2 + 6 =
    // 85, and its own bar brings the width to 100.
    EXPECT_EQ(metering->meterChannelOffsets(6, 15, 2, 6, &width), (QList<int> { 0, 15, 32, 85, 49, 64 }));
    EXPECT_EQ(width, 100);
    // 7 * 15 + 3 * 2 + 6 = 117, and one more bar gives 132.
    EXPECT_EQ(metering->meterChannelOffsets(7, 15, 2, 6, &width).value(3), 117);
    EXPECT_EQ(width, 132);
}

TEST_F(MeteringSettingsTest, UnknownModesAndOrderingsGiveNoBars)
{
    struct Case {
        int mode;
        int ordering;
    };
    // The first three pairs have an unknown mode, the last three a known mode with an unknown
    // ordering.
    for (const Case& c : { Case { 0, 0 }, Case { 1, 2 }, Case { 8, 0 }, Case { 6, 3 }, Case { 4, -1 }, Case { 7, 9 } }) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", ordering " << c.ordering);
        metering->property("meterChannelOrdering")->applyValue(c.ordering);
        int width = 1234;
        EXPECT_TRUE(metering->meterChannelOffsets(c.mode, w, g, l, &width).isEmpty());
        EXPECT_EQ(width, 1234) << "the width stays untouched";
    }
}

TEST_F(MeteringSettingsTest, TheOrderingDefaultsToPositionalAndSignalsItsChanges)
{
    EXPECT_EQ(metering->meterChannelOrdering(), int(MeteringSettings::PositionalOrdering));
    // The spy keeps a signal's arguments as QVariant, which needs the enumeration registered as a
    // meta type first.
    qRegisterMetaType<MeteringSettings::MeterChannelOrdering>();
    QSignalSpy changes(metering, &MeteringSettings::meterChannelOrderingChanged);
    // The start is positional, so both calls change the value and two signals are due.
    metering->setMeterChannelOrdering(MeteringSettings::StandardOrdering);
    metering->setMeterChannelOrdering(MeteringSettings::SeparateLFEOrdering);
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.at(0).at(0).value<MeteringSettings::MeterChannelOrdering>(), MeteringSettings::StandardOrdering);
    EXPECT_EQ(changes.at(1).at(0).value<MeteringSettings::MeterChannelOrdering>(), MeteringSettings::SeparateLFEOrdering);
    EXPECT_EQ(MeteringSettings::orderingText(MeteringSettings::SeparateLFEOrdering),
        QStringLiteral("Separate LFE (L, R, C, LS, RS, LSR, RSR, LFE)"));
    EXPECT_TRUE(MeteringSettings::orderingText(3).isEmpty());
}
