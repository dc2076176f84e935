#pragma once

#include "Deck/DeckPanel.h"
#include "Deck/ModulationDeckWidget.h"

class ManagedObject;
class Module;

// How an instrument starts late: a time delay within a range, or the next musical boundary.
// Only the section of the current delay type is shown; the hidden one takes no height.
class DelayAndQuantizationDeckWidget : public DeckPanel
{
    Q_OBJECT
public:
    explicit DelayAndQuantizationDeckWidget(Module* module, QGraphicsItem* parent = nullptr);
    ~DelayAndQuantizationDeckWidget() override;

    QGraphicsWidget* delaySection() const { return mDelaySection; }
    QGraphicsWidget* quantizationSection() const { return mQuantizationSection; }

public slots:
    void updateForDelayTypeChanged();

private:
    Module* mModule;
    QGraphicsWidget* mDelaySection;
    QGraphicsWidget* mQuantizationSection;
};

// The quantization buttons alone, for objects that only quantize.
class QuantizationDeckPanel : public DeckPanel
{
public:
    explicit QuantizationDeckPanel(QObject* object, QGraphicsItem* parent = nullptr);
};

// The section of quantization buttons: Off, the bars and the notes, all bound to the object's
// "quantizationInterval".
QGraphicsWidget* createQuantizationSection(DeckPanel* panel, QObject* object);

// How many voices of an instrument play at once and what a voice beyond them does.
class PolyphonyPanel : public DeckPanel
{
public:
    explicit PolyphonyPanel(QObject* instrument, QGraphicsItem* parent = nullptr);
};

// The root and the pitch at the minimum of an autopitch modulator.
class AutopitchModulatorPanel : public ModulationDeckWidget
{
public:
    explicit AutopitchModulatorPanel(ManagedObject* modulator, QGraphicsItem* parent = nullptr);
    ~AutopitchModulatorPanel() override;

    ManagedObject* modulator() const override { return mModulator; }

private:
    ManagedObject* mModulator;
};
