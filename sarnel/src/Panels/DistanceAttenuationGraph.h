#pragma once

#include <QGraphicsWidget>

// The roll-off curve of a spatial effect: gain (up) over distance (right) from the listener to a
// little past the maximum distance, flat up to the minimum distance.
class DistanceAttenuationGraph : public QGraphicsWidget
{
    Q_OBJECT
public:
    explicit DistanceAttenuationGraph(QGraphicsItem* parent = nullptr);

    float minimumDistance() const { return mMinimum; }
    float maximumDistance() const { return mMaximum; }
    int rolloffType() const { return mType; }
    // The gain (0 to 1) the curve gives at a distance; "Off" (4) and unknown types give 1.
    static float gainAt(int type, float distance, float minimum, float maximum);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void setMinimumDistance(float distance);
    void setMaximumDistance(float distance);
    void setRolloffType(int type);

private:
    float mMinimum = 1.0f;
    float mMaximum = 20.0f;
    int mType = 0;
};
