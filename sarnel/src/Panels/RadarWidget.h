#pragma once

#include <QPainterPath>
#include <QWidget>

// One sound's place on a radar: distance, azimuth and rotation in degrees, height, size.
struct RadarPosition
{
    float radialDistance = 0.0f;
    float azimuth = 0.0f;
    float height = 0.0f;
    float rotation = 0.0f;
    float soundSize = 0.0f;
};

// The base of the top-down views of sounds around the listener. The listener sits at the
// centre, azimuth 0 points up and grows clockwise. Distances are a perspective projection
// seen from the "scale knee" above the listener, so nearby distances take most of the disc.
// It converts between positions and pixels and offers painting steps; it paints nothing.
class RadarWidget : public QWidget
{
    Q_OBJECT
public:
    explicit RadarWidget(QWidget* parent = nullptr);

    float viewSize() const { return mViewSize; }
    float minimumDistance() const { return mMinimumDistance; }
    float maximumDistance() const { return mMaximumDistance; }
    float scaleKnee() const { return mScaleKnee; }
    float ringStepDistance() const { return mRingStep; }
    // The plot radius in pixels.
    float plotRadius() const { return (mViewSize - 6.0f - 9.0f) / 2.0f; }
    QPointF centre() const { return QRectF(rect()).center(); }
    // Whether there is a disc to draw: the painting steps draw nothing before the owner has
    // given a view size that leaves a positive plot radius.
    bool isPlottable() const { return plotRadius() > 0; }

    // The fraction of the plot radius at which a point at the distance and height lies.
    float normalizedRadius(float distance, float height) const;
    QPointF polarToPoint(float distance, float azimuth, float height) const;
    float distanceForRadius(float radius, float height) const;
    float heightForRadius(float radius, float distance, float fallback) const;
    // A round step (1, 2 or 5 times a power of ten) that gives at most `count` rings.
    static float ringStep(float distance, float count);

    void drawBackground(QPainter* painter) const;
    void drawGrid(QPainter* painter) const;
    void drawMarker(QPainter* painter, const RadarPosition& position) const;
    void drawSoundExtent(QPainter* painter, const RadarPosition& position) const;
    static QPainterPath markerPath(bool circle);
    QPainterPath soundExtentPath(float size, float distance, float height) const;

public slots:
    void setViewSize(float size);
    void setMinimumDistance(float distance);
    void setMaximumDistance(float distance);

private:
    float mViewSize = 0.0f;
    float mMinimumDistance = 0.0f;
    float mMaximumDistance = 20.0f;
    float mScaleKnee = 4.0f;
    float mRingStep = 2.0f;
};
