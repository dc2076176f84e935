#pragma once

#include "Model/Bank.h"

#include <QHash>
#include <QSet>

class Mixer;
class MixerBus;
class MixerVCA;
class RuntimeAutomationScale;
class RuntimeBuiltInAutomationScales;
class RuntimeStrip;

// The one bank every project has; built first, and it also writes the strings bank of every
// bank whose runtime twin is valid. While in the object graph its twin carries the twins of
// the project mixer's master, group and return buses and of its VCAs.
class MasterBank : public Bank
{
    Q_OBJECT
public:
    Q_INVOKABLE MasterBank() = default;

    // Links the twins of the mixer's buses and VCAs and follows the mixer's changes from now on
    // (connecting once however often it is called).
    void attachToMixer();
    // The plug-ins of the bank's events and of the buses last linked.
    QSet<ManagedObject*> usedPlugins() const override;
    // The events, then the project's snapshots, which the bank carries without listing them.
    void loadEvents(int groupSize = 0, const std::function<void()>& groupLoaded = {}) override;

    // The buses and VCAs last linked to the twin.
    QList<MixerBus*> linkedBuses() const { return mGlobalBuses.keys(); }
    QList<MixerVCA*> linkedVCAs() const { return mVCAs.keys(); }
    // The project root's twin, whose automation scales the bank carries while in the graph.
    RuntimeBuiltInAutomationScales* projectScales() const;

    void enteredGraph() override;
    void leftGraph() override;

    QStringList builtFileNames() const override
    {
        return { name() + QStringLiteral(".bank"), name() + QStringLiteral(".strings.bank") };
    }

protected:
    RuntimeBank* createRuntimeBank() override;
    int afterBankWritten(const QDir& outputFolder) override;

private slots:
    // Bring the twin's strip links in line with the mixer's buses or VCAs; they also remove.
    void addGlobalBuses();
    // A bus routed to or from the project's mixer: an event's input bus is never a global one.
    void mixerBusChanged(MixerBus* bus);
    void addVCAs();
    void linkScale(RuntimeAutomationScale* scale);

private:
    Mixer* projectMixer() const;

    // Each with the twin it had when linked: a strip may be gone by the time it is unlinked,
    // and a twin that is gone has already left the link set.
    QHash<MixerBus*, RuntimeStrip*> mGlobalBuses;
    QHash<MixerVCA*, RuntimeStrip*> mVCAs;
};
