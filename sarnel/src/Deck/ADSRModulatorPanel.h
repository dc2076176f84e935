#pragma once

#include "Controls/MultiplePropertyControlGraphicsWidget.h"
#include "Deck/ModulationDeckWidget.h"

class ADSRModulator;
class PropertyAccessor;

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

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void updatePointPositionsAndCurves();

private:
    double value(const QByteArray& property) const;

    ADSRModulator* mModulator;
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
