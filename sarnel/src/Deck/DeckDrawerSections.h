#pragma once

#include "Controls/ControlContext.h"

#include <QGraphicsWidget>
#include <QSet>

class AutomatableObject;
class DeckPanelsLayout;
class ManagedObject;
class Modulator;

// The modulation drawer's part for one object: a panel per modulator of the object (and of its
// plug-in's or nested event's parameters), rebuilt as modulators come and go; limited to the
// modulators of the filter's properties when it has any.
class ModulationSection : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    ModulationSection(AutomatableObject* object, const QSet<QByteArray>& propertyFilter);
    ~ModulationSection() override;

    AutomatableObject* object() const { return mObject; }
    DeckPanelsLayout* panelsLayout() const { return mPanels; }
    // Sorted by the name of the modulated property.
    QList<Modulator*> modulatorsToShow() const;

signals:
    void panelsChanged();

public slots:
    void updateModulationWidgets();

private:
    AutomatableObject* mObject;
    QSet<QByteArray> mFilter;
    DeckPanelsLayout* mPanels;
};

// The trigger-behaviour drawer's part for one object: for an instrument its conditions, delay
// and quantization, seek and polyphony panels; empty for anything else.
class TriggerBehaviourSection : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit TriggerBehaviourSection(ManagedObject* object);
    ~TriggerBehaviourSection() override;

    ManagedObject* object() const { return mObject; }
    DeckPanelsLayout* panelsLayout() const { return mPanels; }

private:
    ManagedObject* mObject;
    DeckPanelsLayout* mPanels;
};
