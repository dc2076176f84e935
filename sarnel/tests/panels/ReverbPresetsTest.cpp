// The reverb panel's dials and its preset table: every preset written in one undo step,
// snapshots scoped in within that step, unknown names ignored.
#include "PannerTestSupport.h"

#include "Deck/DialControl.h"
#include "Model/SFXReverbEffect.h"
#include "Model/Snapshot.h"
#include "Panels/SFXReverbEffectPanel.h"

namespace {

// Each test works on a reverb effect added to the fixture's group, with its panel placed in the
// scene and given the editor context. Presets are applied either as a user would, by letting the
// panel fill a context menu and triggering an entry, or by calling applyPreset with a name. The
// outcome is read back from the effect's properties and from the undo stack, whose count tells
// whether a choice made one step or none. The snapshot test hands the context over a second time
// once a snapshot is set.
class ReverbPresetsTest : public PannerTest
{
protected:
    void SetUp() override
    {
        PannerTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so the failure has
        // to be tested here before project is used.
        ASSERT_FALSE(HasFatalFailure());
        reverb = project->make<SFXReverbEffect>("SFXReverbEffect");
        ASSERT_NE(reverb, nullptr);
        {
            UndoMacroScope add(QStringLiteral("Add Effect"));
            group->effectChain()->addEffect(reverb);
        }
        panel = new SFXReverbEffectPanel(reverb);
        // The scene takes ownership of the panel, which is why the fixture keeps a plain pointer
        // and deletes nothing.
        scene->addItem(panel);
        panel->setContext(editorContext);
    }

    float value(const char* name) const { return reverb->floatPropertyValue(name); }

    QMenu* presetsMenu(QMenu& menu)
    {
        panel->addContextMenuActions(&menu);
        for (QAction* action : menu.actions()) {
            // Asking for a submenu first keeps a plain entry with the same text from being
            // returned as null.
            if (action->menu() && action->text() == QStringLiteral("Presets"))
                return action->menu();
        }
        return nullptr;
    }

    SFXReverbEffect* reverb = nullptr;
    SFXReverbEffectPanel* panel = nullptr;
};

TEST_F(ReverbPresetsTest, ThePanelHasThirteenDialsInTwoRows)
{
    const char* upper[] = { "decayTime", "HFDecayRatio", "lowShelfGain", "highCut", "wetLevel", "dryLevel" };
    const char* lower[] = { "earlyDelay", "lateDelay", "HFReference", "diffusion", "density", "lowShelfFrequency",
        "earlyLateMix" };
    panel->setGeometry(QRectF(QPointF(0, 0), panel->effectiveSizeHint(Qt::PreferredSize)));
    QCoreApplication::processEvents();
    // decayTime stands for the upper row; a dial counts as lower when its top edge lies strictly
    // below this one.
    const double topRow = panel->dial("decayTime")->geometry().top();
    for (const char* name : upper) {
        ASSERT_NE(panel->dial(name), nullptr) << name;
        EXPECT_EQ(panel->dial(name)->propertyAccessor()->propertyName(), QByteArray(name));
    }
    for (const char* name : lower) {
        ASSERT_NE(panel->dial(name), nullptr) << name;
        EXPECT_GT(panel->dial(name)->geometry().top(), topRow) << name;
    }
}

TEST_F(ReverbPresetsTest, TheMenuListsThe23PresetsAfterASeparator)
{
    QMenu menu;
    QMenu* presets = presetsMenu(menu);
    ASSERT_NE(presets, nullptr);
    // The separator and the Presets entry make two; the check also keeps first() off an empty
    // list.
    ASSERT_GE(menu.actions().size(), 2);
    EXPECT_TRUE(menu.actions().first()->isSeparator());
    QStringList names;
    for (QAction* action : presets->actions())
        names << action->text();
    const QStringList expected { "Generic", "Padded Cell", "Room", "Bathroom", "Living Room", "Stone Room",
        "Auditorium", "Concert Hall", "Cave", "Arena", "Hangar", "Carpetted Hallway", "Hallway", "Stone Corridor",
        "Alley", "Forest", "City", "Mountains", "Quarry", "Plain", "Parking Lot", "Sewer Pipe", "Underwater" };
    // Comparing whole lists pins the order and spelling as well as the number of presets.
    EXPECT_EQ(names, expected);
}

TEST_F(ReverbPresetsTest, EveryPresetIsOneUndoStepAndLeavesTheDryLevel)
{
    // A few rows of the table, typed in here; the rest must at least round-trip and undo.
    const QMap<QString, QMap<QByteArray, float>> known {
        { "Generic", { { "decayTime", 1500 }, { "earlyDelay", 7 }, { "highCut", 14500 }, { "wetLevel", -8 } } },
        { "Underwater", { { "wetLevel", 7 }, { "highCut", 500 }, { "earlyLateMix", 92 } } },
        { "Mountains", { { "earlyDelay", 300 }, { "diffusion", 27 }, { "wetLevel", -24 } } },
        { "Sewer Pipe", { { "density", 60 }, { "wetLevel", 1.2f } } },
    };
    edit([&] { reverb->setPropertyValue("dryLevel", -3.0f); });
    // Read back instead of assumed to be -3, so the later comparison does not depend on how the
    // property stores the number.
    const float dry = value("dryLevel");
    QMenu menu;
    QMenu* presets = presetsMenu(menu);
    ASSERT_NE(presets, nullptr);
    ASSERT_EQ(presets->actions().size(), 23);
    for (QAction* action : presets->actions()) {
        QMap<QByteArray, float> before;
        // Taken anew for each preset, because the redo at the end of a round leaves the previous
        // preset applied.
        for (const char* name : reverbPresetProperties())
            before[name] = value(name);
        const int steps = undoStack()->count();
        action->trigger();
        ASSERT_EQ(undoStack()->count(), steps + 1) << action->text().toStdString();
        // Commands count from 0, so the old count is the index of the new step: with 3 commands
        // before, the new one is number 3.
        EXPECT_EQ(undoStack()->text(steps), QStringLiteral("Set Reverb Effect Preset"));
        EXPECT_EQ(value("dryLevel"), dry);
        // A preset missing from the known rows yields an empty map, so this loop does nothing for
        // it.
        for (auto it = known.value(action->text()).cbegin(); it != known.value(action->text()).cend(); ++it)
            EXPECT_FLOAT_EQ(value(it.key().constData()), it.value()) << action->text().toStdString() << it.key().constData();
        QMap<QByteArray, float> applied;
        for (const char* name : reverbPresetProperties())
            applied[name] = value(name);
        undoStack()->undo();
        for (const char* name : reverbPresetProperties())
            EXPECT_EQ(value(name), before[name]) << action->text().toStdString() << name;
        undoStack()->redo();
        for (const char* name : reverbPresetProperties())
            EXPECT_EQ(value(name), applied[name]) << action->text().toStdString() << name;
    }
}

TEST_F(ReverbPresetsTest, AWrongCaseNameChangesNothing)
{
    const int steps = undoStack()->count();
    const float decay = value("decayTime");
    EXPECT_FALSE(panel->applyPreset("generic"));
    // Only the trailing space differs from a real name, so names are not trimmed either.
    EXPECT_FALSE(panel->applyPreset("Generic "));
    QAction stray(QStringLiteral("UNDERWATER"));
    QObject::connect(&stray, &QAction::triggered, panel, &SFXReverbEffectPanel::setPreset);
    // Here the name reaches the panel through the slot, with nothing but the action's text to
    // carry it.
    stray.trigger();
    EXPECT_EQ(undoStack()->count(), steps);
    EXPECT_EQ(value("decayTime"), decay);
}

TEST_F(ReverbPresetsTest, APresetScopesTheReverbIntoTheShownSnapshotInTheSameStep)
{
    Snapshot* snapshot = newSnapshot();
    ASSERT_NE(snapshot, nullptr);
    editorContext->setSnapshotInDeck(snapshot);
    editorContext->setSnapshotInView(snapshot);
    panel->setContext(editorContext);
    // Fetched after the context was handed over, so it is the accessor the dial uses with the
    // snapshot shown.
    PropertyAccessor* wet = panel->dial("wetLevel")->propertyAccessor();
    ASSERT_TRUE(wet->isScopable());
    // Without this starting state, finding the property scoped in later would prove nothing.
    ASSERT_FALSE(wet->isScopedIn());
    const float before = value("wetLevel");
    const int steps = undoStack()->count();
    ASSERT_TRUE(panel->applyPreset("Underwater"));
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_TRUE(wet->isScopedIn());
    EXPECT_FLOAT_EQ(wet->value().toFloat(), 7.0f);
    // A single undo has to take back both the value and the scoping.
    undoStack()->undo();
    EXPECT_FALSE(wet->isScopedIn());
    EXPECT_EQ(value("wetLevel"), before);
}

} // namespace
