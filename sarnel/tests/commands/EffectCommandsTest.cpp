/*
 * Runs the commands that add, bypass and copy mixer effects, and judges them by the resulting
 * chains, the undo stack and the saved project files. The first test reads the table of built-in
 * effects and needs no project; the others work on events made through the shared fixture. Tests
 * of a bulk selection keep one order: build the events and their effects, call bulkEdit, assert
 * equivalentsReady, then run the command. Edits made before a test reads the undo count do not
 * matter, as steps are compared with a count taken just before the command.
 */
#include "BulkEditCommandsTestSupport.h"

#include "Commands/EffectCommands.h"
#include "Commands/CopyCommands.h"
#include "Model/AudioTrack.h"
#include "Model/AutomationTrack.h"
#include "Model/EventMixer.h"
#include "Model/LevelEffects.h"
#include "Model/MixerBusFader.h"
#include "Model/MixerInput.h"
#include "Model/Modulator.h"
#include "Model/PluginEffect.h"
#include "zevo_dsp_description.h"

#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstring>

namespace {

// Keeps the order of the entries, so a comparison with a literal list checks the order of the rows
// as well as their presence.
QStringList classNames(const QList<BuiltInEffectEntry>& entries)
{
    QStringList names;
    for (const BuiltInEffectEntry& entry : entries)
        names << entry.className;
    return names;
}

// Takes the name of each effect's model entity, not a display name. That lets a chain be compared
// with class names: the entry shown as "Zevo Compressor" appears here as "CompressorEffect".
QStringList entityNames(const EffectChain* chain)
{
    QStringList names;
    for (MixerEffect* effect : chain->effects())
        names << effect->entity()->name();
    return names;
}

// An unmatched name gives a default entry and no failure at this point, so a misspelt class shows
// up later, in the command built from it.
BuiltInEffectEntry entryNamed(const QString& className)
{
    for (const BuiltInEffectEntry& entry : builtInEffectEntries())
        if (entry.className == className)
            return entry;
    return BuiltInEffectEntry();
}

} // namespace

TEST(BuiltInEffectEntries, MasksPickRowsInMenuOrder)
{
    const QList<BuiltInEffectEntry> all = builtInEffectEntries(0);
    // A mask of 0 means no filter. The numbers below add up to it: 16 standard and panner rows, 5
    // deprecated ones, and the loudness meter as the one row left.
    ASSERT_EQ(all.size(), 22);
    EXPECT_EQ(all.first().displayName, "Zevo 3-EQ");
    EXPECT_EQ(all.first().searchQuery, "#query:(ThreeEQEffect)");
    EXPECT_EQ(all.last().displayName, "Zevo Loudness Meter");
    EXPECT_EQ(all.last().categories, int(Meter));
    for (const BuiltInEffectEntry& entry : all) {
        const int bits = entry.categories;
        // Compared with equality and not with a bit test, so a row that combined two categories
        // would fail. One category per row means that a row cannot turn up under two separate
        // masks.
        EXPECT_TRUE(bits == Standard || bits == Panner || bits == Meter || bits == Deprecated) << bits;
    }
    EXPECT_EQ(classNames(builtInEffectEntries(Deprecated)),
        (QStringList { "HighpassEffect", "HighpassSimpleEffect", "LowpassEffect", "LowpassSimpleEffect",
            "ParamEqEffect" }));
    const QStringList standardAndPanners = classNames(builtInEffectEntries(Standard | Panner));
    ASSERT_EQ(standardAndPanners.size(), 16);
    // Standard rows fill 0 to 13 and the two panners follow at 14 and 15, so this is the last
    // standard row. A joined mask keeps the table's order.
    EXPECT_EQ(standardAndPanners.value(13), "TremoloEffect");
    EXPECT_EQ(standardAndPanners.mid(14), (QStringList { "SpatialiserEffect", "ObjectSpatialiserEffect" }));
    EXPECT_FALSE(standardAndPanners.contains("LowpassEffect"));
}

TEST_F(BulkEditCommandsTest, BuiltInEffectsGoToTheIndexAndPannersOnlyToEventBuses)
{
    Event* event = newEvent(QStringLiteral("Shot"));
    MixerGroup* projectGroup = mixer()->createGroupBus(QStringLiteral("Music"));
    ASSERT_NE(projectGroup, nullptr);
    const BuiltInEffectEntry panner = entryNamed("SpatialiserEffect");
    struct Case
    {
        const char* where;
        EffectChain* chain;
        bool accepts;
    };
    // The panner and the index stay the same in all rows; what varies is the bus that owns the
    // chain. Being in an event is not enough, as the event's input bus refuses it too.
    const Case cases[] = {
        { "event group bus", chainOf(event), true },
        { "event master bus", event->mixer()->masterBus()->effectChain(), true },
        { "event input bus", event->mixerInput()->effectChain(), false },
        { "project group bus", projectGroup->effectChain(), false },
    };
    // Each command is a temporary that is asked but never executed, so no row changes a chain that
    // a later row uses.
    for (const Case& row : cases)
        EXPECT_EQ(AddBuiltInEffectCommand(panner, row.chain, 0).canExecute(), row.accepts) << row.where;

    // An unknown class makes a command that cannot run.
    BuiltInEffectEntry unknown = panner;
    unknown.className = QStringLiteral("NoSuchEffect");
    EXPECT_FALSE(AddBuiltInEffectCommand(unknown, chainOf(event), 0).canExecute());

    // An index past the end is the end.
    EffectChain* chain = chainOf(event);
    const QStringList before = entityNames(chain);
    AddBuiltInEffectCommand compressor(entryNamed("CompressorEffect"), chain, 99);
    // The index is already clamped in the constructor: 99 becomes the chain's length before
    // anything is executed.
    EXPECT_EQ(compressor.index(), before.size());
    EXPECT_EQ(compressor.text(), "Zevo Compressor");
    const int steps = undoStack()->count();
    compressor.execute();
    EXPECT_EQ(entityNames(chain), before + QStringList { "CompressorEffect" });
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Add Effect");
    // Before the fader.
    AddBuiltInEffectCommand(entryNamed("ChorusEffect"), chain, 0).execute();
    EXPECT_EQ(entityNames(chain).first(), "ChorusEffect");
}

TEST_F(BulkEditCommandsTest, AnEffectReachesEquivalentChainsOnlyWhenEachIsLongEnough)
{
    Event* a = newEvent(QStringLiteral("A"));
    Event* b = newEvent(QStringLiteral("B"));
    Event* c = newEvent(QStringLiteral("C"));
    // A and B get one effect more than C, which makes C's chain the shortest and lets the next
    // steps choose an index that C alone cannot take.
    appendEffect(chainOf(a), "ChorusEffect");
    appendEffect(chainOf(b), "ChorusEffect");
    bulkEdit({ a, b, c });
    // The count leaves out the chain that is asked about: three selected events give two
    // equivalents.
    ASSERT_TRUE(equivalentsReady(chainOf(a), EffectChain::staticMetaObject, 2));
    const int shortLength = chainOf(c)->effects().size();

    // C's chain is shorter than the index: only the shown chain gets the effect.
    std::unique_ptr<AddBuiltInEffectCommand> late(
        inContext(new AddBuiltInEffectCommand(entryNamed("DelayEffect"), chainOf(a), shortLength + 1)));
    late->execute();
    EXPECT_EQ(entityNames(chainOf(a)).last(), "DelayEffect");
    EXPECT_FALSE(entityNames(chainOf(b)).contains("DelayEffect"));
    EXPECT_FALSE(entityNames(chainOf(c)).contains("DelayEffect"));

    // An index every chain holds: all three, in one step.
    const int steps = undoStack()->count();
    std::unique_ptr<AddBuiltInEffectCommand> early(
        inContext(new AddBuiltInEffectCommand(entryNamed("FlangerEffect"), chainOf(a), 0)));
    early->execute();
    for (Event* event : { a, b, c })
        EXPECT_EQ(entityNames(chainOf(event)).first(), "FlangerEffect") << event->name().toStdString();
    // Three insertions make a single step, so the one undo below has to clear all three chains.
    EXPECT_EQ(undoStack()->count(), steps + 1);
    undoStack()->undo();
    for (Event* event : { a, b, c })
        EXPECT_FALSE(entityNames(chainOf(event)).contains("FlangerEffect"));
}

TEST_F(BulkEditCommandsTest, BypassOfAMixedSelectionBypassesAllAndIsMissingForAFader)
{
    Event* a = newEvent(QStringLiteral("A"));
    Event* b = newEvent(QStringLiteral("B"));
    MixerEffect* on = appendEffect(chainOf(a), "ChorusEffect");
    MixerEffect* off = appendEffect(chainOf(a), "DelayEffect");
    // B gets the same effects in the same order as A, so that each of A's two effects has a
    // counterpart at the same place.
    MixerEffect* onInB = appendEffect(chainOf(b), "ChorusEffect");
    appendEffect(chainOf(b), "DelayEffect");
    edit([&] { off->setBypass(true); });
    bulkEdit({ a, b });
    ASSERT_TRUE(equivalentsReady(on, MixerEffect::staticMetaObject, 1));

    auto* mixed = new SetBypassCommand({ on, off });
    QAction* action = addCommandAction(menu.get(), mixed);
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isCheckable());
    // One of the two effects is not bypassed, so the entry is unchecked, and triggering it
    // bypasses both instead of flipping each one.
    EXPECT_FALSE(action->isChecked());
    action->trigger();
    EXPECT_TRUE(on->bypass());
    EXPECT_TRUE(off->bypass());
    // This effect was never handed to the command; it is reached through the bulk selection.
    EXPECT_TRUE(onInB->bypass());
    EXPECT_EQ(undoStack()->undoText(), "Bypass");

    auto* both = new SetBypassCommand({ on, off });
    QAction* again = addCommandAction(menu.get(), both);
    ASSERT_NE(again, nullptr);
    // The check state comes from the effects as they are when the entry is made. Now that all are
    // bypassed it starts checked, and triggering it clears the bypass everywhere.
    EXPECT_TRUE(again->isChecked());
    again->trigger();
    EXPECT_FALSE(on->bypass());
    EXPECT_FALSE(off->bypass());
    EXPECT_FALSE(onInB->bypass());

    MixerEffect* fader = chainOf(a)->fader();
    ASSERT_NE(qobject_cast<MixerBusFader*>(fader), nullptr);
    // One fader is enough to refuse the whole list, although the other effect could be bypassed on
    // its own.
    EXPECT_EQ(addCommandAction(menu.get(), new SetBypassCommand({ on, fader })), nullptr);
    // A send that lost its return is invalid.
    MixerEffect* lost = appendEffect(chainOf(a), "MixerSend");
    ASSERT_TRUE(lost->isMissing());
    EXPECT_EQ(addCommandAction(menu.get(), new SetBypassCommand({ lost })), nullptr);
    // An empty list can run, because there is no effect in it to refuse.
    EXPECT_TRUE(SetBypassCommand({}).canExecute());
}

TEST_F(BulkEditCommandsTest, APluginEffectComesFromItsLoadedDescription)
{
    Event* event = newEvent(QStringLiteral("Shot"));
    ZEVO_DSP_DESCRIPTION description;
    // Clears every field that is not set below. It also keeps the name terminated, since strncpy
    // copies at most one byte less than the array holds and adds no terminator of its own to a
    // name that fills the space.
    std::memset(&description, 0, sizeof(description));
    std::strncpy(description.name, "Crusher", sizeof(description.name) - 1);
    description.numinputbuffers = 1;
    description.numoutputbuffers = 1;
    const PluginInfo crusher = PluginInfo::fromDescription(&description);
    EffectChain* chain = chainOf(event);
    // Read before the command runs: it serves as the index of the chain's end and as the base for
    // the size check afterwards.
    const int length = chain->effects().size();
    AddPluginEffectCommand command(crusher, chain, length);
    EXPECT_EQ(command.text(), "Crusher");
    ASSERT_TRUE(command.canExecute());
    command.execute();
    EXPECT_EQ(undoStack()->undoText(), "Add Effect");
    ASSERT_EQ(chain->effects().size(), length + 1);
    EXPECT_NE(qobject_cast<PluginEffect*>(chain->effects().last()), nullptr);
    // A default PluginInfo describes no plugin. The chain has just accepted one, so the refusal
    // comes from the description.
    EXPECT_FALSE(AddPluginEffectCommand(PluginInfo(), chain, 0).canExecute());
}

TEST_F(BulkEditCommandsTest, CopyingAFaderCarriesAutomationModulationAndVolumeWithoutAsking)
{
    Event* a = newEvent(QStringLiteral("A"));
    Event* b = newEvent(QStringLiteral("B"));
    Event* c = newEvent(QStringLiteral("C"));
    auto busOf = [](Event* event) { return qobject_cast<MixerBus*>(event->groupTracks().first()->bus()); };
    // A bus's automation lies on the track that shows it.
    auto automate = [&](MixerBus* bus, const QString& property) {
        ManagedObjectPtr made = createNewObject(bus, QStringLiteral("AutomationTrack"));
        // Held by the fixture as well, because the local pointer ends with the lambda while the
        // track is still needed.
        held.append(made);
        auto* track = qobject_cast<AutomationTrack*>(made.data());
        // A failure here returns from the lambda and not from the test; the size check after the
        // edit stops the test if A's track was not added.
        ASSERT_NE(track, nullptr);
        track->setAutomatedProperty(bus, property);
        bus->ownerTrack()->addAutomationTrack(track);
    };
    // Gives the three buses different starting points: A has the volume track to copy, B has a
    // pitch track that must give way, and C has no automation.
    edit([&] {
        busOf(a)->setVolume(-6.0f);
        automate(busOf(a), QStringLiteral("volume"));
        automate(busOf(b), QStringLiteral("pitch"));
    });
    ASSERT_EQ(busOf(a)->automationTracks().size(), 1);
    bulkEdit({ a, b, c });
    MixerEffect* fader = chainOf(a)->fader();
    ASSERT_TRUE(equivalentsReady(chainOf(a), EffectChain::staticMetaObject, 2));

    std::unique_ptr<CopyEffectToAllCommand> command(inContext(new CopyEffectToAllCommand({ fader })));
    ASSERT_TRUE(command->canExecute());
    const int steps = undoStack()->count();
    // Saved state from just before the copy, which the undo at the end has to reproduce.
    const QMap<QString, QByteArray> untouched = savedNow();
    {
        // An unexpected dialog would block execute() for good. The watcher closes it and records a
        // failure, so the test ends either way.
        ModalWatcher noDialog([](QWidget* modal) {
            ADD_FAILURE() << "a fader copy asked " << modal->windowTitle().toStdString();
            modal->close();
        });
        command->execute();
        EXPECT_EQ(noDialog.seen(), 0);
    }
    EXPECT_EQ(undoStack()->count(), steps + 1);
    for (Event* event : { b, c }) {
        MixerBus* bus = busOf(event);
        EXPECT_FLOAT_EQ(bus->volume(), -6.0f);
        // One track, and for the volume: B's pitch track was replaced and not kept beside the
        // copied one.
        ASSERT_EQ(bus->automationTracks().size(), 1) << event->name().toStdString();
        EXPECT_NE(bus->automationTrackForProperty(QStringLiteral("volume")), nullptr);
    }
    savedNow(); // Saved once done, so that the undo is a change since the save.
    undoStack()->undo();
    EXPECT_FLOAT_EQ(busOf(b)->volume(), 0.0f);
    EXPECT_NE(busOf(b)->automationTrackForProperty(QStringLiteral("pitch")), nullptr);
    EXPECT_TRUE(busOf(c)->automationTracks().isEmpty());
    expectSavedAs(untouched);
}

TEST_F(BulkEditCommandsTest, CopyingAnEffectAsksBeforeOverwritingMatchingOnes)
{
    Event* a = newEvent(QStringLiteral("A"));
    Event* b = newEvent(QStringLiteral("B"));
    Event* c = newEvent(QStringLiteral("C"));
    Event* d = newEvent(QStringLiteral("D"));
    auto* source = qobject_cast<CompressorEffect*>(appendEffect(chainOf(a), "CompressorEffect"));
    ASSERT_NE(source, nullptr);
    // B and C hold a compressor where A has its own, while D has none. So two chains have
    // something to overwrite and one simply lacks the effect.
    MixerEffect* inB = appendEffect(chainOf(b), "CompressorEffect");
    MixerEffect* inC = appendEffect(chainOf(c), "CompressorEffect");
    edit([&] { source->setThreshold(-30.0f); });
    const int index = source->indexInChain();
    bulkEdit({ a, b, c, d });
    ASSERT_TRUE(equivalentsReady(chainOf(a), EffectChain::staticMetaObject, 3));

    // Cancelling leaves every chain as it was and adds no step, copies to D included.
    const QStringList dBefore = entityNames(chainOf(d));
    const int steps = undoStack()->count();
    const QMap<QString, QByteArray> untouched = savedNow();
    QStringList listed;
    {
        std::unique_ptr<CopyEffectToAllCommand> command(inContext(new CopyEffectToAllCommand({ source })));
        ModalWatcher cancel([&](QWidget* modal) {
            auto* dialog = qobject_cast<CopyToAllDialog*>(modal);
            // Row texts are gathered here and compared after the command returns. No row starts
            // ticked, so accepting the dialog untouched would choose no effect to overwrite.
            ASSERT_NE(dialog, nullptr);
            for (int row = 0; row < dialog->listWidget()->count(); ++row) {
                listed << dialog->listWidget()->item(row)->text();
                EXPECT_EQ(dialog->listWidget()->item(row)->checkState(), Qt::Unchecked);
            }
            dialog->reject();
        });
        command->execute();
        EXPECT_EQ(cancel.seen(), 1);
    }
    const QString busName = qobject_cast<MixerBus*>(b->groupTracks().first()->bus())->name();
    // A row reads "event:bus". D is left out, as it has no matching effect to lose.
    EXPECT_EQ(listed, (QStringList { "B:" + busName, "C:" + busName }));
    EXPECT_EQ(undoStack()->count(), steps);
    EXPECT_EQ(entityNames(chainOf(d)), dBefore);
    // Compares pointers, so a replacement with equal settings would fail as well.
    EXPECT_EQ(chainOf(b)->effects().value(index), inB);
    expectSavedAs(untouched);

    // Ticking B overwrites B's only; D gets a copy without being asked.
    {
        std::unique_ptr<CopyEffectToAllCommand> command(inContext(new CopyEffectToAllCommand({ source })));
        ModalWatcher tickB([&](QWidget* modal) {
            auto* dialog = qobject_cast<CopyToAllDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            // Row 0 is B, by the order checked after the cancelled run.
            dialog->listWidget()->item(0)->setCheckState(Qt::Checked);
            dialog->accept();
        });
        command->execute();
        EXPECT_EQ(tickB.seen(), 1);
    }
    EXPECT_EQ(undoStack()->count(), steps + 1);
    auto* copyInB = qobject_cast<CompressorEffect*>(chainOf(b)->effects().value(index));
    ASSERT_NE(copyInB, nullptr);
    // Overwriting puts a new object in the place of the old one, so a pointer taken before the
    // copy no longer names the effect in the chain.
    EXPECT_NE(copyInB, inB);
    EXPECT_FLOAT_EQ(copyInB->threshold(), -30.0f);
    // Equal lengths show that the copy took the old effect's slot and was not inserted next to it.
    EXPECT_EQ(chainOf(b)->effects().size(), chainOf(a)->effects().size());
    EXPECT_EQ(chainOf(c)->effects().value(index), inC);
    auto* copyInD = qobject_cast<CompressorEffect*>(chainOf(d)->effects().value(index));
    ASSERT_NE(copyInD, nullptr);
    EXPECT_FLOAT_EQ(copyInD->threshold(), -30.0f);
    EXPECT_EQ(undoStack()->undoText(), "Copy Effect to All");

    // Undone and redone, the project saves as it did.
    QTemporaryDir first;
    // A second folder, so that the save after the redo cannot write over the files it is compared
    // with.
    QTemporaryDir second;
    const QMap<QString, QByteArray> before = savedFiles(project.get(), first.path());
    ASSERT_FALSE(before.isEmpty());
    undoStack()->undo();
    // Undo brings back the same object and not a copy of it, so older pointers name the chain's
    // effect again.
    EXPECT_EQ(chainOf(b)->effects().value(index), inB);
    EXPECT_EQ(entityNames(chainOf(d)), dBefore);
    expectSavedAs(untouched);
    undoStack()->redo();
    const QMap<QString, QByteArray> after = savedFiles(project.get(), second.path());
    // The loop below walks the earlier files, so a file that appeared only after the redo would
    // slip past it without this comparison of names.
    EXPECT_EQ(after.keys(), before.keys());
    for (auto file = before.cbegin(); file != before.cend(); ++file)
        EXPECT_EQ(after.value(file.key()), file.value()) << file.key().toStdString();
}
