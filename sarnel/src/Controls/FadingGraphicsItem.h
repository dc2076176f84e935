#pragma once

#include <QGraphicsObject>

class TimerWithTimeElapsed;

// The translucent overlay that strips, effect units and tracks lay over themselves to show a
// faded-out state: its rectangle filled with the themed fade colour at an opacity that eases
// between 0 and 1. All overlays step on one shared 35 ms timer, and only while they animate.
class FadingGraphicsItem : public QGraphicsObject
{
    Q_OBJECT
public:
    explicit FadingGraphicsItem(QGraphicsItem* parent = nullptr);

    // The timer every overlay animates on, started at 35 ms on first use.
    static TimerWithTimeElapsed* animationTimer();

    QRectF rect() const { return mRect; }
    void setRect(const QRectF& rect);
    // The opacity now: from the start to the end value along an ease-out curve.
    double currentValue() const;
    bool isAnimating() const { return mConnected; }
    // The base colour mixed toward the fade colour as far as the overlay is faded.
    QColor fadedColor(const QColor& base) const;

    QRectF boundingRect() const override { return mRect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    // True fades out (opacity toward 1), false back in, over the style's fade duration.
    void setFadedOut(bool fadedOut);
    void advanceAnimation();

private:
    // Starts from the present opacity: the new curve is entered where it passes through it.
    void startAnimation(double start, double end, int duration);

    QRectF mRect;
    double mStart = 0.0;
    double mEnd = 0.0;
    int mDuration = 0;
    int mElapsed = 0;
    bool mConnected = false;
};
