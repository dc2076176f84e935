#include "Framework/PaintedIcon.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

namespace {

IconPainter pill(const QString& text)
{
    IconPainter d;
    d.text = text;
    d.color = QColor(240, 240, 240);
    d.accentColor = QColor(250, 199, 71);
    d.width = 54;
    d.fontPixelSize = 10;
    return d;
}

QImage imageOf(const QIcon& icon, QIcon::Mode mode, QIcon::State state)
{
    const QSize size = icon.availableSizes(mode, state).value(0);
    return icon.pixmap(size, mode, state).toImage().convertToFormat(QImage::Format_ARGB32);
}

// How many pixels of the image are close to the colour.
int pixelsNear(const QImage& image, const QColor& color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 60 && std::abs(c.red() - color.red()) < 30 && std::abs(c.green() - color.green()) < 30
                && std::abs(c.blue() - color.blue()) < 30)
                ++count;
        }
    }
    return count;
}

// Pixels of dark ink on a light fill: small antialiased text has few pixels of its exact colour.
int darkInkPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 60 && c.lightness() < 100)
                ++count;
        }
    return count;
}

} // namespace

TEST(PaintedIconTest, OnlyDescriptionsThatLookAlikeShareAnIcon)
{
    const IconPainter base = pill(QStringLiteral("Share"));
    const QIcon first = paintedIcon(base);
    EXPECT_EQ(paintedIcon(base).cacheKey(), first.cacheKey());
    // Descriptions whose old numeric keys collided, or that differ only in fields the old key
    // left out, each get their own icon.
    IconPainter wide = base;
    wide.width = 0;
    wide.height = 54;
    IconPainter offText = base;
    offText.offText = QStringLiteral("Other");
    IconPainter fill = base;
    fill.accentColor = Qt::red;
    IconPainter drawn = base;
    drawn.drawText = true;
    for (const IconPainter& other : { wide, offText, fill, drawn })
        EXPECT_NE(paintedIcon(other).cacheKey(), first.cacheKey()) << other.width << other.offText.toStdString();
    // The cacheable flag does not change the look, but an uncached description is made anew
    // every time and never enters the cache.
    IconPainter once = pill(QStringLiteral("Once"));
    once.cached = false;
    const qint64 made = paintedIcon(once).cacheKey();
    EXPECT_NE(paintedIcon(once).cacheKey(), made);
    once.cached = true;
    const qint64 kept = paintedIcon(once).cacheKey();
    EXPECT_NE(kept, made);
    EXPECT_EQ(paintedIcon(once).cacheKey(), kept);
}

TEST(PaintedIconTest, TheFortyFirstIconDropsTheLeastRecentlyUsed)
{
    QList<qint64> keys;
    for (int i = 0; i < 40; ++i)
        keys << paintedIcon(pill(QStringLiteral("LRU%1").arg(i))).cacheKey();
    // The first becomes the most recently used.
    EXPECT_EQ(paintedIcon(pill(QStringLiteral("LRU0"))).cacheKey(), keys.at(0));
    paintedIcon(pill(QStringLiteral("LRU40")));
    EXPECT_EQ(paintedIcon(pill(QStringLiteral("LRU0"))).cacheKey(), keys.at(0));
    EXPECT_NE(paintedIcon(pill(QStringLiteral("LRU1"))).cacheKey(), keys.at(1));
    EXPECT_EQ(paintedIcon(pill(QStringLiteral("LRU39"))).cacheKey(), keys.at(39));
}

TEST(PaintedIconTest, APillIsOutlinedOffAndFilledOnWithItsOffText)
{
    IconPainter d = pill(QStringLiteral("ON"));
    d.offText = QStringLiteral("OFF");
    d.drawText = true;
    const QIcon icon = paintedIcon(d);
    const QImage off = imageOf(icon, QIcon::Normal, QIcon::Off);
    const QImage on = imageOf(icon, QIcon::Normal, QIcon::On);
    // (width + 8) by the font's height + 6.
    QFont font;
    font.setPixelSize(10);
    EXPECT_EQ(off.size(), QSize(62, QFontMetrics(font).height() + 6));
    // Off: a grey outline, no fill, light text; On: filled with the fill colour.
    EXPECT_EQ(off.pixelColor(3, off.height() / 2).alpha(), 0);
    EXPECT_GT(pixelsNear(off, QColor(128, 128, 128)), 40);
    EXPECT_GT(pixelsNear(off, QColor(240, 240, 240)), 5);
    EXPECT_EQ(on.pixelColor(3, on.height() / 2), QColor(250, 199, 71));
    EXPECT_GT(darkInkPixels(on), 10);
    // The off text is shown unchecked: it is wider than "ON".
    const auto inkColumns = [](const QImage& image, const QColor& ink) {
        int left = image.width(), right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 4; x < image.width() - 4; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() > 128 && std::abs(c.red() - ink.red()) < 40 && std::abs(c.blue() - ink.blue()) < 40) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        return right - left;
    };
    EXPECT_GT(inkColumns(off, QColor(240, 240, 240)), inkColumns(on, QColor(17, 17, 17)));
    // A narrower abbreviated pill for small sizes and a selected variant.
    EXPECT_EQ(icon.availableSizes(QIcon::Normal, QIcon::Off).size(), 2);
    EXPECT_LT(icon.availableSizes(QIcon::Normal, QIcon::Off).at(1).width(), 62);
    EXPECT_EQ(icon.availableSizes(QIcon::Selected, QIcon::Off).size(), 2);
}

TEST(PaintedIconTest, AGradientPillShowsAPictureItsTextNames)
{
    QImage picture(6, 4, QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 255));
    const QString path = QDir::temp().filePath(QStringLiteral("painted_icon_picture.png"));
    ASSERT_TRUE(picture.save(path));
    IconPainter d;
    d.text = path;
    d.width = 34;
    d.height = 16;
    const QIcon icon = paintedGradientIcon(d);
    const QImage off = imageOf(icon, QIcon::Normal, QIcon::Off);
    const QImage on = imageOf(icon, QIcon::Normal, QIcon::On);
    ASSERT_EQ(off.size(), QSize(34, 16));
    EXPECT_EQ(off.pixelColor(17, 8), QColor(0, 0, 255));
    EXPECT_EQ(off.pixelColor(14, 6), QColor(0, 0, 255));
    EXPECT_NE(off.pixelColor(13, 8), QColor(0, 0, 255));
    // Grey off, gold on, from the top edge's colour to the bottom edge's (pixel centres at
    // 1.5 and 14.5 of 16).
    const auto along = [](int top, int bottom, double y) { return top + (bottom - top) * y / 16.0; };
    EXPECT_NEAR(off.pixelColor(3, 1).red(), along(101, 91, 1.5), 2);
    EXPECT_NEAR(on.pixelColor(3, 1).red(), along(250, 204, 1.5), 2);
    EXPECT_NEAR(on.pixelColor(3, 14).green(), along(210, 169, 14.5), 2);
    QFile::remove(path);
    // A text that names no picture is drawn in black.
    d.text = QStringLiteral("Async");
    EXPECT_GT(darkInkPixels(imageOf(paintedGradientIcon(d), QIcon::Normal, QIcon::On)), 10);
}

TEST(PaintedIconTest, ATextIconIsDarkerOff)
{
    IconPainter d;
    d.text = QStringLiteral("TIME");
    d.color = QColor(200, 200, 200);
    const QIcon icon = paintedTextIcon(d);
    const QImage off = imageOf(icon, QIcon::Normal, QIcon::Off);
    const QImage on = imageOf(icon, QIcon::Normal, QIcon::On);
    EXPECT_GT(pixelsNear(on, QColor(200, 200, 200)), 5);
    EXPECT_GT(pixelsNear(off, QColor(100, 100, 100)), 5);
    EXPECT_EQ(pixelsNear(off, QColor(200, 200, 200)), 0);
}
