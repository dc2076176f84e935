#pragma once

#include "Panels/RadarWidget.h"

// The interactive radar of the 3D audition panel: drag to place the source, Ctrl-drag to
// raise or lower it, wheel to turn it, double click to bring it back to the listener.
class AuditionControl : public RadarWidget
{
    Q_OBJECT
public:
    explicit AuditionControl(QWidget* parent = nullptr);

    float radialDistance() const { return mRadialDistance; }
    float azimuth() const { return mAzimuth; }
    float height() const { return mHeight; }
    float rotation() const { return mRotation; }
    float soundSize() const { return mSoundSize; }
    float extent() const { return mExtent; }
    float minimumExtent() const { return mMinimumExtent; }
    // The spread in degrees of a sound of the size at the distance: 360 at the listener,
    // 180 at half its size, none from five sizes away.
    static float spreadFor(float soundSize, float distance);
    // The circle the spread arcs are drawn on.
    QRectF arcCircle() const;

public slots:
    void setPosition(float radialDistance, float azimuth, float height, float rotation);
    void setSoundSize(float size);
    void setMinimumExtent(float extent);

signals:
    void positionChanged(float radialDistance, float azimuth, float height, float rotation);
    void mousePressed();
    void mouseReleased();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyPointer(const QPointF& point, Qt::KeyboardModifiers modifiers);
    void updateExtent();
    void drawArc(QPainter* painter, float span, qreal alpha) const;

    QPointF mGrabOffset;
    float mRadialDistance = 0.0f;
    float mAzimuth = 0.0f;
    float mHeight = 0.0f;
    float mRotation = 0.0f;
    float mSoundSize = 0.0f;
    float mExtent = 0.0f;
    float mMinimumExtent = 0.0f;
};
