#pragma once

#include "Deck/DeckPanel.h"
#include "ManagedObjectPtr.h"

class EventAutomatableProperties;
class MixerGroup;

// The few top-level settings of an event: pitch, doppler, voices, stealing, cooldown, priority.
class EventMacrosPanel : public DeckPanel
{
public:
    EventMacrosPanel(EventAutomatableProperties* properties, QGraphicsItem* parent = nullptr);
    QObject* targetObject() const override;

private:
    ManagedObjectPtr mProperties;
};

// A group bus's (or the project master bus's) instance limit and stealing.
class MixerGroupMacrosPanel : public DeckPanel
{
public:
    MixerGroupMacrosPanel(MixerGroup* group, QGraphicsItem* parent = nullptr);
};

// A snapshot's intensity.
class SnapshotMacrosPanel : public DeckPanel
{
public:
    SnapshotMacrosPanel(EventAutomatableProperties* properties, QGraphicsItem* parent = nullptr);
    QObject* targetObject() const override;

private:
    ManagedObjectPtr mProperties;
};

// The "dopplerEnabled" button's two-state text icon.
QIcon dopplerButtonIcon();
