#pragma once

#include <QGraphicsWidget>
#include <QPixmap>

// A graphics widget showing one fixed picture at its own size, unscaled, with its top-left corner at the
// widget's origin.
class PixmapGraphicsWidget : public QGraphicsWidget
{
public:
    explicit PixmapGraphicsWidget(const QPixmap& pixmap, QGraphicsItem* parent = nullptr);

    const QPixmap& pixmap() const { return mPixmap; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QPixmap mPixmap;
};
