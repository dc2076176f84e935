/*
 * Adds, bypasses and copies mixer effects, and supplies the helpers that walk effect chains and
 * describe buses. Each command finds its further targets as the bulk-edit equivalents of its own
 * effect or chain and changes them inside one UndoMacroScope, so a run is one undo step. Adding is
 * split in two: the base command settles the chains and the index, while a subclass only makes the
 * effect through createEffectFor. Copying runs paste commands that share one PasteReport, and a
 * cancelled report cancels the whole macro.
 */
#include "Commands/EffectCommands.h"

#include "BulkEditModel.h"
#include "Commands/CopyCommands.h"
#include "Commands/PasteDestination.h"
#include "Commands/PasteReport.h"
#include "Model.h"
#include "Model/AudioTrack.h"
#include "Model/AutomationTrack.h"
#include "Model/EffectChain.h"
#include "Model/Event.h"
#include "Model/MixerBus.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerBusFader.h"
#include "Model/MixerEffect.h"
#include "Model/MixerSend.h"
#include "Model/Modulator.h"
#include "Model/NewObject.h"
#include "Model/WorkspaceItem.h"
#include "UndoMacroScope.h"

#include <QListWidget>

#include <algorithm>

namespace {

const QList<BuiltInEffectEntry>& builtInTable()
{
    // The lambda runs on the first call only; later calls return a reference to the same list,
    // which stays valid while the program runs.
    static const QList<BuiltInEffectEntry> table = [] {
        const struct {
            const char* className;
            const char* displayName;
            int categories;
        } rows[] = {
            { "ThreeEQEffect", "Zevo 3-EQ", Standard },
            { "ChannelMixEffect", "Zevo Channel Mix", Standard },
            { "ChorusEffect", "Zevo Chorus", Standard },
            { "CompressorEffect", "Zevo Compressor", Standard },
            { "ConvolutionReverbEffect", "Zevo Convolution Reverb", Standard },
            { "DistortionEffect", "Zevo Distortion", Standard },
            { "DelayEffect", "Zevo Delay", Standard },
            { "FlangerEffect", "Zevo Flanger", Standard },
            { "LimiterEffect", "Zevo Limiter", Standard },
            { "MultibandEqEffect", "Zevo Multiband EQ", Standard },
            { "PitchShifterEffect", "Zevo Pitch Shifter", Standard },
            { "SFXReverbEffect", "Zevo Reverb", Standard },
            { "TransceiverEffect", "Zevo Transceiver", Standard },
            { "TremoloEffect", "Zevo Tremolo", Standard },
            { "HighpassEffect", "Zevo Highpass", Deprecated },
            { "HighpassSimpleEffect", "Zevo Highpass Simple", Deprecated },
            { "LowpassEffect", "Zevo Lowpass", Deprecated },
            { "LowpassSimpleEffect", "Zevo Lowpass Simple", Deprecated },
            { "ParamEqEffect", "Zevo Parametric EQ", Deprecated },
            { "SpatialiserEffect", "Zevo 3D Panner", Panner },
            { "ObjectSpatialiserEffect", "Zevo 3D Object Panner", Panner },
            { "LoudnessMeter", "Zevo Loudness Meter", Meter },
        };
        QList<BuiltInEffectEntry> entries;
        for (const auto& row : rows) {
            const QString className = QString::fromLatin1(row.className);
            // The search term is built from the class name, so the row for DelayEffect gets
            // "#query:(DelayEffect)" and a new row needs just its three values.
            entries.append({ QString::fromLatin1(row.displayName), className,
                QStringLiteral("#query:(%1)").arg(className), row.categories });
        }
        return entries;
    }();
    return table;
}

void collectSends(const EffectChain* chain, QList<MixerSend*>& sends)
{
    // Depth first: a chain holding send A, a nested chain with send B, then send C gives A, B, C.
    for (MixerEffect* effect : chain->effects()) {
        if (auto* send = qobject_cast<MixerSend*>(effect))
            sends.append(send);
        else if (auto* nested = qobject_cast<EffectChain*>(effect))
            collectSends(nested, sends);
    }
}

// Runs one copy of `source` into the destination within the caller's undo step, sharing the
// report; a copy that cannot run is skipped.
void copyInto(ManagedObject* source, PasteDestination* destination, const QString& text, PasteReport* report)
{
    // The command is a local, so what outlasts this call is the change to the model and whatever
    // was noted in the caller's report.
    CopyPasteCommand copy(source, destination, text, report);
    if (copy.canExecute())
        copy.execute();
}

QString copyToAllLabel(MixerBus* bus)
{
    // Buses of different events often share a name, so an event's bus is shown with its event, as
    // in "Doors/Creak:Master".
    if (auto* event = qobject_cast<Event*>(owningEventOfBus(bus)))
        return QStringLiteral("%1:%2").arg(itemPathWithName(event), bus->uiName());
    return busPathText(bus);
}

template <typename T> QList<T*> sortedById(const QSet<T*>& set)
{
    // A set has no fixed order, so sorting by id makes the order of deletions and copies
    // repeatable. The list is also a copy, which lets callers delete the objects while they loop
    // over it.
    QList<T*> list = set.values();
    std::sort(list.begin(), list.end(), [](T* a, T* b) { return a->id() < b->id(); });
    return list;
}

} // namespace

QList<BuiltInEffectEntry> builtInEffectEntries(int categoryMask)
{
    QList<BuiltInEffectEntry> entries;
    for (const BuiltInEffectEntry& entry : builtInTable()) {
        // A mask of 3 keeps the rows marked Standard (1) or Panner (2) and drops those marked
        // Meter (4) or Deprecated (8).
        if (categoryMask == 0 || (entry.categories & categoryMask))
            entries.append(entry);
    }
    return entries;
}

QList<MixerEffect*> selectedEffects(const SelectionCommand* command)
{
    QList<MixerEffect*> effects;
    for (ManagedObject* object : command->objects()) {
        if (auto* effect = qobject_cast<MixerEffect*>(object))
            effects.append(effect);
    }
    return effects;
}

QList<MixerSend*> sendsInChain(const EffectChain* chain)
{
    QList<MixerSend*> sends;
    // collectSends dereferences its chain at once, so a null chain is stopped here and gives an
    // empty list.
    if (chain)
        collectSends(chain, sends);
    return sends;
}

QString itemPathWithName(const WorkspaceItem* item)
{
    if (!item)
        return QString();
    // Path "Music" and name "Intro" give "Music/Intro"; an empty path gives "Intro" without a
    // leading slash.
    const QString path = item->path();
    return path.isEmpty() ? item->name() : path + QLatin1Char('/') + item->name();
}

QString busPathText(const MixerBus* bus)
{
    // The path brings its own trailing slash, so none is added here, unlike in itemPathWithName.
    return bus ? bus->path() + bus->uiName() : QString();
}

ManagedObject* owningEventOfBus(const MixerBus* bus)
{
    // Goes from the bus to its owner track and on to the track's event; a missing link on the way
    // gives null.
    AudioTrack* track = bus ? bus->ownerTrack() : nullptr;
    return track ? track->event() : nullptr;
}

bool hasEquivalentEffects(const Command* command, MixerEffect* effect)
{
    return !command->bulkEditEquivalents<MixerEffect>(effect).isEmpty();
}

// An index past the end becomes the end: with three effects in the chain, 10 becomes 3. The size
// is read at construction, so the index is not adjusted if the chain changes before the command
// runs.
AddEffectCommand::AddEffectCommand(const QString& text, EffectChain* chain, int index, QObject* parent)
    : Command(nullptr, parent)
    , mText(text)
    , mChain(chain)
    , mIndex(chain ? std::min(index, int(chain->effects().size())) : index)
{
}

bool AddEffectCommand::canExecute() const
{
    return mChain != nullptr;
}

QString AddEffectCommand::undoText() const
{
    // One label serves for every kind of effect; the effect's own name is in text().
    return QStringLiteral("Add Effect");
}

bool AddEffectCommand::appliesToEquivalents() const
{
    const QList<EffectChain*> chains = bulkEditEquivalents<EffectChain>(mChain);
    // A chain with exactly mIndex effects passes, because the new effect can go at its end. For
    // index 2, chains of 2 and 5 effects pass, while one of 1 effect makes the answer false.
    // Without equivalents the answer is true.
    return std::all_of(
        chains.begin(), chains.end(), [this](EffectChain* chain) { return chain->effects().size() >= mIndex; });
}

bool AddEffectCommand::hasBulkEditEquivalents() const
{
    // Needed beside appliesToEquivalents, which is also true when there are no equivalents at all.
    return !bulkEditEquivalents<EffectChain>(mChain).isEmpty();
}

void AddEffectCommand::doExecute()
{
    UndoMacroScope macro(undoText());
    QList<EffectChain*> chains { mChain };
    // All or none: one equivalent chain that is too short keeps the effect out of the other
    // equivalents too, while the command's own chain still gets it.
    if (appliesToEquivalents())
        chains += bulkEditEquivalents<EffectChain>(mChain);
    // createEffectFor is called once per chain, so each chain receives an object made for it in
    // its own model.
    for (EffectChain* chain : chains) {
        // An effect that cannot be made (a plug-in without its description) is not inserted.
        const ManagedObjectPtr effect = createEffectFor(chain);
        if (auto* made = qobject_cast<MixerEffect*>(effect.data()))
            chain->insertEffect(mIndex, made);
    }
    setSucceeded(true);
}

// The entity is looked up once, in the model of the given chain. Without a chain or a model it
// stays null, and canExecute then answers false.
AddBuiltInEffectCommand::AddBuiltInEffectCommand(
    const BuiltInEffectEntry& entry, EffectChain* chain, int index, QObject* parent)
    : AddEffectCommand(entry.displayName, chain, index, parent)
    , mEntry(entry)
    , mEntity(chain && chain->model() ? chain->model()->entity(entry.className) : nullptr)
{
}

bool AddBuiltInEffectCommand::canExecute() const
{
    if (!AddEffectCommand::canExecute() || !mEntity)
        return false;
    // Panners place an event's sound in space: only buses of an event take one.
    if (mEntry.categories & Panner)
        return owningEventOfBus(chain()->mixerBus()) != nullptr;
    return true;
}

ManagedObjectPtr AddBuiltInEffectCommand::createEffectFor(EffectChain* target)
{
    // The target may be an equivalent chain instead of the one given at construction, so its model
    // is checked here again.
    if (!mEntity || !target || !target->model())
        return ManagedObjectPtr();
    const ManagedObjectPtr effect = createNewObject(target, mEntry.className);
    // An object that is not a mixer effect is given up here; the base command skips a null result
    // and goes on to the next chain.
    return qobject_cast<MixerEffect*>(effect.data()) ? effect : ManagedObjectPtr();
}

AddPluginEffectCommand::AddPluginEffectCommand(const PluginInfo& plugin, EffectChain* chain, int index, QObject* parent)
    : AddEffectCommand(plugin.productName(), chain, index, parent)
    , mPlugin(plugin)
{
}

bool AddPluginEffectCommand::canExecute() const
{
    return !mPlugin.isNull() && AddEffectCommand::canExecute();
}

ManagedObjectPtr AddPluginEffectCommand::createEffectFor(EffectChain* target)
{
    // The plug-in description builds the effect itself, so no entity is looked up as for built-in
    // effects.
    return target ? mPlugin.createPluginEffect(target) : ManagedObjectPtr();
}

SetBypassCommand::SetBypassCommand(const QList<MixerEffect*>& effects, QObject* parent)
    : CheckableCommand(nullptr, parent)
    , mEffects(effects)
{
}

QString SetBypassCommand::text() const
{
    return tr("Bypass");
}

bool SetBypassCommand::canExecute() const
{
    // One missing effect or one fader in the selection disables the command for the whole
    // selection.
    return std::none_of(mEffects.begin(), mEffects.end(),
        [](MixerEffect* effect) { return effect->isMissing() || qobject_cast<MixerBusFader*>(effect); });
}

bool SetBypassCommand::isChecked() const
{
    // A single effect that is not bypassed is enough to clear the tick.
    return std::all_of(mEffects.begin(), mEffects.end(), [](MixerEffect* effect) { return effect->bypass(); });
}

void SetBypassCommand::doExecute()
{
    UndoMacroScope macro(QStringLiteral("Bypass"));
    // A mixed selection becomes bypassed.
    const bool bypass = !isChecked();
    // The new state is settled before the loop, because isChecked would give other answers once
    // some effects have changed. With one of three effects bypassed, this run bypasses all three
    // and the next one clears all three.
    for (MixerEffect* effect : mEffects) {
        for (MixerEffect* each : withBulkEditEquivalents<MixerEffect>(effect))
            each->setBypass(bypass);
    }
    setSucceeded(true);
}

CopyEffectToAllCommand::CopyEffectToAllCommand(const QList<ManagedObject*>& objects, QObject* parent)
    : SelectionCommand(objects, parent)
{
    for (ManagedObject* object : objects)
        watchObject(object);
}

QString CopyEffectToAllCommand::text() const
{
    return tr("Copy Effect to All");
}

bool CopyEffectToAllCommand::canExecute() const
{
    // all_of is true for an empty list, so an empty selection has to be refused first.
    if (objects().isEmpty())
        return false;
    return std::all_of(objects().begin(), objects().end(), [this](ManagedObject* object) {
        auto* effect = qobject_cast<MixerEffect*>(object);
        return effect && effect->chain() && !bulkEditEquivalents<EffectChain>(effect->chain()).isEmpty();
    });
}

// Works in two passes for each selected effect. The first visits the equivalent chains, copies at
// once where no matching effect stands at the index, and collects the chains where one does. The
// second asks about the collected chains and replaces the effect in those the user ticks.
void CopyEffectToAllCommand::doExecute()
{
    UndoMacroScope macro(text());
    PasteReport report;
    const QString copyEffect = QStringLiteral("Copy Effect to All");
    for (MixerEffect* effect : selectedEffects(this)) {
        EffectChain* own = effect->chain();
        if (!own)
            continue;
        const int index = effect->indexInChain();
        // Chains that already hold a matching effect at the index, by label; a label listed
        // twice keeps one chain per entry.
        QStringList labels;
        // Grows in step with labels: row n of the dialog stands for matching.at(n), so an entry
        // must be added to both or to neither.
        QList<EffectChain*> matching;
        for (EffectChain* chain : bulkEditEquivalents<EffectChain>(own)) {
            MixerBus* bus = chain->mixerBus();
            // A fader is not pasted as an effect. What it stands for belongs to its bus, so the
            // target bus is overwritten here directly, without a question to the user.
            if (qobject_cast<MixerBusFader*>(effect)) {
                MixerBus* source = effect->mixerBus();
                if (!bus || !source)
                    continue;
                // The target's own tracks and modulators go first, since the source's copies would
                // otherwise be added beside them.
                for (AutomationTrack* track : sortedById(bus->automationTracks()))
                    track->deleteObject();
                for (Modulator* modulator : sortedById(bus->modulators()))
                    modulator->deleteObject();
                for (AutomationTrack* track : sortedById(source->automationTracks())) {
                    copyInto(track, new AutomatableObjectPasteDestination(bus->ownerTrack(), bus),
                        QStringLiteral("Copy Track to All"), &report);
                }
                for (Modulator* modulator : sortedById(source->modulators())) {
                    copyInto(modulator, new AutomatableObjectPasteDestination(bus->ownerTrack(), bus),
                        QStringLiteral("Copy Modulator to All"), &report);
                }
                // The volume is a plain value of the bus, so it is set without a paste. The index
                // handling below does not concern faders.
                bus->setVolume(source->volume());
                continue;
            }
            const QList<MixerEffect*> effects = chain->effects();
            // Null when the chain has no effect at the index, since QList::value gives a default
            // value beyond the end.
            MixerEffect* present = effects.value(index);
            if (present && effect->isEquivalentTo(present)) {
                labels.append(bus ? copyToAllLabel(bus) : QString());
                matching.append(chain);
            } else if (effects.size() >= index) {
                // Reached with a different effect at the index, or with none when the chain ends
                // exactly there. For index 3, a chain of 3 effects gets the copy, and a chain of 2
                // is left alone.
                copyInto(effect, new EffectChainPasteDestination(chain, present), copyEffect, &report);
            }
        }
        if (labels.isEmpty())
            continue;
        CopyToAllDialog dialog(labels, tr("bus"), tr("Copy Effect to All"), tr("a matching effect"), tr("effect"));
        // Rejecting the dialog ends the whole run and also cancels the copies already made for
        // effects earlier in the selection.
        if (dialog.exec() != QDialog::Accepted) {
            macro.cancel();
            setSucceeded(false);
            return;
        }
        for (int row = 0; row < dialog.listWidget()->count(); ++row) {
            if (dialog.listWidget()->item(row)->checkState() != Qt::Checked)
                continue;
            EffectChain* chain = matching.at(row);
            // The matching effect is deleted before the copy goes in, so the chain does not end up
            // with both.
            if (MixerEffect* replaced = chain->effects().value(index))
                replaced->deleteObject();
            // The effect at the index is looked up again, because the deleted one can no longer
            // mark the place. In a chain of EQ, Delay and fader with index 1, deleting Delay
            // brings the fader to index 1, and the copy is placed relative to it.
            copyInto(effect, new EffectChainPasteDestination(chain, chain->effects().value(index)), copyEffect, &report);
        }
    }
    // The report covers the pastes of all selected effects, so one cancelled paste takes back
    // everything, including changes to faders.
    if (report.isCancelled())
        macro.cancel();
    setSucceeded(!report.isCancelled());
}
