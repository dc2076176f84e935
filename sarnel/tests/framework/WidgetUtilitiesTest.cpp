#include "WidgetUtilities.h"

#include <QAction>
#include <QDialog>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

TEST(WidgetUtilitiesTest, ElidedPathsKeepTheFileName)
{
    const QFontMetrics metrics(QFont(QStringLiteral("Sans"), 10));
    const QString path = QStringLiteral("C:/sounds/drums/kick.wav");
    EXPECT_EQ(elidedPath(metrics, path, metrics.horizontalAdvance(path) + 50), path);
    EXPECT_EQ(elidedPath(metrics, path, metrics.horizontalAdvance(QStringLiteral("kick.wav")) + 2), QStringLiteral("kick.wav"));
    // In between, the directory loses its middle and the name stays whole.
    const QString middle = elidedPath(metrics, path, metrics.horizontalAdvance(QStringLiteral("C:/s…/kick.wav")) + 4);
    EXPECT_TRUE(middle.endsWith(QStringLiteral("/kick.wav"))) << middle.toStdString();
    EXPECT_LT(middle.size(), path.size());
}

TEST(WidgetUtilitiesTest, TheBestIconPixmapIsTheFirstThatFits)
{
    QIcon icon;
    const QColor colours[] = { Qt::red, Qt::green, Qt::blue };
    const int sides[] = { 16, 32, 64 };
    for (int i = 0; i < 3; ++i) {
        QPixmap pixmap(sides[i], sides[i]);
        pixmap.fill(colours[i]);
        icon.addPixmap(pixmap);
    }
    EXPECT_EQ(bestIconPixmap(icon, QSize(40, 40)).size(), QSize(16, 16));
    EXPECT_EQ(bestIconPixmap(icon, QSize(8, 8)).size(), QSize(64, 64));
    EXPECT_EQ(bestIconPixmap(QIcon(), QSize(8, 8)).size(), QSize(0, 0));
}

TEST(WidgetUtilitiesTest, RectanglesAreConstrainedIntoBounds)
{
    const QRectF bounds(0, 0, 100, 100);
    const struct
    {
        QRectF in;
        QRectF out;
    } cases[] = {
        { QRectF(90, 10, 20, 20), QRectF(80, 10, 20, 20) },
        { QRectF(50, 10, 200, 20), QRectF(0, 10, 100, 20) },
        { QRectF(-50, 10, 200, 20), QRectF(0, 10, 100, 20) },
        { QRectF(-10, 10, 20, 20), QRectF(0, 10, 20, 20) },
        { QRectF(10, 95, 20, 20), QRectF(10, 80, 20, 20) },
        { QRectF(10, -30, 20, 300), QRectF(10, 0, 20, 100) },
        { QRectF(10, 10, 20, 20), QRectF(10, 10, 20, 20) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(constrainRectInto(c.in, bounds), c.out);
}

TEST(WidgetUtilitiesTest, GeometryHelpers)
{
    EXPECT_EQ(centeredSquare(QRectF(0, 0, 100, 40)), QRectF(30, 0, 40, 40));
    EXPECT_EQ(centeredSquare(QRectF(0, 0, 40, 100)), QRectF(0, 30, 40, 40));
    // A horizontal line gets a vertical segment through its middle.
    const QLineF segment = perpendicularSegment(QLineF(0, 0, 10, 0), 4);
    EXPECT_NEAR(segment.p1().x(), 5, 1e-9);
    EXPECT_NEAR(std::abs(segment.p1().y() - segment.p2().y()), 4, 1e-9);
    EXPECT_NEAR(segment.p1().x(), segment.p2().x(), 1e-9);
    const QPolygonF turned = rotatedRectPolygon(QRectF(0, 0, 2, 2), 90, QPointF(1, 1));
    ASSERT_EQ(turned.size(), 5);
    // Minus 90 degrees about the centre takes the top-left corner to the bottom-left.
    EXPECT_NEAR(turned.at(0).x(), 0, 1e-9);
    EXPECT_NEAR(turned.at(0).y(), 2, 1e-9);
}

TEST(WidgetUtilitiesTest, SubMenusAreFoundByExactTitleAmongActionsWithMenus)
{
    QWidget widget;
    auto* plain = new QAction(QStringLiteral("Export"), &widget);
    widget.addAction(plain);
    QMenu sub(QStringLiteral("Export"));
    widget.addAction(sub.menuAction());
    EXPECT_EQ(findSubMenu(&widget, QStringLiteral("Export")), &sub);
    EXPECT_EQ(findSubMenu(&widget, QStringLiteral("export")), nullptr);
}

// A window placed in the middle of the screen keeps its title bar in reach: one larger than the
// screen (the tool's palettes and console on a small screen) is made to fit below the title bar.
TEST(WidgetUtilitiesTest, AWindowCentredOnTheScreenFitsBelowItsTitleBar)
{
    for (const QSize size : { QSize(300, 200), QSize(400, 720), QSize(820, 640), QSize(820, 720), QSize(2000, 1500) }) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        QWidget window;
        window.resize(size);
        centerOnScreen(&window);
        ASSERT_NE(window.screen(), nullptr);
        const QRect available = window.screen()->availableGeometry();
        const int title = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
        EXPECT_GE(window.geometry().top() - title, available.top()) << "the title bar is on the screen";
        EXPECT_TRUE(available.contains(window.geometry())) << "the window is on the screen";
        EXPECT_EQ(window.size(), size.boundedTo(available.size() - QSize(0, title)));
        EXPECT_LE(std::abs(window.geometry().center().x() - available.center().x()), 1);
    }
}

// A dialog shown through the tool's start-up opens within its screen below the title bar, whatever
// size or least size it asks for or where it was placed (the tool's 460 x 720 dialogs on a 1024 x 600
// screen, or any at a scale of 1.5); one that fits stays as asked.
TEST(WidgetUtilitiesTest, ADialogOpensWithinItsScreenBelowItsTitleBar)
{
    const struct
    {
        const char* name;
        QSize size;
        QSize least;
        QPoint at; // where it is moved before it shows; (-1, -1): where Qt places it
    } cases[] = {
        { "fits", QSize(300, 200), QSize(), QPoint(40, 60) },
        { "460 x 720", QSize(460, 720), QSize(), QPoint(-1, -1) },
        { "a least size beyond the screen", QSize(1000, 300), QSize(1000, 300), QPoint(-1, -1) },
        { "past the right and bottom edges", QSize(300, 200), QSize(), QPoint(5000, 5000) },
        { "above the top", QSize(300, 200), QSize(), QPoint(10, -50) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog dialog;
        if (!c.least.isEmpty())
            dialog.setMinimumSize(c.least);
        dialog.resize(c.size);
        if (c.at != QPoint(-1, -1))
            dialog.move(c.at);
        dialog.show();
        ASSERT_NE(dialog.screen(), nullptr);
        const QRect available = dialog.screen()->availableGeometry();
        const int title = dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &dialog);
        const QRect frame = dialog.frameGeometry();
        EXPECT_TRUE(available.contains(frame) && dialog.geometry().top() - title >= available.top())
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height() << " in "
            << available.width() << "x" << available.height();
        // As large as asked, or as the screen allows.
        if (c.size.width() + frame.width() - dialog.width() > available.width()) {
            EXPECT_EQ(frame.width(), available.width());
        } else {
            EXPECT_EQ(dialog.width(), c.size.width());
        }
        if (c.size.height() + title > available.height()) {
            EXPECT_GT(dialog.height(), (available.height() - title) * 9 / 10) << "nearly the screen's whole height";
        } else {
            EXPECT_EQ(dialog.height(), c.size.height());
        }
        if (available.contains(QRect(c.at, frame.size())) && c.at.y() >= title) {
            EXPECT_EQ(dialog.pos(), c.at) << "a dialog that fits stays where it was put";
        }
        dialog.hide();
    }
}
