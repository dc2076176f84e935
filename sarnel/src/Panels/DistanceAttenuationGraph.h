#pragma once

#include <QGraphicsWidget>

// The roll-off types of 3D distance attenuation, as the engine numbers them.
class DistanceAttenuation
{
    Q_GADGET
public:
    enum Type : qint32
    {
        LinearSquared = 0,
        Linear = 1,
        Inverse = 2,
        InverseTapered = 3,
        Custom = 4
    };
    Q_ENUM(Type)
};

// The roll-off curve of a spatial effect: gain (up) over distance (right) from the minimum to
// the maximum distance, as the engine computes it. A dashed bottom line marks a curve that does
// not fall silent at the maximum distance. It shows the values pushed into it and edits nothing.
class DistanceAttenuationGraph : public QGraphicsWidget
{
    Q_OBJECT
public:
    explicit DistanceAttenuationGraph(QGraphicsItem* parent = nullptr);

    float minimumDistance() const { return mMinimum; }
    float maximumDistance() const { return mMaximum; }
    DistanceAttenuation::Type rolloffType() const { return mType; }
    // The engine's gain (0 to 1) for a type at a distance; 1 at or inside the minimum distance.
    static float gainAt(int type, float distance, float minimum, float maximum);
    // The plotted curve in item coordinates, and whether the dashed silence line is drawn.
    QPainterPath curvePath() const;
    bool showsSilenceLine() const;
    // Takes the stored type as it comes; values outside the enumeration plot as the engine
    // treats them.
    void setRolloffType(int type) { setRolloffType(DistanceAttenuation::Type(type)); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void setMinimumDistance(float distance);
    void setMaximumDistance(float distance);
    void setRolloffType(DistanceAttenuation::Type type);

private:
    QRectF plotRect() const;
    float gainAtFraction(float t) const;

    DistanceAttenuation::Type mType = DistanceAttenuation::LinearSquared;
    float mMinimum = 0.0f;
    float mMaximum = 0.0f;
};
