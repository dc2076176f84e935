#pragma once

#include <QBrush>
#include <QGraphicsWidget>
#include <QPen>

// A plain rounded rectangle that panels are laid out on: filled with its brush, outlined with
// its pen (kept inside the rectangle), corners of the radius.
class RoundedRectGraphicsWidget : public QGraphicsWidget
{
public:
    explicit RoundedRectGraphicsWidget(QGraphicsItem* parent = nullptr);

    QBrush brush() const { return mBrush; }
    void setBrush(const QBrush& brush);
    QPen pen() const { return mPen; }
    void setPen(const QPen& pen);
    double radius() const { return mRadius; }
    void setRadius(double radius);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QBrush mBrush;
    QPen mPen { Qt::NoPen };
    double mRadius = 4.0;
};

// The dashed box that stands where an object has no encoding setting of its own; a left press
// asks for one.
class PlaceholderEncodingSettingWidget : public QGraphicsWidget
{
    Q_OBJECT
public:
    explicit PlaceholderEncodingSettingWidget(QGraphicsItem* parent = nullptr);

    static QString text();
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void placeholderClicked();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
};
