/*
 * Declares a dial that holds its value, display flags and cached paths, and leaves the storing of
 * edits to its owner. Setters feed the cached angles and paths that painting reads. User input
 * goes out as signals, and the result is expected back through the setters.
 */
#pragma once

#include "Controls/ControlSurfaceRenderer.h"
#include "Controls/MouseDragTracker.h"
#include "CurveStrategy.h"

#include <QColor>
#include <QGraphicsWidget>
#include <QList>
#include <QPainterPath>
#include <QVariant>

// The rotary knob of decks, track heads and the transport: a value shown as a pointer and an
// arc on a 270-degree track, edited by vertical drags (200 pixels the whole travel, 1000 with
// Ctrl; Alt edits the modulation percentage). It reports edits by signal and writes nothing.
class DialGraphicsWidget : public QGraphicsWidget, public ControlSurfaceBindableRenderer
{
    Q_OBJECT
    Q_PROPERTY(float value READ value WRITE setValue)
public:
    explicit DialGraphicsWidget(const QColor& color, QGraphicsItem* parent = nullptr);
    // The bezel colour the dial was made with.
    QColor bezelColor() const { return mColor; }

    float value() const { return mValue; }
    // Degrees, 0 straight up, positive clockwise, -135 to +135.
    float valueAngle() const { return mValueAngle; }
    // Maps through the curve if there is a valid one, otherwise takes the value as a fraction of
    // the travel.
    float angleOfValue(float value) const;
    bool isIntegerValued() const { return mIntegerValued; }
    // Rounds the values reported by drags; setValue stores what it is given.
    void setIntegerValued(bool integerValued) { mIntegerValued = integerValued; }
    float modulationPercentage() const { return mModulationPercentage; }
    bool isInScope() const { return mInScope; }
    bool isDragging() const { return mDragTracker.isDragging(); }

    void setValue(float value);
    // Also resets the arc origin from the curve; null returns the dial to the plain 0 to 1 scale.
    void setCurveStrategy(const CurveStrategyPointer& curve);
    void setArcOriginValue(float value);
    void setReadOnly(bool readOnly);
    void setAutomated(bool automated);
    void setAutoMapped(bool autoMapped);
    void setModulated(bool modulated);
    void setInScope(bool inScope);
    void setKnobStyle(bool knobStyle);
    // The mixer's bezel (true) or the deck's.
    bool isKnobStyle() const { return mKnobStyle; }
    void setTrackWidth(float width);
    void setModulationPercentage(float percentage);
    void setModulationRange(float minimum, float maximum);
    // Each value is drawn as a line from the centre; an empty list removes the lines and the tint.
    void setAnalogousValues(const QList<QVariant>& values);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    QRectF controlRect() const override { return rect(); }
    QPainterPath highlightShape() const override;
    void paintHighlight(QPainter& painter) override;
    QGraphicsItem* controlItem() override { return this; }

signals:
    // Sent by drags only, not by setValue, so an owner can call setValue in its slot without a
    // loop.
    void valueChanged(float value);
    void hoverEnter();
    void hoverLeave();
    void mousePressed();
    void doubleClicked();
    // Sent for Alt drags with a percentage from the 0 to 100 curve; the stored percentage is
    // unchanged until it is set.
    void modulationPercentageEdited(float percentage);

protected:
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    void rebuildGeometry();
    QRectF trackSquare() const;
    QPainterPath pie(const QRectF& square, float fromAngle, float toAngle) const;
    QColor arcColor() const;

    MouseDragTracker mDragTracker;
    bool mIntegerValued = false;
    CurveStrategyPointer mCurve;
    float mValue = 0.0f;
    float mValueAngle = -135.0f;
    // Drag positions on the grids of 200 and 1000 steps, loaded on each press and kept in step at
    // a ratio of 1 to 5.
    int mCoarseStep = 0;
    int mFineStep = 0;
    // The value from which the arc is drawn towards the current one.
    float mArcOriginValue = 0.0f;
    float mArcOriginAngle = -135.0f;
    float mNotchValue = 0.0f;
    bool mKnobStyle = true;
    bool mHasNotch = false;
    QPointF mCentre;
    float mOuterRadius = 0.0f;
    float mKnobRadius = 0.0f;
    // Built around the origin and pointing straight up, unlike the track path, which is in item
    // coordinates.
    QPainterPath mPointerPath;
    QPainterPath mTrackPath;
    float mTrackWidth = 8.0f;
    QColor mColor;
    // A new dial is drawn dimmed until this is switched off. The flag affects the colours only.
    bool mReadOnly = true;
    bool mAutomated = false;
    bool mAutoMapped = false;
    bool mModulated = false;
    bool mInScope = true;
    float mModulationPercentage = 0.0f;
    int mFinePercentageStep = 0;
    int mCoarsePercentageStep = 0;
    // Cached angles in degrees, not values.
    float mModulationMinimumAngle = 0.0f;
    float mModulationMaximumAngle = 0.0f;
    // End points relative to the centre, so they stay valid when the dial is resized.
    QList<QPointF> mAnalogousOffsets;
};
