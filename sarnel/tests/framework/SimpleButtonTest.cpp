/*
 * Checks which icon image a button paints, the size it asks for and who changes its checked state.
 * Painting is judged by grabbing the widget and reading single pixels, so each icon mode and state
 * gets a plain colour of its own.
 */
#include "Framework/SimpleButton.h"

#include <gtest/gtest.h>

#include <QPixmap>
#include <QTest>

namespace {

QPixmap filled(QSize size, const QColor& color)
{
    // A new QPixmap holds undefined pixels until it is filled.
    QPixmap pixmap(size);
    pixmap.fill(color);
    return pixmap;
}

QColor centreOf(QWidget& widget)
{
    // grab() renders the widget into a pixmap, so the pixel reflects the current state without
    // waiting for a repaint on screen.
    const QImage image = widget.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

TEST(SimpleButtonTest, ItShowsTheImageOfItsStateAndMode)
{
    QIcon icon;
    icon.addPixmap(filled({ 12, 10 }, Qt::red), QIcon::Normal, QIcon::Off);
    icon.addPixmap(filled({ 12, 10 }, Qt::green), QIcon::Normal, QIcon::On);
    icon.addPixmap(filled({ 12, 10 }, Qt::blue), QIcon::Disabled, QIcon::Off);
    icon.addPixmap(filled({ 12, 10 }, Qt::yellow), QIcon::Disabled, QIcon::On);
    SimpleButton button(icon);
    button.resize(20, 20);
    button.setCheckable(true);
    button.show();
    EXPECT_EQ(centreOf(button), QColor(Qt::red));
    // Held down: the On image until release.
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_EQ(centreOf(button), QColor(Qt::green));
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_TRUE(button.isChecked());
    EXPECT_EQ(centreOf(button), QColor(Qt::green));
    // Disabled and checked: the disabled Off image.
    button.setEnabled(false);
    // Yellow is registered for disabled and On, yet blue is expected: a disabled button ignores
    // its checked state when it picks the image.
    EXPECT_EQ(centreOf(button), QColor(Qt::blue));
    // Centred in whole pixels.
    button.setEnabled(true);
    const QImage image = button.grab().toImage();
    // A 12 by 10 image in a 20 by 20 button starts at x = (20 - 12) / 2 = 4 and y = (20 - 10) / 2
    // = 5, so column 4 is its first and column 3 lies outside.
    EXPECT_EQ(image.pixelColor(4, 5), QColor(Qt::green));
    EXPECT_NE(image.pixelColor(3, 5), QColor(Qt::green));
}

TEST(SimpleButtonTest, TheSizeHintIsTheFirstListedSize)
{
    QIcon icon;
    icon.addPixmap(filled({ 16, 8 }, Qt::red), QIcon::Normal, QIcon::Off);
    icon.addPixmap(filled({ 32, 16 }, Qt::red), QIcon::Normal, QIcon::Off);
    SimpleButton button(icon);
    EXPECT_EQ(button.sizeHint(), QSize(16, 8));
    // The extra parentheses keep this from being parsed as a function declaration. With no sizes
    // in the icon, the hint falls back to that of QWidget.
    SimpleButton bare((QIcon()));
    EXPECT_EQ(bare.sizeHint(), bare.QWidget::sizeHint());
    button.setIcon(QIcon(filled({ 5, 7 }, Qt::red)));
    EXPECT_EQ(button.sizeHint(), QSize(5, 7));
}

TEST(SimpleButtonTest, WithoutSelfToggleAClickLeavesTheCheckedStateToTheOwner)
{
    SimpleButton button(QIcon(filled({ 8, 8 }, Qt::red)));
    button.setCheckable(true);
    // A checkable button normally flips on a click. With this off, clicked is still emitted but
    // the state waits for the owner to set it.
    button.setSelfToggle(false);
    button.resize(8, 8);
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button.isChecked());
}
