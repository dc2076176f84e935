#pragma once

#include "Controls/DataDropWidget.h"
#include "Controls/SinglePropertyControlGraphicsWidget.h"
#include "Deck/EffectsUnitPanel.h"
#include "Model/Ruler.h"

class ConvolutionReverbEffect;
class SimpleLabelGraphicsItem;

// A property's value as one line of text.
class ValueLabelControl : public SinglePropertyControlGraphicsWidget
{
public:
    enum TextStyle { Plain = 0, Placeholder = 1 };

    explicit ValueLabelControl(QGraphicsItem* parent = nullptr);

    SimpleLabelGraphicsItem* label() const { return mLabel; }
    // The text for the value and its style; the accessor's own text here.
    virtual QString valueText(const QVariant& value, TextStyle* style) const;

protected:
    void updateControlValue(const QVariant& value) override;

private:
    SimpleLabelGraphicsItem* mLabel;
};

// The impulse response's file name, or where to drop one.
class ImpulseFileLabel : public ValueLabelControl
{
public:
    QString valueText(const QVariant& value, TextStyle* style) const override;
};

// The impulse response's channel layout, read from the stored response's header.
class ImpulseFormatLabel : public ValueLabelControl
{
public:
    ImpulseFormatLabel();
    QString valueText(const QVariant& value, TextStyle* style) const override;
    static QString formatName(int channels);
};

// The time axis of the impulse response plot: ticks 50 pixels apart, labelled in ms or seconds.
class ImpulseResponseRuler : public Ruler
{
public:
    explicit ImpulseResponseRuler(QObject* parent = nullptr);

    double step(double position) const override;
    double minorStep(double position) const override;
    double resolution() const override;
    void drawGrid(QPainter* painter, const QRectF& rect, int spacing) const override;
    void drawLabels(QPainter* painter, const QRectF& rect) const override;
    // The major ticks within the range.
    QList<double> ticks() const;
    static QString labelText(double milliseconds);

    double drawOffset = 0;
};

// The drop zone of the impulse response that plots its level over time and darkens the trim.
class ImpulseResponseDropWidget : public DataDropWidget
{
public:
    explicit ImpulseResponseDropWidget(ConvolutionReverbEffect* effect, QGraphicsItem* parent = nullptr);

    ImpulseResponseRuler* ruler() const { return mRuler; }
    QRectF plotRect() const;
    double yOfLevel(double decibels) const;
    double xOfTime(double milliseconds) const;

    bool acceptsFile(const QString& path) const override;
    bool setDataFromFile(const QString& path) override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void updateRuler();

private:
    ConvolutionReverbEffect* effect() const;

    ImpulseResponseRuler* mRuler;
    QObject* mEffect;
};

// The convolution reverb's panel: the impulse response's file, layout and plot, the wet and dry
// levels, the link button and the output meter.
class ConvolutionReverbEffectPanel : public EffectsUnitPanel
{
public:
    explicit ConvolutionReverbEffectPanel(ConvolutionReverbEffect* effect, QGraphicsItem* parent = nullptr);
};
