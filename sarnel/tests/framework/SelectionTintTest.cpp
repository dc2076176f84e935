/*
 * Checks how a colour is tinted for a selected item and the blend beneath it. The hue comes from
 * mixing with the selection colour of the style table, while value and alpha stay those of the
 * original.
 */
#include "WindowedStartUp.h"
#include "AppStyleProperties.h"
#include "SelectionTint.h"

#include <gtest/gtest.h>

namespace {

class SelectionTintTest : public ::testing::Test
{
protected:
    // The style table outlives a test, so TearDown loads the regular one again. The colour set
    // here is the 0xcc, 0xcc, 0x85 used in the blend comparison below.
    void SetUp() override { setAppStyleProperties({ { QStringLiteral("BrowserTree.Selection"), QStringLiteral("#cccc85") } }); }
    void TearDown() override { loadAppStyleTable(); }
};

TEST_F(SelectionTintTest, UnselectedColoursComeBackUnchanged)
{
    const QColor color(10, 200, 30, 77);
    EXPECT_EQ(selectionTint(color, false), color);
}

// Saturation rises by 75 and stops at 255: 0 gives 75, 100 gives 175, 200 gives 255. A hue of -1
// means that no fixed hue is listed and only the comparison with the blend applies.
TEST_F(SelectionTintTest, SelectedColoursTakeTheSelectionHueKeepValueAndAlphaAndGainSaturation)
{
    // A grey mixed with the yellowish selection colour is yellow (hue 60).
    const struct
    {
        QColor color;
        int hue;
        int saturation;
    } cases[] = {
        { QColor(128, 128, 128, 200), 60, 75 },
        { QColor::fromHsv(240, 100, 180, 255), -1, 175 },
        { QColor::fromHsv(0, 200, 150, 90), -1, 255 },
        { QColor::fromHsv(120, 230, 220), -1, 255 },
    };
    for (const auto& c : cases) {
        const QColor tinted = selectionTint(c.color, true);
        EXPECT_EQ(tinted.hsvSaturation(), c.saturation) << c.color.name().toStdString();
        EXPECT_EQ(tinted.value(), c.color.value());
        EXPECT_EQ(tinted.alpha(), c.color.alpha());
        if (c.hue >= 0) {
            EXPECT_EQ(tinted.hsvHue(), c.hue);
        }
        EXPECT_EQ(tinted.hsvHue(), blendColors(c.color, QColor(0xcc, 0xcc, 0x85), 0.6f).hsvHue());
    }
}

TEST_F(SelectionTintTest, BlendingWeighsEachComponentAndTruncates)
{
    // The last argument is the weight of the second colour; 127.5 is cut to 127.
    EXPECT_EQ(blendColors(QColor(0, 0, 0), QColor(255, 255, 255), 0.5f), QColor(127, 127, 127));
    // The first colour's alpha of 10 does not survive: a blend is opaque.
    EXPECT_EQ(blendColors(QColor(100, 0, 200, 10), QColor(0, 100, 0), 0.0f), QColor(100, 0, 200, 255));
    EXPECT_EQ(blendColors(QColor(100, 0, 200), QColor(0, 100, 0), 1.0f), QColor(0, 100, 0));
}

} // namespace
