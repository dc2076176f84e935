/*
 * Checks what colours, icons, tinted pixmaps and the scope marker come to under the application's
 * style table. The table is process-wide: the fixture loads it before each test, set() installs an
 * edited copy, and styleColor() and styleIcon() look keys up in whatever is installed. Icons stay
 * cached when the table changes, so icon keys have to differ from test to test. One-colour
 * pictures let a single pixel tell which entry was used.
 */
#include "AppStyleProperties.h"
#include "Controls/StylePainting.h"
#include "Framework/PaintedIcon.h"
#include "Framework/SelectionTint.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The shipped table with the entries a test adds or replaces.
class StyleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initAppStyleResource();
        QSettings settings(QString::fromLatin1(AppStyleResourcePath), QSettings::IniFormat);
        shipped = loadAppStyleProperties(settings);
        ASSERT_FALSE(shipped.isEmpty());
        setAppStyleProperties(shipped);
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override { setAppStyleProperties(shipped); }

    // Adds or replaces one entry on top of those set earlier in the test. Later lookups see it,
    // except for an icon that is still cached.
    void set(const QString& key, const QString& value)
    {
        AppStyleTable table = current;
        table.insert(key, value);
        current = table;
        setAppStyleProperties(current);
    }

    // A one-colour image file of its own.
    QString image(const char* name, const QColor& color, int size = 8)
    {
        QImage picture(size, size, QImage::Format_ARGB32);
        picture.fill(color);
        const QString path = folder.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(picture.save(path));
        return path;
    }

    AppStyleTable shipped;
    // Initialised when the fixture is built, before SetUp() has filled shipped, so it starts
    // empty. A test that calls set() first assigns shipped to it; otherwise set() would install a
    // table holding just the test's own entries.
    AppStyleTable current = shipped;
    QTemporaryDir folder;
};

// Reads an inner pixel at 8 x 8, the default size of image(), which tells the file an icon uses
// for that mode and state.
QColor pixel(const QIcon& icon, QIcon::Mode mode, QIcon::State state)
{
    return icon.pixmap(QSize(8, 8), mode, state).toImage().pixelColor(4, 4);
}

} // namespace

TEST_F(StyleTest, ColoursOfBothFormsAndTheirEdges)
{
    current = shipped;
    const struct
    {
        const char* value;
        QColor expected;
    } cases[] = {
        { "0, 0, 0, 25", QColor(0, 0, 0, 25) },
        { "238, 238, 238, 204", QColor(238, 238, 238, 204) },
        { " 10 ,20,  30 , 40 , 99", QColor(10, 20, 30, 40) },
        { "#9acd32", QColor(QStringLiteral("#9acd32")) },
        // Missing colours read as 0 and a missing alpha as 255; no number reads as 0.
        { "12, 34", QColor(12, 34, 0, 255) },
        { "x, 5, 6, 7", QColor(0, 5, 6, 7) },
    };
    for (const auto& c : cases) {
        set(QStringLiteral("Test.Color"), QString::fromLatin1(c.value));
        // The same key is rewritten on each pass, so styleColor() has to read the table anew each
        // time. In the third case the spaces are dropped and the fifth number, 99, is ignored.
        EXPECT_EQ(styleColor(QStringLiteral("Test.Color")), c.expected) << c.value;
    }
    set(QStringLiteral("Test.Color"), QStringLiteral("300, 0, 0, 255"));
    // 300 is above the 255 limit of a channel and makes the colour invalid instead of being
    // clamped. An absent key gives an invalid colour too.
    EXPECT_FALSE(styleColor(QStringLiteral("Test.Color")).isValid());
    EXPECT_FALSE(styleColor(QStringLiteral("Test.Absent")).isValid());
    // The shipped silhouette is the four-integer form.
    EXPECT_EQ(styleColor(QStringLiteral("Control.SilhouetteColor")).alpha(),
        appStyleString(QStringLiteral("Control.SilhouetteColor")).section(QLatin1Char(','), 3).trimmed().toInt());
}

TEST_F(StyleTest, IconStatesFromTheSuffixedKeys)
{
    current = shipped;
    const QString red = image("red.png", Qt::red);
    const QString green = image("green.png", Qt::green);
    const QString blue = image("blue.png", Qt::blue);
    const QString grey = image("grey.png", Qt::gray);
    set(QStringLiteral("Test.Toggle"), red);
    set(QStringLiteral("Test.Toggle.On"), green);
    set(QStringLiteral("Test.Toggle.Disabled"), grey);
    set(QStringLiteral("Test.Plain"), red);
    set(QStringLiteral("Test.WithOff"), red);
    set(QStringLiteral("Test.WithOff.Off"), blue);

    const QIcon toggle = styleIcon(QStringLiteral("Test.Toggle"));
    EXPECT_EQ(pixel(toggle, QIcon::Normal, QIcon::Off), QColor(Qt::red));
    EXPECT_EQ(pixel(toggle, QIcon::Normal, QIcon::On), QColor(Qt::green));
    // No picture exists for Selected, so the icon falls back to the one for the same on or off
    // state.
    EXPECT_EQ(pixel(toggle, QIcon::Selected, QIcon::On), QColor(Qt::green));
    EXPECT_EQ(pixel(toggle, QIcon::Selected, QIcon::Off), QColor(Qt::red));
    EXPECT_EQ(pixel(toggle, QIcon::Disabled, QIcon::Off), QColor(Qt::gray));

    const QIcon plain = styleIcon(QStringLiteral("Test.Plain"));
    EXPECT_EQ(pixel(plain, QIcon::Normal, QIcon::Off), QColor(Qt::red));
    EXPECT_EQ(pixel(plain, QIcon::Normal, QIcon::On), QColor(Qt::red));

    // The .Off entry wins over the plain one, blue over red.
    EXPECT_EQ(pixel(styleIcon(QStringLiteral("Test.WithOff")), QIcon::Normal, QIcon::Off), QColor(Qt::blue));
    EXPECT_TRUE(styleIcon(QStringLiteral("Test.NoSuchIcon")).isNull());
}

TEST_F(StyleTest, IconCacheKeepsTheLatestHundredByKey)
{
    current = shipped;
    const QString red = image("red.png", Qt::red);
    const QString green = image("green.png", Qt::green);
    set(QStringLiteral("Test.Cached"), red);
    EXPECT_EQ(pixel(styleIcon(QStringLiteral("Test.Cached")), QIcon::Normal, QIcon::Off), QColor(Qt::red));
    // A changed entry is not seen while the icon is cached...
    set(QStringLiteral("Test.Cached"), green);
    EXPECT_EQ(pixel(styleIcon(QStringLiteral("Test.Cached")), QIcon::Normal, QIcon::Off), QColor(Qt::red));
    // ...and is once a hundred other keys pushed it out.
    for (int i = 0; i < 100; ++i) {
        set(QStringLiteral("Test.Filler%1").arg(i), green);
        // The lookup is what takes a place in the cache, so its result can be dropped. With
        // Test.Cached that makes 101 keys against room for 100, and the oldest goes.
        styleIcon(QStringLiteral("Test.Filler%1").arg(i));
    }
    EXPECT_EQ(pixel(styleIcon(QStringLiteral("Test.Cached")), QIcon::Normal, QIcon::Off), QColor(Qt::green));
    // A key looked up before the table holds it is found once the table has it.
    EXPECT_TRUE(styleIcon(QStringLiteral("Test.Later")).isNull());
    set(QStringLiteral("Test.Later"), red);
    EXPECT_EQ(pixel(styleIcon(QStringLiteral("Test.Later")), QIcon::Normal, QIcon::Off), QColor(Qt::red));
    // Two keys never share an entry.
    set(QStringLiteral("Test.Other"), red);
    EXPECT_EQ(pixel(styleIcon(QStringLiteral("Test.Other")), QIcon::Normal, QIcon::Off), QColor(Qt::red));
    EXPECT_EQ(pixel(styleIcon(QStringLiteral("Test.Cached")), QIcon::Normal, QIcon::Off), QColor(Qt::green));
}

TEST_F(StyleTest, TintedPixmapAndItsCache)
{
    QPixmap source(4, 4);
    source.fill(QColor(200, 40, 40, 128));
    EXPECT_EQ(tintedPixmap(source, false).cacheKey(), source.cacheKey());
    const QPixmap tinted = tintedPixmap(source, true);
    const QColor expected = selectionTint(QColor(200, 40, 40, 128), true);
    const QColor actual = tinted.toImage().pixelColor(1, 1);
    // Channels may differ by 2 because a translucent pixmap is usually stored premultiplied: at
    // alpha 128 a channel of 40 is held as 20, and a step of 1 there is about 2 after converting
    // back. Alpha has to be exact.
    EXPECT_NEAR(actual.red(), expected.red(), 2);
    EXPECT_NEAR(actual.green(), expected.green(), 2);
    EXPECT_NEAR(actual.blue(), expected.blue(), 2);
    EXPECT_EQ(actual.alpha(), 128);
    // The second call is served from the cache: the very same pixmap.
    EXPECT_EQ(tintedPixmap(source, true).cacheKey(), tinted.cacheKey());
    EXPECT_TRUE(tintedPixmap(QPixmap(), true).isNull());
}

TEST_F(StyleTest, ScopeMarkerIsAPlusInTheScopeColour)
{
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        drawScopeMarker(painter, QPointF(10, 10));
    }
    const QColor scope = styleColor(QStringLiteral("Editor.Scope.Color"));
    // Around the centre (10, 10) these points lie on the four arms and their crossing, compared by
    // colour without alpha. Below, (7, 7) lies between two arms and (15, 10) past the end of the
    // right one.
    for (const QPoint p : { QPoint(7, 10), QPoint(12, 10), QPoint(10, 7), QPoint(10, 12), QPoint(10, 10) })
        EXPECT_EQ(image.pixelColor(p).rgb(), scope.rgb()) << p.x() << "," << p.y();
    EXPECT_EQ(image.pixelColor(7, 7).alpha(), 0);
    EXPECT_EQ(image.pixelColor(15, 10).alpha(), 0);
}
