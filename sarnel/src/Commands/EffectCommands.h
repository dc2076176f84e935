#pragma once

#include "ManagedObjectPtr.h"
#include "Model/PluginInfo.h"
#include "SelectionCommand.h"

#include <QList>
#include <QString>

class EffectChain;
class Entity;
class MixerBus;
class MixerEffect;
class MixerSend;
class WorkspaceItem;

// The kinds of built-in effects, one bit each; the deck groups its effect menu by them.
enum BuiltInEffectCategory
{
    Standard = 1,
    Panner = 2,
    Meter = 4,
    Deprecated = 8,
};

// One built-in effect the deck offers: menu text, model class, the events browser's search
// term for effects of the class, and its category bits.
struct BuiltInEffectEntry
{
    QString displayName;
    QString className;
    QString searchQuery;
    int categories = 0;
};

// Copies of the built-in rows whose categories share a bit with the mask, in menu order; a
// mask of 0 gives every row.
QList<BuiltInEffectEntry> builtInEffectEntries(int categoryMask = 0);

// The effects among a selection command's objects, in selection order.
QList<MixerEffect*> selectedEffects(const SelectionCommand* command);
// The sends of the chain in chain order, those of nested chains at their place.
QList<MixerSend*> sendsInChain(const EffectChain* chain);
// The item's folder path, "/" and its name; the name alone at the top.
QString itemPathWithName(const WorkspaceItem* item);
// The groups above the bus ("Music/") directly followed by its name; "bus:/" before it is the bus's
// object path.
QString busPathText(const MixerBus* bus);
// The event whose mixer holds the bus; null for the project's buses (an event's input bus too).
ManagedObject* owningEventOfBus(const MixerBus* bus);
// True when the effect has an equivalent effect under the command's bulk editing.
bool hasEquivalentEffects(const Command* command, MixerEffect* effect);

// Puts one new effect into a chain at an index and, when every equivalent chain of the bulk
// edit is long enough, into those chains at the same index; one undo step.
class AddEffectCommand : public Command
{
    Q_OBJECT
public:
    // The index is kept within the chain's effects (the fader counts).
    AddEffectCommand(const QString& text, EffectChain* chain, int index, QObject* parent = nullptr);

    EffectChain* chain() const { return mChain; }
    int index() const { return mIndex; }
    QString text() const override { return mText; }
    bool canExecute() const override;

    virtual QString undoText() const;
    // A new effect for the chain, in the chain's model; null when none can be made.
    virtual ManagedObjectPtr createEffectFor(EffectChain* chain) = 0;
    // True when every equivalent chain holds at least `index` effects.
    virtual bool appliesToEquivalents() const;
    virtual bool hasBulkEditEquivalents() const;

protected:
    void doExecute() override;

private:
    QString mText;
    EffectChain* mChain;
    int mIndex;
};

// Adds one built-in effect, chosen by a row of the built-in table.
class AddBuiltInEffectCommand : public AddEffectCommand
{
public:
    AddBuiltInEffectCommand(const BuiltInEffectEntry& entry, EffectChain* chain, int index, QObject* parent = nullptr);
    bool canExecute() const override;
    ManagedObjectPtr createEffectFor(EffectChain* chain) override;
    const BuiltInEffectEntry& entry() const { return mEntry; }

private:
    BuiltInEffectEntry mEntry;
    Entity* mEntity = nullptr;
};

// Adds an effect of one loaded DSP plug-in.
class AddPluginEffectCommand : public AddEffectCommand
{
    Q_OBJECT
public:
    AddPluginEffectCommand(const PluginInfo& plugin, EffectChain* chain, int index, QObject* parent = nullptr);
    bool canExecute() const override;
    ManagedObjectPtr createEffectFor(EffectChain* chain) override;

private:
    PluginInfo mPlugin;
};

// "Bypass" of the selected effects and their equivalents: ticked while all are bypassed; a
// click sets the opposite of the tick on every one.
class SetBypassCommand : public CheckableCommand
{
    Q_OBJECT
public:
    explicit SetBypassCommand(const QList<MixerEffect*>& effects, QObject* parent = nullptr);
    QString text() const override;
    bool canExecute() const override;
    bool isChecked() const override;
    bool isCheckEnabled() const override { return true; }

protected:
    void doExecute() override;

private:
    QList<MixerEffect*> mEffects;
};

// Copies each selected effect into the equivalent chains of the bulk edit, at its own index.
// A fader carries its bus's automation, modulation and volume; a chain that already holds a
// matching effect there is overwritten only when the user ticks it.
class CopyEffectToAllCommand : public SelectionCommand
{
    Q_OBJECT
public:
    explicit CopyEffectToAllCommand(const QList<ManagedObject*>& objects, QObject* parent = nullptr);
    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;
};
