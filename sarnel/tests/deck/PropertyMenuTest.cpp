// The property context menu of controls per kind of accessor: its entries, their order and
// checks as built, what choosing them does, and the right click that opens it.
#include "DeckTestSupport.h"

#include "AutomatablePropertyAccessor.h"
#include "Controls/SinglePropertyControlGraphicsWidget.h"
#include "Editor/MixerStripPropertyFlipLogic.h"
#include "Menu.h"
#include "Model/AutomationTrack.h"
#include "Model/MixerMaster.h"
#include "Model/RandomizerModulator.h"
#include "UndoMacroScope.h"

#include <QApplication>
#include <QTimer>

namespace {

// Builds the context menu of one control with different accessors and editor settings, and
// compares a text form of it with the expected entries. The fixture puts the control into the
// scene; menuOf() sets an accessor and lists the menu, and choose() builds a menu and triggers one
// of its top entries. The model and the undo stack then show what the entry did. Entries and
// checks are those of the moment a menu is built, so tests build a new one after each change.
class PlainControl : public SinglePropertyControlGraphicsWidget
{
public:
    void updateControlValue(const QVariant& value) override { shown = value; }
    QVariant shown;
};

// The visible entries of a menu, submenu entries after "> ", checked ones with "[x] ",
// checkable unchecked ones with "[ ] ".
QStringList entries(QMenu* menu, const QString& prefix = QString())
{
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (!action->isVisible())
            continue;
        if (action->isSeparator()) {
            // A separator at the start or right after another is dropped, and the loop at the end
            // drops trailing ones. Separator, A, separator, separator, B, separator thus reads A,
            // -, B, so the expected lists don't depend on separators with nothing between them.
            if (!texts.isEmpty() && texts.last() != QLatin1String("-"))
                texts << QStringLiteral("-");
            continue;
        }
        // The check mark comes after the prefix, so a checked submenu entry reads "> [x] Random".
        // An entry that can't be checked gets no brackets at all.
        const QString check = !action->isCheckable() ? QString()
            : action->isChecked()                    ? QStringLiteral("[x] ")
                                                     : QStringLiteral("[ ] ");
        texts << prefix + check + action->text();
        // The submenu's entries follow their parent directly, with the prefix one level longer.
        // The inner call has already dropped its own trailing separators.
        if (auto* sub = action->menu())
            texts << entries(sub, prefix + QStringLiteral("> "));
    }
    while (!texts.isEmpty() && texts.last() == QLatin1String("-"))
        texts.removeLast();
    return texts;
}

// Finds a visible entry by its exact text, without check marks, or returns null. It does not look
// into submenus: for an entry there, find the parent first and search its menu().
QAction* entry(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->isVisible() && action->text() == text)
            return action;
    }
    return nullptr;
}

class PropertyMenuTest : public DeckTest
{
protected:
    void SetUp() override
    {
        DeckTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(mixer, nullptr);
        control = new PlainControl;
        // Covers 100 to 160 in both directions, so its centre is (130, 130), the point the
        // right-click test uses.
        control->setGeometry(QRectF(100, 100, 60, 60));
        scene->addItem(control);
        editorContext->setEditorTypeInView(EditorContext::MultiTrackEditor);
        // The control gets the context after the editor type is set. Tests that change the type or
        // the snapshot later call setContext() again.
        control->setContext(editorContext, ControlContext::SnapshotInView);
    }

    QStringList menuOf(PropertyAccessor* accessor)
    {
        // Tests also pass the accessor that is already set and go on using it, so setting the same
        // one again must leave it alive.
        control->setPropertyAccessor(accessor);
        const std::unique_ptr<Menu> menu(control->createContextMenu());
        return menu ? entries(menu.get()) : QStringList{QStringLiteral("<none>")};
    }

    // Chooses an entry of the control's menu as a click on it would.
    void choose(const QString& text)
    {
        const std::unique_ptr<Menu> menu(control->createContextMenu());
        // A failed assertion here ends choose() but not the calling test, which goes on to its own
        // checks.
        ASSERT_NE(menu, nullptr);
        QAction* action = entry(menu.get(), text);
        ASSERT_NE(action, nullptr) << text.toStdString();
        action->trigger();
    }

    // The text of the step done last. After an undo this is the step before the undone one.
    QString topText() const { return undoStack()->text(undoStack()->index() - 1); }

    PlainControl* control = nullptr;
};

TEST_F(PropertyMenuTest, EntriesPerKindOfAccessor)
{
    MixerBus* master = mixer->masterBus();
    // The randomizer sits on the bus volume before the table runs. That is why the volume rows of
    // the bus have Random checked and offer "Remove All Modulation", while its pitch row has
    // neither.
    RandomizerModulator* randomizer = nullptr;
    {
        UndoMacroScope edit(QStringLiteral("Add Modulator"));
        randomizer = project->make<RandomizerModulator>("RandomizerModulator");
        ASSERT_NE(randomizer, nullptr);
        randomizer->attachTo(bus, QStringLiteral("volume"));
    }
    // Accessor and context are functions, so that they run in their row's turn and not while the
    // table is built. The context function runs first, and the accessor is created under the
    // settings it made. Those settings stay in force for the rows after it.
    struct Case
    {
        const char* name;
        std::function<PropertyAccessor*()> accessor;
        std::function<void()> context;
        QStringList expected;
    };
    const Case cases[] = {
        {"plain", [&] { return new PropertyAccessor(bus, "name"); }, [] {}, {}},
        {"automatable, with a randomizer", [&] { return bus->createPropertyAccessor("volume", nullptr); }, [] {},
            {"Add Automation", "Add Modulation", "> [x] Random", "> [ ] AHDSR", "> [ ] Sidechain", "-",
                "Remove All Modulation"}},
        {"automatable, unmodulated", [&] { return bus->createPropertyAccessor("pitch", nullptr); }, [] {},
            {"Add Automation", "Add Modulation", "> [ ] Random", "> [ ] AHDSR", "> [ ] Sidechain"}},
        {"modulator's own property", [&] { return randomizer->createPropertyAccessor("amount", nullptr); }, [] {},
            {QStringLiteral("Add Automation"), QStringLiteral("-"), QStringLiteral("Remove Modulator")}},
        {"mixer", [&] { return bus->createPropertyAccessor("volume", nullptr); },
            [&] { editorContext->setEditorTypeInView(EditorContext::MixingDeskEditor); },
            {"Add Automation", "Add Modulation", "> [x] Random", "> [ ] AHDSR", "> [ ] Sidechain", "-",
                "Remove All Modulation", "-", "[ ] Flip To Faders"}},
        {"snapshot", [&] { return master->createPropertyAccessor("volume", nullptr); },
            [&] {
                // The mixer row before this one left the mixing desk set, where the flip entry is
                // offered, so the editor type is set back.
                editorContext->setEditorTypeInView(EditorContext::MultiTrackEditor);
                editorContext->setSnapshotInView(newSnapshot());
            },
            {"Add Automation", "Add Modulation", "> [ ] Random", "> [ ] AHDSR", "> [ ] Sidechain", "-",
                "[ ] Scope In"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.context();
        // Handed over again for each row, as the row may just have changed the editor type or the
        // snapshot.
        control->setContext(editorContext, ControlContext::SnapshotInView);
        EXPECT_EQ(menuOf(c.accessor()), c.expected);
    }
    // Without an accessor there is no menu object at all, unlike the empty menu of a plain
    // property.
    control->setPropertyAccessor(nullptr);
    EXPECT_EQ(control->createContextMenu(), nullptr);
}

TEST_F(PropertyMenuTest, AutomationEntryAddsThenRemovesTheTrack)
{
    SingleSound* sound = newSound();
    ASSERT_NE(sound, nullptr);
    auto* volume = qobject_cast<AutomatablePropertyAccessor*>(sound->createPropertyAccessor("volume", nullptr));
    control->setPropertyAccessor(volume);
    choose(QStringLiteral("Add Automation"));
    // The accessor was made before the track, so it has to find the track in the current model
    // state.
    ASSERT_NE(volume->automationTrack(), nullptr);
    EXPECT_EQ(topText(), QStringLiteral("Add Automation"));
    EXPECT_EQ(menuOf(volume),
        (QStringList{"Remove Automation", "Add Modulation", "> [ ] Random", "> [ ] AHDSR", "> [ ] Sidechain"}));
    // The entry has changed its text with the state: the same property offers either adding or
    // removing.
    choose(QStringLiteral("Remove Automation"));
    EXPECT_EQ(volume->automationTrack(), nullptr);
    EXPECT_EQ(topText(), QStringLiteral("Remove Automation"));
    undoStack()->undo();
    EXPECT_NE(volume->automationTrack(), nullptr);
}

TEST_F(PropertyMenuTest, AddModulationEntriesAddAndRemoveTheirKind)
{
    auto* volume = qobject_cast<AutomatablePropertyAccessor*>(bus->createPropertyAccessor("volume", nullptr));
    control->setPropertyAccessor(volume);
    ASSERT_TRUE(volume->isModulatable());
    // The drawer is closed first, since otherwise the later check could pass without the entry
    // having opened it.
    bus->setUiModulationDrawerVisible(false);
    // choose() looks at the top level alone, so the submenu is walked by hand here.
    const std::unique_ptr<Menu> menu(control->createContextMenu());
    QAction* submenu = entry(menu.get(), QStringLiteral("Add Modulation"));
    ASSERT_NE(submenu, nullptr);
    ASSERT_NE(submenu->menu(), nullptr);
    QAction* ahdsr = entry(submenu->menu(), QStringLiteral("AHDSR"));
    ASSERT_NE(ahdsr, nullptr);
    ahdsr->trigger();
    ASSERT_EQ(volume->modulators().size(), 1);
    // The entry reads "AHDSR" but the class is ADSRModulator. The QByteArray makes this a
    // comparison of text and not of pointers.
    EXPECT_EQ(volume->modulators().first()->metaObject()->className(), QByteArray("ADSRModulator"));
    EXPECT_EQ(topText(), QStringLiteral("Add AHDSR Modulator"));
    EXPECT_TRUE(bus->boolPropertyValue("uiModulationDrawerVisible")) << "adding opens the drawer";
    EXPECT_EQ(menuOf(volume),
        (QStringList{"Add Automation", "Add Modulation", "> [ ] Random", "> [x] AHDSR", "> [ ] Sidechain", "-",
            "Remove All Modulation"}));

    // The checked kind is removed again.
    const std::unique_ptr<Menu> again(control->createContextMenu());
    // Choosing a checked kind removes it, so the same entry works as a switch. It needs the new
    // menu, whose check reflects the modulator just added.
    entry(entry(again.get(), QStringLiteral("Add Modulation"))->menu(), QStringLiteral("AHDSR"))->trigger();
    EXPECT_TRUE(volume->modulators().isEmpty());
    EXPECT_EQ(topText(), QStringLiteral("Remove AHDSR Modulator"));
    undoStack()->undo();
    EXPECT_EQ(volume->modulators().size(), 1);
}

TEST_F(PropertyMenuTest, FlipToFadersTogglesTheMixerFlipWithoutAStep)
{
    editorContext->setEditorTypeInView(EditorContext::MixingDeskEditor);
    control->setContext(editorContext);
    PropertyAccessor* volume = bus->createPropertyAccessor("volume", nullptr);
    control->setPropertyAccessor(volume);
    MixerStripPropertyFlipLogic* flip = editorContext->propertyFlipLogic();
    // The flip is kept by the editor context's flip logic, so neither turning it on nor off may
    // add an undo step.
    const int steps = undoStack()->count();
    choose(QStringLiteral("Flip To Faders"));
    EXPECT_TRUE(flip->isFlipped(bus, "volume"));
    // The temporary unique_ptr lives until the end of the full expression, so the menu still
    // exists while its entries are read.
    EXPECT_TRUE(entries(std::unique_ptr<Menu>(control->createContextMenu()).get())
                    .contains(QStringLiteral("[x] Flip To Faders")));
    choose(QStringLiteral("Flip To Faders"));
    EXPECT_FALSE(flip->isFlipped());
    EXPECT_EQ(undoStack()->count(), steps);
}

TEST_F(PropertyMenuTest, ScopeEntryScopesInAndOut)
{
    editorContext->setSnapshotInView(newSnapshot());
    control->setContext(editorContext);
    PropertyAccessor* volume = mixer->masterBus()->createPropertyAccessor("volume", nullptr);
    control->setPropertyAccessor(volume);
    // Ensures that the first choice scopes in. From the other state the same entry would scope
    // out.
    ASSERT_FALSE(volume->isScopedIn());
    choose(QStringLiteral("Scope In"));
    EXPECT_TRUE(volume->isScopedIn());
    EXPECT_EQ(topText(), QStringLiteral("Scope In Volume"));
    EXPECT_TRUE(menuOf(volume).contains(QStringLiteral("[x] Scope In")));
    // The entry keeps the text "Scope In" in both states and shows the state by its check. The
    // undo text does change, to "Scope Out Volume".
    choose(QStringLiteral("Scope In"));
    EXPECT_FALSE(volume->isScopedIn());
    EXPECT_EQ(topText(), QStringLiteral("Scope Out Volume"));
}

TEST_F(PropertyMenuTest, RemoveModulatorDeletesTheRandomizer)
{
    RandomizerModulator* randomizer = nullptr;
    {
        UndoMacroScope edit(QStringLiteral("Add Modulator"));
        randomizer = project->make<RandomizerModulator>("RandomizerModulator");
        randomizer->attachTo(bus, QStringLiteral("volume"));
    }
    // This accessor is not handed to the control, so the test owns it. It watches the modulators
    // of the volume, while the control shows the randomizer's own "amount".
    auto volume = std::unique_ptr<AutomatablePropertyAccessor>(
        qobject_cast<AutomatablePropertyAccessor*>(bus->createPropertyAccessor("volume", nullptr)));
    ASSERT_EQ(volume->modulators().size(), 1);
    control->setPropertyAccessor(randomizer->createPropertyAccessor("amount", nullptr));
    choose(QStringLiteral("Remove Modulator"));
    EXPECT_EQ(topText(), QStringLiteral("Remove Modulator"));
    EXPECT_TRUE(volume->modulators().isEmpty());
}

TEST_F(PropertyMenuTest, ARightClickOpensTheMenuOnlyWhenItHasEntries)
{
    control->setPropertyAccessor(bus->createPropertyAccessor("volume", nullptr));
    QStringList seen;
    // Queued before the click, so that it runs once events are processed with the menu open, even
    // if opening the menu blocks in a loop of its own. It notes the entries and closes the popup.
    QTimer::singleShot(0, [&] {
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            seen = entries(popup);
            popup->close();
        }
    });
    QTest::mouseClick(window(), Qt::RightButton, {}, windowPoint(QPointF(130, 130)));
    // Gives the timer a chance to run if the click has not done so, while the locals it captured
    // by reference still exist.
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, (QStringList{"Add Automation", "Add Modulation", "> [ ] Random", "> [ ] AHDSR", "> [ ] Sidechain"}));

    // A plain property has nothing to offer: no menu opens.
    control->setPropertyAccessor(new PropertyAccessor(bus, "name"));
    // The first timer fired once, so a second one is needed. This time a popup of whatever kind
    // counts as opened.
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (auto* popup = QApplication::activePopupWidget()) {
            opened = true;
            popup->close();
        }
    });
    QTest::mouseClick(window(), Qt::RightButton, {}, windowPoint(QPointF(130, 130)));
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
}

} // namespace
