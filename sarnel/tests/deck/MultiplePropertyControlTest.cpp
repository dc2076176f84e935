// Controls of several properties: their joint scope state, the scope-in at a gesture's start,
// and the context menu of one submenu per property.
#include "DeckTestSupport.h"

#include "AutomatablePropertyAccessor.h"
#include "Controls/MultiplePropertyControlGraphicsWidget.h"
#include "Model/MixerMaster.h"

#include <QMenu>
#include <QPointer>

namespace {

// Drives a control that holds several accessors at once, through a subclass that records each
// scope state it is told. The fixture puts a fresh control into the scene and gives it the editor
// context. The tests then add accessors and check the joint scope state, the menu and the undo
// step of a gesture. The recorded list shows that the control was notified, which isScopedIn()
// alone could not tell.
class PairControl : public MultiplePropertyControlGraphicsWidget
{
public:
    void updateControlForScopeChanged(bool allScopedIn) override { scopes.append(allScopedIn); }
    QList<bool> scopes;
};

// Flattens the menu depth first. Each level puts one more "> " before its texts, so an entry two
// levels down reads "> > Random". Checks are not part of the text.
QStringList visibleTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        texts << action->text();
        if (action->menu()) {
            for (const QString& inner : visibleTexts(action->menu()))
                texts << QStringLiteral("> ") + inner;
        }
    }
    return texts;
}

class MultiplePropertyControlTest : public DeckTest
{
protected:
    void SetUp() override
    {
        DeckTest::SetUp();
        // A fatal assertion leaves just the function it stands in, so a failed base SetUp() has to
        // be noticed here before its objects are used.
        ASSERT_FALSE(HasFatalFailure());
        editorContext->setEditorTypeInView(EditorContext::MultiTrackEditor);
        control = new PairControl;
        scene->addItem(control);
        control->setContext(editorContext);
    }

    PairControl* control = nullptr;
};

TEST_F(MultiplePropertyControlTest, WithoutAccessorsItIsScopedInAndOffersNothing)
{
    EXPECT_TRUE(control->isScopedIn());
    EXPECT_FALSE(control->hasAnalogousValues());
    const std::unique_ptr<QMenu> menu(control->createContextMenu());
    EXPECT_TRUE(visibleTexts(menu.get()).isEmpty());
}

TEST_F(MultiplePropertyControlTest, OneSubmenuPerPropertyWithEntries)
{
    SingleSound* sound = newSound();
    ASSERT_NE(sound, nullptr);
    control->addPropertyAccessor(sound->createPropertyAccessor("volume", nullptr));
    control->addPropertyAccessor(sound->createPropertyAccessor("pitch", nullptr));
    // A plain property has no entries: its submenu is left out.
    control->addPropertyAccessor(new PropertyAccessor(sound, "name"));
    const std::unique_ptr<QMenu> menu(control->createContextMenu());
    EXPECT_EQ(visibleTexts(menu.get()),
        (QStringList{"Volume", "> Add Automation", "> Add Modulation", "> > Random", "> > AHDSR", "> > Sidechain",
            "Pitch", "> Add Automation", "> Add Modulation", "> > Random", "> > AHDSR", "> > Sidechain"}));

    // A QPointer turns null when its object is destroyed, so it can still be asked after the
    // clear.
    QPointer<PropertyAccessor> first(control->propertyAccessors().first());
    control->clearPropertyAccessors();
    EXPECT_TRUE(first.isNull()) << "the control owns its accessors";
    EXPECT_TRUE(control->propertyAccessors().isEmpty());
}

TEST_F(MultiplePropertyControlTest, AGestureScopesEveryPropertyInAsOneStep)
{
    editorContext->setSnapshotInView(newSnapshot());
    control->setContext(editorContext);
    MixerBus* master = mixer->masterBus();
    control->addPropertyAccessor(master->createPropertyAccessor("volume", nullptr));
    control->addPropertyAccessor(master->createPropertyAccessor("pitch", nullptr));
    EXPECT_FALSE(control->isScopedIn());
    ASSERT_FALSE(control->scopes.isEmpty());
    EXPECT_FALSE(control->scopes.last());
    // Counted after the snapshot and the accessors are in place, so the difference is the
    // gesture's alone: two properties scoped in, one step.
    const int before = undoStack()->count();
    control->beginValueChange();
    EXPECT_TRUE(control->isScopedIn());
    EXPECT_TRUE(control->scopes.last()) << "the control hears of the scope change";
    EXPECT_EQ(undoStack()->count(), before + 1);
    // index() is the position of the next step to redo, so the step done last is at index() - 1.
    EXPECT_EQ(undoStack()->text(undoStack()->index() - 1), QStringLiteral("Scope In Control"));
}

} // namespace
