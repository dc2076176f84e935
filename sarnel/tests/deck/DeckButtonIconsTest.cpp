// The deck's button faces: the text plate of value buttons, its cache and colours, and the
// standard toggle images.
#include "ControlsTestSupport.h"

#include "Controls/ButtonGroup.h"
#include "Controls/ButtonGroupGraphicsWidget.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Deck/DeckButtonIcons.h"


#include <gtest/gtest.h>

#include <QImage>

namespace {

// Checks the icons on the deck's buttons by their pixels, sizes and cache keys. Plates and toggle
// images carry two states, Off and On, and the tests read them separately, here as images without
// premultiplied alpha so that colours can be compared as plain numbers. The last test puts two
// plates into a real button group and clicks one, to see that the checked button is the one that
// draws its On state.
QImage face(const QIcon& icon, QIcon::State state, QSize size)
{
    return icon.pixmap(size, QIcon::Normal, state).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(DeckButtonIconsTest, TextPlatesComeFromOneCacheEntryPerTextAndSize)
{
    const QIcon first = createTextButtonIcon(QStringLiteral("Async"), 40, 16);
    const QIcon again = createTextButtonIcon(QStringLiteral("Async"), 40, 16);
    const QIcon wider = createTextButtonIcon(QStringLiteral("Async"), 48, 16);
    const QIcon other = createTextButtonIcon(QStringLiteral("Cut"), 40, 16);
    // Copies of one QIcon share a cache key while an icon drawn anew gets another, so equal keys
    // prove that the second call found the first plate.
    EXPECT_EQ(first.cacheKey(), again.cacheKey());
    EXPECT_NE(first.cacheKey(), wider.cacheKey());
    EXPECT_NE(first.cacheKey(), other.cacheKey());
    EXPECT_EQ(first.availableSizes(QIcon::Normal, QIcon::Off), QList<QSize>{QSize(40, 16)});
    EXPECT_EQ(wider.availableSizes(QIcon::Normal, QIcon::On), QList<QSize>{QSize(48, 16)});
}

TEST(DeckButtonIconsTest, PlatesAreGreyOffAndGoldOnWithBlackText)
{
    const QIcon icon = createTextButtonIcon(QStringLiteral("1 Bar"), 40, 16);
    // Asked for at the plate's own size, the pixmap isn't scaled, and the pixel positions below
    // hold.
    const QImage off = face(icon, QIcon::Off, QSize(40, 16));
    const QImage on = face(icon, QIcon::On, QSize(40, 16));
    // Away from the text and the rounded corners: the plate's gradient near top and bottom.
    const QColor offTop = off.pixelColor(3, 2), offBottom = off.pixelColor(3, 13);
    const QColor onTop = on.pixelColor(3, 2), onBottom = on.pixelColor(3, 13);
    // The gradient runs from the plate's top edge to its bottom edge: pixel centres 2.5 and
    // 13.5 of 16.
    const auto along = [](int top, int bottom, double y) { return top + (bottom - top) * y / 16.0; };
    // The top pixel is expected at 101 - 10 * 2.5 / 16, about 99.4, and the bottom one at 101 - 10
    // * 13.5 / 16, about 92.6. With a tolerance of 3 the two ranges don't meet, so a plate in one
    // flat grey would fail.
    EXPECT_NEAR(offTop.red(), along(101, 91, 2.5), 3);
    EXPECT_NEAR(offBottom.red(), along(101, 91, 13.5), 3);
    EXPECT_NEAR(offTop.red(), offTop.green(), 1);
    EXPECT_NEAR(onTop.red(), along(250, 204, 2.5), 4);
    EXPECT_NEAR(onTop.green(), along(210, 169, 2.5), 4);
    EXPECT_NEAR(onTop.blue(), along(76, 49, 2.5), 4);
    // Green falls from 210 to 169, which makes about 175.4 at this height against 203.6 near the
    // top.
    EXPECT_NEAR(onBottom.green(), along(210, 169, 13.5), 5);
    // The text is black: the darkest pixel of the middle row.
    int darkest = 255;
    for (int x = 0; x < 40; ++x)
        darkest = std::min(darkest, qGray(on.pixel(x, 8)));
    // The darkest gold of the gradient, (204, 169, 49), has a qGray of 162, so a value below 60
    // can't come from the plate. The limit isn't 0 because smoothed letters may have no fully
    // black pixel.
    EXPECT_LT(darkest, 60);
}

TEST(DeckButtonIconsTest, ToggleIconUsesTheStandardImagesAtTheirOwnSize)
{
    const QIcon icon = createToggleIcon();
    const QImage offImage(QStringLiteral(":/Mixer/SidechainOnButtonOff.png"));
    const QImage onImage(QStringLiteral(":/Mixer/SidechainOnButtonOn.png"));
    ASSERT_FALSE(offImage.isNull());
    ASSERT_FALSE(onImage.isNull());
    // If both images were alike, the comparisons below couldn't tell the states apart.
    EXPECT_NE(offImage, onImage);
    // Both sides are brought to one pixel format first, since an image and a pixmap made from it
    // may store the same colours differently.
    const auto same = [](const QIcon& i, QIcon::State state, const QImage& image) {
        return i.pixmap(image.size(), QIcon::Normal, state).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied)
            == image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    EXPECT_TRUE(same(icon, QIcon::Off, offImage));
    EXPECT_TRUE(same(icon, QIcon::On, onImage));
    // A larger request must not enlarge the image: asked for 100 by 100, the icon answers with the
    // size of its file.
    EXPECT_EQ(icon.actualSize(QSize(100, 100), QIcon::Normal, QIcon::Off), offImage.size());
}

using DeckButtonGroupTest = ControlsTest;

TEST_F(DeckButtonGroupTest, TheClickedButtonShowsTheGoldPlateAndTheOthersGrey)
{
    auto* group = new ButtonGroupGraphicsWidget;
    group->addIconButton(createTextButtonIcon(QStringLiteral("Async"), 40, 16), 0, 0, 0);
    group->addIconButton(createTextButtonIcon(QStringLiteral("Cut"), 40, 16), 1, 0, 1);
    group->setPos(100, 100);
    scene->addItem(group);
    // No layout surrounds the group, so it gets its size here; the buttons need their places
    // before one can be clicked.
    group->resize(group->effectiveSizeHint(Qt::PreferredSize));
    // The owner writes the chosen value back, as the bound property does.
    QObject::connect(group, &ButtonGroupGraphicsWidget::buttonClicked, group->group(), &ButtonGroup::setCheckedId);
    const QList<SimpleButtonGraphicsWidget*> buttons = group->group()->buttons();
    ASSERT_EQ(buttons.size(), 2);
    const QPointF cut = buttons.at(1)->sceneBoundingRect().center();
    press(cut);
    release(cut);
    ASSERT_EQ(group->group()->checkedId(), 1);
    const auto plateRed = [](SimpleButtonGraphicsWidget* button) {
        return button->currentPixmap().toImage().pixelColor(3, 2).red();
    };
    // Pixel (3, 2) has a red of about 243 on gold and 99 on grey, so both limits leave a wide
    // margin.
    EXPECT_GT(plateRed(buttons.at(1)), 200) << "gold";
    EXPECT_LT(plateRed(buttons.at(0)), 120) << "grey";
}

} // namespace
