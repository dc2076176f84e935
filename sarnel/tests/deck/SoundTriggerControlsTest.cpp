// The "Async" and "Cut" switches of instruments: which shows for which instrument, and
// switching "Async" shows or hides "Cut" at once.
#include "DeckTestSupport.h"

#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Deck/DeckControls.h"
#include "Deck/SoundTriggerControls.h"
#include "Entity.h"
#include "Model/GameParameter.h"

namespace {

// Sets the two switches on modules of several kinds and reads back which are shown. instrument()
// builds a module with its track and parameter relationships from the base fixture's event. One
// test passes such modules in turn to a single set of controls; the other puts the controls into
// the scene and clicks "Async" there. Together they cover the state read when a module is set and
// the changes that follow while it is shown.
class SoundTriggerControlsTest : public DeckTest
{
protected:
    enum Axis { OnTimeline, OnGameParameter, Nowhere };

    // Makes a module of the named class inside one undo macro. OnTimeline uses the event's own
    // timeline, OnGameParameter adds a new parameter at each call, and Nowhere leaves the module
    // without the relationship.
    Module* instrument(const char* kind, Axis axis)
    {
        UndoMacroScope edit(QStringLiteral("Add"));
        Event* owner = event;
        Parameter* parameter = nullptr;
        if (axis == OnTimeline) {
            parameter = owner->timeline();
        } else if (axis == OnGameParameter) {
            auto* game = project->make<GameParameter>("GameParameter");
            game->setNameAndRange(QStringLiteral("Speed"), 0.0f, 10.0f);
            owner->insertParameter(owner->parameters().size(), game);
            parameter = game;
        }
        // Created by class name as the common base, then cast. A class that is no Module gives
        // null, which the tests assert against.
        auto* module = qobject_cast<Module*>(project->make<ManagedObject>(kind));
        if (!module)
            return nullptr;
        if (!owner->groupTracks().isEmpty())
            module->addRelationshipDestination("audioTrack", owner->groupTracks().first());
        if (parameter)
            module->addRelationshipDestination("parameter", parameter);
        return module;
    }
};

TEST_F(SoundTriggerControlsTest, EachSwitchShowsWhereItMeansSomething)
{
    // On the timeline, single, multi and programmer sounds show "Async", and "Cut" joins it once
    // they are async. On a game parameter, and for a nested event on the timeline, "Cut" shows
    // without "Async". Without a parameter neither shows.
    const struct
    {
        const char* name;
        const char* kind;
        Axis axis;
        bool async;
        bool asyncShown;
        bool cutShown;
    } cases[] = {
        {"single sound on the timeline", "SingleSound", OnTimeline, false, true, false},
        {"the same, async", "SingleSound", OnTimeline, true, true, true},
        {"multi sound on the timeline", "MultiSound", OnTimeline, false, true, false},
        {"programmer sound, async", "ProgrammerSound", OnTimeline, true, true, true},
        {"single sound on a game parameter", "SingleSound", OnGameParameter, false, false, true},
        {"nested-event sound on the timeline", "EventSound", OnTimeline, false, false, true},
        {"scatterer on a game parameter", "SoundScatterer", OnGameParameter, false, false, true},
        {"a sound without a parameter", "SingleSound", Nowhere, false, false, false},
    };
    // One set of controls serves all rows, so each row also checks that nothing is left from the
    // last: the second shows both switches, the third must hide "Cut" again.
    SoundTriggerControls controls;
    controls.setContext(editorContext);
    EXPECT_FALSE(controls.isAsyncShown());
    EXPECT_FALSE(controls.isCutShown());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Module* module = instrument(c.kind, c.axis);
        ASSERT_NE(module, nullptr);
        // Set before the module is handed over, so this checks the state read by setModule() and
        // not a later change.
        if (c.async) {
            UndoMacroScope edit(QStringLiteral("Async"));
            module->setPropertyValue("isAsync", true);
        }
        controls.setModule(module);
        EXPECT_EQ(controls.isAsyncShown(), c.asyncShown);
        EXPECT_EQ(controls.isCutShown(), c.cutShown);
    }
    // Without a module both switches hide and let go of their accessors.
    controls.setModule(nullptr);
    EXPECT_FALSE(controls.isAsyncShown());
    EXPECT_FALSE(controls.isCutShown());
    EXPECT_EQ(controls.asyncButton()->propertyAccessor(), nullptr);
    EXPECT_EQ(controls.cutButton()->propertyAccessor(), nullptr);
}

TEST_F(SoundTriggerControlsTest, SwitchingAsyncShowsAndHidesCutAtOnce)
{
    Module* sound = instrument("SingleSound", OnTimeline);
    ASSERT_NE(sound, nullptr);
    auto* controls = new SoundTriggerControls;
    scene->addItem(controls);
    controls->setPos(40, 40);
    controls->setContext(editorContext);
    controls->setModule(sound);
    // No layout sizes this free-standing item, so it gets its preferred size before the click
    // point is taken.
    controls->resize(controls->effectiveSizeHint(Qt::PreferredSize));
    QCoreApplication::processEvents();
    ASSERT_TRUE(controls->isAsyncShown());
    ASSERT_FALSE(controls->isCutShown());
    EXPECT_EQ(controls->asyncButton()->toolTip(), QStringLiteral("Trigger Asynchronously"));
    EXPECT_EQ(controls->cutButton()->toolTip(), QStringLiteral("Cut Playback when Untriggered"));
    SimpleButtonGraphicsWidget* async = controls->asyncButton()->button();
    // Computed once and used for both clicks, so the button must still be under this point after
    // "Cut" has appeared.
    const QPointF at = async->mapToScene(async->boundingRect().center());
    QTest::mouseClick(window(), Qt::LeftButton, {}, windowPoint(at));
    EXPECT_TRUE(sound->isAsync());
    EXPECT_TRUE(controls->isCutShown());
    QTest::mouseClick(window(), Qt::LeftButton, {}, windowPoint(at));
    EXPECT_FALSE(sound->isAsync());
    EXPECT_FALSE(controls->isCutShown());
    // Takes back the second click, which makes the sound async again. No button is pressed here,
    // so the controls must be following the property.
    undoStack()->undo();
    EXPECT_TRUE(controls->isCutShown()) << "undo switches it back, and Cut with it";
}

} // namespace
