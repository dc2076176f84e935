#pragma once

#include "Controls/MultiplePropertyControlGraphicsWidget.h"
#include "CurveShape.h"
#include "Deck/ModulationDeckWidget.h"
#include "EventEditor/CurvePointGraphicsItem.h"

class ADSRModulator;
class PropertyAccessor;

// A draggable point of the envelope. Its shape is that of the segment it starts; while pressed
// its centre is clamped into its drag bounds.
class ADSRCurvePoint : public CurvePointGraphicsItem
{
    Q_OBJECT
public:
    explicit ADSRCurvePoint(QGraphicsItem* parent = nullptr);

    bool isSCurve() const override { return false; }
    // A double click on a handle resets the segment to its plain shape.
    void setSCurve(bool sCurve) override;
    float curveShape() const override { return mShape.shape(); }
    void setCurveShape(float shape) override;
    CurveShape effectiveCurveShape() const override { return mShape; }

    QPointF centre() const { return pos() + boundingRect().center(); }
    // Places the point from the model: no signals.
    void place(const QPointF& centre);
    void placeShape(float shape);

    ADSRCurvePoint* nextPoint = nullptr;
    bool lockX = false;
    bool lockY = false;
    QRectF dragBounds;
    bool visible = true;
    bool updating = false;
    bool pressed = false;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void beginEdit();
    void positionChanged();

public slots:
    void updateControlPointPosition();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    CurveShape mShape;
};

// The envelope of an AHDSR modulator drawn over its time and level scales. Margins of 6 on
// every side, a value band of 90 pixels; a segment of width W = (width - 12) / 4.2 spans
// 0 to 60 s (1 s at 0.4 W, 10 s at 0.8 W).
class ADSRWidget : public MultiplePropertyControlGraphicsWidget
{
    Q_OBJECT
public:
    explicit ADSRWidget(ADSRModulator* modulator, QGraphicsItem* parent = nullptr);
    ~ADSRWidget() override;

    ADSRModulator* modulator() const { return mModulator; }
    double segmentWidth() const;
    // Time (ms) to distance and back, over one segment width.
    double distanceOfTime(double milliseconds) const;
    double timeOfDistance(double distance) const;
    // Level to y and back.
    double yOfLevel(double level) const;
    double levelOfY(double y) const;
    // The centres of P0 (initial) to P5 (release end) from the current values.
    QList<QPointF> pointCentres() const;
    PropertyAccessor* accessor(const QByteArray& property) const;
    // P0 to P5.
    ADSRCurvePoint* point(int index) const { return mPoints[index]; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void beginInitialValueEdit();
    void updateInitialValue();
    void updateAttackShape();
    void beginAttackTimeAndPeakValueEdit();
    void updateAttackTimeAndPeakValue();
    void beginHoldTimeAndPeakValueEdit();
    void updateHoldTimeAndPeakValue();
    void updateDecayShape();
    void beginDecayTimeAndSustainValueEdit();
    void updateDecayTimeAndSustainValue();
    void updateReleaseShape();
    void beginReleaseTimeEdit();
    void updateReleaseTime();
    void updatePointPositionsAndCurves();

private:
    double value(const QByteArray& property) const;
    // Bounds a point's drag to one segment from its start, and starts the accessors' edits.
    void beginPointEdit(int index, double left, double top, double bottom, const QList<QByteArray>& properties);
    // One merging step per gesture: the values in order.
    void setValues(const QString& text, const QList<QPair<QByteArray, QVariant>>& values);

    ADSRModulator* mModulator;
    ADSRCurvePoint* mPoints[6];
};

// An AHDSR modulator's panel: the envelope editor over number boxes for the times and levels.
class ADSRModulatorPanel : public ModulationDeckWidget
{
public:
    explicit ADSRModulatorPanel(ADSRModulator* modulator, QGraphicsItem* parent = nullptr);

    ADSRWidget* envelope() const { return mWidget; }
    ManagedObject* modulator() const override;

private:
    ADSRWidget* mWidget;
};
