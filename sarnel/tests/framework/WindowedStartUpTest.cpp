// The tests of the windows run with what the windowed tool sets before its first window opens: the
// test main calls the tool's own start-up, so these hold in every Qt test executable.
#include "AppStyleProperties.h"
#include "ApplicationStyle.h"
#include "MousePressCounter.h"
#include "WindowedStartUp.h"

#include <QApplication>
#include <QGraphicsLayout>
#include <QLabel>
#include <QProxyStyle>
#include <QTest>

#include <gtest/gtest.h>

TEST(WindowedStartUpTest, TheTestsRunWithTheToolsLayoutStyleFontsPaletteAndStyleSheet)
{
    EXPECT_TRUE(QGraphicsLayout::instantInvalidatePropagation());
    EXPECT_NE(MousePressCounter::existing(), nullptr);
    const QFont font = QApplication::font();
    EXPECT_EQ(font.family(), QStringLiteral("Droid Sans"));
    EXPECT_EQ(font.pixelSize(), 12);
    EXPECT_EQ(font.weight(), int(QFont::Bold));
    EXPECT_FALSE(qApp->styleSheet().isEmpty());
    EXPECT_EQ(qApp->styleSheet(), appStyleString(QStringLiteral("App.StyleSheet")));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(appStyleString(QStringLiteral("App.Background"))));
    // Beneath the style sheet, the tool's own style.
    const QString sheet = qApp->styleSheet();
    qApp->setStyleSheet(QString());
    EXPECT_NE(dynamic_cast<ApplicationProxyStyle*>(QApplication::style()), nullptr);
    qApp->setStyleSheet(sheet);
}

TEST(WindowedStartUpTest, ALabelReadsLightOnTheDarkWindowAndKeepsAFontOfItsOwn)
{
    QWidget window;
    auto* plain = new QLabel(QStringLiteral("Plain"), &window);
    auto* own = new QLabel(QStringLiteral("Own"), &window);
    QFont small(QStringLiteral("Droid Serif"));
    small.setPixelSize(9);
    small.setItalic(true);
    own->setFont(small);
    own->move(0, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_GT(plain->palette().color(QPalette::WindowText).lightness(), 200);
    EXPECT_LT(window.palette().color(QPalette::Window).lightness(), 100);
    // The style sheet sets colours, not fonts: a control's own font is what it shows.
    EXPECT_EQ(own->font().pixelSize(), 9);
    EXPECT_TRUE(own->font().italic());
    EXPECT_EQ(plain->font().pixelSize(), 12);
}
