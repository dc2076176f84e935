// The picture widget: its fixed size follows the picture, and it paints the picture unscaled at its origin.
#include "AudioBin/PixmapGraphicsWidget.h"

#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

TEST(PixmapGraphicsWidgetTest, PaintsItsPictureAtItsOriginAtAFixedSize)
{
    // A 7 x 5 picture: red with a blue top-left pixel and a green bottom-right one.
    QImage picture(7, 5, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    picture.setPixelColor(0, 0, Qt::blue);
    picture.setPixelColor(6, 4, Qt::green);
    QGraphicsScene scene(0, 0, 60, 40);
    scene.setBackgroundBrush(Qt::black);
    auto* widget = new PixmapGraphicsWidget(QPixmap::fromImage(picture));
    scene.addItem(widget);
    EXPECT_EQ(widget->preferredSize(), QSizeF(7, 5));
    EXPECT_EQ(widget->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(widget->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    // A layout that offers more room keeps it at the picture's size.
    auto* holder = new QGraphicsWidget;
    auto* layout = new QGraphicsLinearLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    scene.addItem(holder);
    widget->setParentItem(holder);
    layout->addItem(widget);
    holder->resize(50, 30);
    layout->activate();
    EXPECT_EQ(widget->size(), QSizeF(7, 5));
    holder->setPos(10, 20);
    widget->setPos(0, 0);

    QImage rendered(60, 40, QImage::Format_ARGB32);
    rendered.fill(Qt::white);
    {
        QPainter painter(&rendered);
        scene.render(&painter, QRectF(0, 0, 60, 40), QRectF(0, 0, 60, 40));
    }
    const QPointF origin = widget->scenePos();
    const int x = int(origin.x());
    const int y = int(origin.y());
    EXPECT_EQ(rendered.pixelColor(x, y), QColor(Qt::blue));
    EXPECT_EQ(rendered.pixelColor(x + 3, y + 2), QColor(Qt::red));
    EXPECT_EQ(rendered.pixelColor(x + 6, y + 4), QColor(Qt::green));
    // Unscaled: nothing is drawn beyond the picture's size.
    EXPECT_EQ(rendered.pixelColor(x + 7, y + 2), QColor(Qt::black));
    EXPECT_EQ(rendered.pixelColor(x + 3, y + 5), QColor(Qt::black));
    EXPECT_EQ(rendered.pixelColor(x - 1, y), QColor(Qt::black));
}
