// The application's widget style: fusion without focus frames, with 11-pixel scroll bars, tab
// widgets without frame padding and the browser trees' own drop indicator.
#include "ApplicationStyle.h"

#include "Browser/FilteringTreeView.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

void applyStyle(QWidget* widget, QStyle* style)
{
    widget->setStyle(style);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->setStyle(style);
}

// What the style draws for the element over a transparent image.
QImage drawn(const QStyle& style, QStyle::PrimitiveElement element, const QWidget* widget)
{
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionFocusRect option;
    option.rect = QRect(2, 2, 36, 16);
    option.state = QStyle::State_Enabled | QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    option.palette = QApplication::palette();
    style.drawPrimitive(element, &option, &painter, widget);
    painter.end();
    return image;
}

bool isBlank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
        }
    }
    return true;
}

// Counts the focus frames asked for and those that left a mark.
class WatchedStyle : public ApplicationProxyStyle
{
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override
    {
        if (element == PE_FrameFocusRect) {
            ++focusFramesAsked;
            QImage mark(painter->device()->width(), painter->device()->height(), QImage::Format_ARGB32);
            mark.fill(Qt::transparent);
            QPainter side(&mark);
            ApplicationProxyStyle::drawPrimitive(element, option, &side, widget);
            side.end();
            focusFramesDrawn += isBlank(mark) ? 0 : 1;
        }
        ApplicationProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    mutable int focusFramesAsked = 0;
    mutable int focusFramesDrawn = 0;
};

TEST(ApplicationProxyStyleTest, ItIsFusionUnderneath)
{
    ApplicationProxyStyle style;
    ASSERT_NE(style.baseStyle(), nullptr);
    EXPECT_EQ(style.baseStyle()->objectName().toLower(), QStringLiteral("fusion"));
}

TEST(ApplicationProxyStyleTest, ScrollBarsAreElevenPixelsWhereTheStyleSheetSetsNoWidth)
{
    // The style's own extent, for views whose style sheet sets none; the application style sheet
    // makes the tool's scroll bars 8 pixels.
    auto* style = new ApplicationProxyStyle;
    EXPECT_EQ(style->pixelMetric(QStyle::PM_ScrollBarExtent), 11);

    QListView view;
    QStringListModel model;
    QStringList rows;
    for (int i = 0; i < 200; ++i)
        rows << QStringLiteral("Row %1").arg(i);
    model.setStringList(rows);
    view.setModel(&model);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view.resize(200, 150);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.verticalScrollBar()->width(), 8);
    EXPECT_EQ(view.horizontalScrollBar()->height(), 8);
    view.hide();
    delete style;
}

TEST(ApplicationProxyStyleTest, NoFocusFrameIsDrawn)
{
    ApplicationProxyStyle style;
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
    EXPECT_FALSE(isBlank(drawn(*fusion, QStyle::PE_FrameFocusRect, nullptr))) << "fusion draws one";
    EXPECT_TRUE(isBlank(drawn(style, QStyle::PE_FrameFocusRect, nullptr)));

    // Tabbing onto a check box moves the focus; the focus frame it asks for stays undrawn.
    auto* shared = new WatchedStyle;
    QWidget dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* first = new QLineEdit;
    auto* box = new QCheckBox(QStringLiteral("Loop"));
    layout->addWidget(first);
    layout->addWidget(box);
    applyStyle(&dialog, shared);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QApplication::setActiveWindow(&dialog);
    first->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(first, Qt::Key_Tab);
    QCoreApplication::processEvents();
    ASSERT_TRUE(box->hasFocus());
    box->grab();
    EXPECT_GT(shared->focusFramesAsked, 0);
    EXPECT_EQ(shared->focusFramesDrawn, 0);
    dialog.hide();
    delete shared;
}

TEST(ApplicationProxyStyleTest, BrowserTreesDrawTheirOwnDropIndicator)
{
    ApplicationProxyStyle style;
    FilteringTreeView tree;
    QListView list;
    // A plain view gets fusion's indicator; a browser tree draws its own, which shows nothing
    // while no drag is over it.
    EXPECT_FALSE(isBlank(drawn(style, QStyle::PE_IndicatorItemViewItemDrop, &list)));
    EXPECT_TRUE(isBlank(drawn(style, QStyle::PE_IndicatorItemViewItemDrop, &tree)));
}

TEST(ApplicationProxyStyleTest, TabWidgetsAddNothingForTheirFrame)
{
    ApplicationProxyStyle style;
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
    QStyleOptionTabWidgetFrame option;
    option.lineWidth = 2;
    const QSize contents(120, 80);
    EXPECT_NE(fusion->sizeFromContents(QStyle::CT_TabWidget, &option, contents, nullptr), contents);
    EXPECT_EQ(style.sizeFromContents(QStyle::CT_TabWidget, &option, contents, nullptr), contents);
    QStyleOptionButton button;
    button.rect = QRect(0, 0, 80, 24);
    EXPECT_EQ(style.sizeFromContents(QStyle::CT_PushButton, &button, contents, nullptr),
        fusion->sizeFromContents(QStyle::CT_PushButton, &button, contents, nullptr));
}

} // namespace
