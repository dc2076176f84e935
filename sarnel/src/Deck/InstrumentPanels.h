#pragma once

#include "Deck/DeckPanel.h"
#include "ManagedObjectPtr.h"
#include "Panels/DialGridDeckPanel.h"

class ButtonGroupControl;
class EventSound;
class Module;
class SoundScatterer;

// An instrument's volume and pitch dials.
class SoundMasterDeckPanel : public DeckPanel
{
public:
    explicit SoundMasterDeckPanel(QObject* object, QGraphicsItem* parent = nullptr);
};

// A snapshot instrument's intensity dial; its unit shows the instrument's drawers.
class SnapshotMasterDeckPanel : public DeckPanel
{
    Q_OBJECT
public:
    explicit SnapshotMasterDeckPanel(Module* module, QGraphicsItem* parent = nullptr);
    QObject* targetObject() const override;

private:
    ManagedObjectPtr mModule;
};

// One dial per parameter of the event a nested-event instrument plays; hidden without any.
class EventSoundParametersDeckPanel : public DialGridDeckPanel
{
    Q_OBJECT
public:
    explicit EventSoundParametersDeckPanel(EventSound* sound, QGraphicsItem* parent = nullptr);
    QObject* targetObject() const override;

public slots:
    void updateParameterDials();

private:
    ManagedObjectPtr mEventSound;
};

// A scatterer's spawning settings: intervals, distances, polyphony, stealing and randomisation.
class SoundScattererDeckPanel : public DeckPanel
{
public:
    explicit SoundScattererDeckPanel(SoundScatterer* scatterer, QGraphicsItem* parent = nullptr);
    QObject* targetObject() const override;
    ButtonGroupControl* stealingControl() const { return mStealing; }

private:
    ManagedObjectPtr mScatterer;
    ButtonGroupControl* mStealing = nullptr;
};
