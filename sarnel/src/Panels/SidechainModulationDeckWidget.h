#pragma once

#include "Deck/EffectsUnitPanel.h"
#include "Deck/ModulationDeckWidget.h"

#include <QList>
#include <QMap>

class AutomatableObject;
class MixerBus;
class MixerEffect;
class Sidechain;
class SidechainModulator;

// The side-chain walks of a mix: under a bus, its chain's effects in order (nested chains
// searched in place), then for a group bus the same for each routed bus that is not an event
// input, depth first.
QList<MixerEffect*> effectsUnderBus(MixerBus* bus);
QList<Sidechain*> sidechainsUnderBus(MixerBus* bus);
// The master bus above the bus that holds an effect, through the buses' outputs; none when a
// bus on the way has no output.
MixerBus* masterBusAbove(const MixerEffect* effect);
// The master bus of the mixer that holds a modulated object: a bus's own, or the event's.
MixerBus* masterBusOfObject(AutomatableObject* object);
// The labelled side-chain modulators an effect inside an event can drive, by label (a later
// namesake replaces an earlier one); empty outside an event.
QMap<QString, SidechainModulator*> candidateModulators(const MixerEffect* sidechain);
QString sidechainModulatorLabel(const SidechainModulator* modulator, const MixerBus* bus, const QString& owner);

// The deck panel of a side-chain effect: only its output meter; its unit's context menu
// connects the tap to effects that take a side-chain input and to side-chain modulators.
class SidechainPanel : public EffectsUnitPanel
{
    Q_OBJECT
public:
    explicit SidechainPanel(Sidechain* effect, QGraphicsItem* parent = nullptr);

    Sidechain* sidechain() const;
    void addContextMenuActions(QMenu* menu) override;
    void addConnectToEffectActions(QMenu* menu);
    void addConnectToModulatorActions(QMenu* menu);

public slots:
    // Connects or disconnects the object the sending action carries.
    void setTargets();
};

// The deck widget of a side-chain modulator: amount, attack and release dials and the threshold
// range; its context menu chooses the side-chains that feed it.
class SidechainModulationDeckWidget : public ModulationDeckWidget
{
    Q_OBJECT
public:
    // Anything but a side-chain modulator gives an empty widget.
    explicit SidechainModulationDeckWidget(ManagedObject* modulator, QGraphicsItem* parent = nullptr);
    ~SidechainModulationDeckWidget() override;

    ManagedObject* modulator() const override;
    // The menu a right click shows, owned by the caller.
    QMenu* createSidechainMenu();

public slots:
    void setSidechains();

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    SidechainModulator* mModulator;
};
