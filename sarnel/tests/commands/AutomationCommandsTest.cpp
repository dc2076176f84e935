/*
 * Runs the property menu's commands for modulators, automation tracks, initial parameter values
 * and exposed snapshot intensity against a real project. A test wraps an object and a property
 * name in an accessor, gives that to a command, executes it and then reads the model and the undo
 * stack. When several objects are edited together, the command reaches the others through the
 * equivalents of the accessor's object, so these tests wait for the equivalents before they run
 * it. A command that changes something is expected to leave one undo step, however many objects it
 * touched, and one that makes nothing leaves none.
 */
#include "BulkEditCommandsTestSupport.h"

#include "AutomatablePropertyAccessor.h"
#include "Deck/PropertyMenuCommands.h"
#include "Model/ADSRModulator.h"
#include "Model/AutomationCurve.h"
#include "Model/AutomationPoint.h"
#include "Model/AutomationTrack.h"
#include "Model/BuiltInParameters.h"
#include "Model/EventAutomatableProperties.h"
#include "Model/GameParameter.h"
#include "Model/Mixer.h"
#include "Model/MixerBus.h"
#include "Model/RandomizerModulator.h"
#include "Model/Snapshot.h"

namespace {

// Counts modulators of the given class or one derived from it, so an envelope and a randomizer on
// the same property can be told apart.
int modulatorsOf(AutomatableObject* object, const QMetaObject& ofClass, const QString& property)
{
    int count = 0;
    for (Modulator* modulator : object->modulatorsForProperty(property))
        count += modulator->metaObject()->inherits(&ofClass) ? 1 : 0;
    return count;
}

} // namespace

class AutomationCommandsTest : public BulkEditCommandsTest
{
protected:
    // Three events edited together, A shown.
    void SetUp() override
    {
        // As an ASSERT in the base SetUp does not end this function, the check below keeps events
        // from being created without a project.
        BulkEditCommandsTest::SetUp();
        if (HasFatalFailure())
            return;
        for (const char* name : { "A", "B", "C" })
            events << newEvent(QString::fromLatin1(name));
        bulkEdit(events);
    }

    // The owner is a member and would delete its children only when the fixture is destroyed,
    // which is after the base TearDown. The accessors are therefore deleted by hand while the
    // project still exists.
    void TearDown() override
    {
        // Accessors hold their objects.
        qDeleteAll(owner.children());
        BulkEditCommandsTest::TearDown();
    }

    // Takes the event's position in the list: 0 is A, the one shown, while 1 and 2 are B and C,
    // which commands reach as equivalents.
    EventAutomatableProperties* propertiesOf(int event) const { return events.at(event)->automatableProperties(); }

    // An accessor of A's property; ready once the other two events' properties are its equivalents.
    AutomatablePropertyAccessor* accessorOf(AutomatableObject* object, const char* property, int equivalents = 2)
    {
        auto* accessor = new AutomatablePropertyAccessor(object, property, &owner);
        // An EXPECT because ASSERT cannot be used in a function that returns a value. The default
        // of 2 is the three events less the accessor's own; pass 0 for an object that has no
        // counterpart in the others.
        EXPECT_TRUE(equivalentsReady(object, ManagedObject::staticMetaObject, equivalents));
        return accessor;
    }

    QList<Event*> events;
    QObject owner;
};

TEST_F(AutomationCommandsTest, AModulatorToggleAddsWhereMissingAndRemovesFromAllInOneStep)
{
    const QString property = QStringLiteral("dopplerScale");
    AutomatablePropertyAccessor* accessor = accessorOf(propertiesOf(0), "dopplerScale");
    // B has its envelope already.
    edit([&] {
        // Gives the events a mixed state: B has an envelope, A and C have none. Adding must then
        // fill two gaps without giving B a second one.
        ASSERT_NE(createModulator(ManagedObjectFactory(project->model()), propertiesOf(1), property,
                      QUuid::createUuid(), ADSRModulator::staticMetaObject),
            nullptr);
    });
    ASSERT_EQ(modulatorsOf(propertiesOf(1), ADSRModulator::staticMetaObject, property), 1);

    std::unique_ptr<ToggleADSRModulatorCommand> add(inContext(new ToggleADSRModulatorCommand(accessor)));
    EXPECT_EQ(add->text(), "AHDSR");
    std::unique_ptr<QAction> addAction(add->createAction(nullptr));
    EXPECT_TRUE(addAction->isCheckable());
    // The check mark follows the shown event A, so it is off even though B already has the
    // modulator. That state also decides that execute() adds.
    EXPECT_FALSE(addAction->isChecked());
    const int steps = undoStack()->count();
    add->execute();
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Add AHDSR Modulator");
    for (int event = 0; event < 3; ++event) {
        EXPECT_EQ(modulatorsOf(propertiesOf(event), ADSRModulator::staticMetaObject, property), 1) << event;
        // Holds for B too, which got no new modulator: the command opens the modulation drawer on
        // each edited event.
        EXPECT_TRUE(propertiesOf(event)->boolPropertyValue("uiModulationDrawerVisible")) << event;
    }
    // C's is its own object of the class, attached to the property.
    Modulator* made = *propertiesOf(2)->modulatorsForProperty(property).begin();
    EXPECT_EQ(made->objectBeingModulated(), propertiesOf(2));
    EXPECT_EQ(made->stringPropertyValue("nameOfPropertyBeingModulated"), property);

    // Removal starts from A's modulator and needs its counterparts on B and C. They were created
    // just now, so the test waits for both before building the next command.
    ASSERT_TRUE(equivalentsReady(*propertiesOf(0)->modulatorsForProperty(property).begin(),
        Modulator::staticMetaObject, 2));
    std::unique_ptr<ToggleADSRModulatorCommand> remove(inContext(new ToggleADSRModulatorCommand(accessor)));
    std::unique_ptr<QAction> removeAction(remove->createAction(nullptr));
    EXPECT_TRUE(removeAction->isChecked());
    remove->execute();
    EXPECT_EQ(undoStack()->count(), steps + 2);
    EXPECT_EQ(undoStack()->undoText(), "Remove AHDSR Modulator");
    for (int event = 0; event < 3; ++event)
        EXPECT_TRUE(propertiesOf(event)->modulatorsForProperty(property).isEmpty()) << event;

    // Another class is left alone by this toggle.
    undoStack()->undo();
    edit([&] {
        createModulator(ManagedObjectFactory(project->model()), propertiesOf(0), property, QUuid::createUuid(),
            RandomizerModulator::staticMetaObject);
    });
    EXPECT_EQ(modulatorsOf(propertiesOf(0), RandomizerModulator::staticMetaObject, property), 1);
    std::unique_ptr<ToggleRandomizerModulatorCommand> random(inContext(new ToggleRandomizerModulatorCommand(accessor)));
    std::unique_ptr<QAction> randomAction(random->createAction(nullptr));
    // Checked because of the randomizer; the toggle looks for its own class among the modulators
    // now on the property.
    EXPECT_TRUE(randomAction->isChecked());
}

TEST_F(AutomationCommandsTest, AddAutomationCreatesTracksOnlyWhereMissingAndRemoveTakesAll)
{
    const QString property = QStringLiteral("dopplerScale");
    AutomatablePropertyAccessor* accessor = accessorOf(propertiesOf(0), "dopplerScale");
    AutomationTrack* existing = nullptr;
    // B alone has a track at first. The pointer is kept to show later that adding left this very
    // track in place and did not replace it.
    edit([&] { existing = propertiesOf(1)->createAutomationTrack(property); });
    ASSERT_NE(existing, nullptr);

    std::unique_ptr<ToggleAutomationTrackCommand> add(inContext(new ToggleAutomationTrackCommand(accessor)));
    ASSERT_TRUE(add->canExecute());
    EXPECT_EQ(add->text(), "Add Automation");
    add->execute();
    EXPECT_EQ(undoStack()->undoText(), "Add Automation");
    // Checks the total number of tracks, so a second track on B would fail here even if the lookup
    // by property still found the first.
    for (int event = 0; event < 3; ++event)
        EXPECT_EQ(propertiesOf(event)->automationTracks().size(), 1) << event;
    EXPECT_EQ(propertiesOf(1)->automationTrackForProperty(property), existing);

    // The accessor learns of the new track some time after the edit. The next command depends on
    // it to offer removal, so building it too early could give \"Add Automation\" again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return accessor->automationTrack() != nullptr; }, 5000));
    std::unique_ptr<ToggleAutomationTrackCommand> remove(inContext(new ToggleAutomationTrackCommand(accessor)));
    EXPECT_EQ(remove->text(), "Remove Automation");
    remove->execute();
    EXPECT_EQ(undoStack()->undoText(), "Remove Automation");
    for (int event = 0; event < 3; ++event)
        EXPECT_TRUE(propertiesOf(event)->automationTracks().isEmpty()) << event;
}

TEST_F(AutomationCommandsTest, RemoveAllModulationIsAbsentWithoutModulators)
{
    AutomatablePropertyAccessor* accessor = accessorOf(propertiesOf(0), "dopplerScale");
    // With no modulator on the property there is nothing to remove, and the menu gets no entry at
    // all instead of a disabled one.
    EXPECT_EQ(addCommandAction(menu.get(), new RemoveAllModulatorsCommand(accessor)), nullptr);
    EXPECT_TRUE(menu->actions().isEmpty());
    // Without an accessor no command can run.
    QObject notAnAccessor;
    EXPECT_FALSE(ToggleAutomationTrackCommand(&notAnAccessor).canExecute());
    EXPECT_FALSE(ToggleADSRModulatorCommand(&notAnAccessor).canExecute());
    EXPECT_FALSE(SetInitialParameterValueCommand(&notAnAccessor).canExecute());
}

TEST_F(AutomationCommandsTest, InitialValueComesFromTheCursorOfEveryEquivalentGameParameter)
{
    QList<GameParameter*> speeds;
    GameParameter* distance = nullptr;
    edit([&] {
        for (Event* event : events) {
            // Each event gets its own \"Speed\" parameter with the same name and range, which
            // makes the three equivalents. The distance parameter exists on A alone, hence the 0
            // equivalents its accessor waits for below.
            speeds << qobject_cast<GameParameter*>(event->findOrCreateBuiltInParameter(
                &GameParameter::staticMetaObject, QStringLiteral("Speed"), 0.0, 10.0));
        }
        distance = qobject_cast<GameParameter*>(
            events.first()->findOrCreateBuiltInParameter(&DistanceParameter::staticMetaObject, QString(), 0.0, 20.0));
    });
    ASSERT_EQ(speeds.size(), 3);
    ASSERT_NE(distance, nullptr);
    // Different cursors on A and B reveal a command that copies the shown parameter's value to
    // all: B must end with 7, not 4. C's cursor is left as it was and compared with itself.
    speeds.first()->setCursorPositionFromRuntime(4.0);
    speeds.at(1)->setCursorPositionFromRuntime(7.0);
    AutomatablePropertyAccessor* cursor = accessorOf(speeds.first(), "cursorPosition");
    AutomatablePropertyAccessor* other = accessorOf(speeds.first(), "initialValue");
    AutomatablePropertyAccessor* distanceCursor = accessorOf(distance, "cursorPosition", 0);

    // Two refusals: a game parameter's property other than its cursor, and the cursor of a
    // distance parameter, although the property name is right.
    EXPECT_FALSE(SetInitialParameterValueCommand(other).canExecute());
    EXPECT_FALSE(SetInitialParameterValueCommand(distanceCursor).canExecute());
    std::unique_ptr<SetInitialParameterValueCommand> command(inContext(new SetInitialParameterValueCommand(cursor)));
    ASSERT_TRUE(command->canExecute());
    EXPECT_EQ(command->text(), "Set as Initial Value");
    command->execute();
    EXPECT_EQ(undoStack()->undoText(), "Set as Initial Value");
    // Each parameter takes its own cursor.
    EXPECT_DOUBLE_EQ(speeds.at(0)->defaultValue(), 4.0);
    EXPECT_DOUBLE_EQ(speeds.at(1)->defaultValue(), 7.0);
    EXPECT_DOUBLE_EQ(speeds.at(2)->defaultValue(), speeds.at(2)->cursorPosition());
}

TEST_F(CommandsTest, ExposeAsParameterAutomatesASnapshotsIntensityOneToOne)
{
    Snapshot* snapshot = newSnapshot(QStringLiteral("Quiet"));
    EventAutomatableProperties* properties = snapshot->automatableProperties();
    ASSERT_NE(properties, nullptr);
    // Local to the test, so the accessors go away at the end of the body, before the fixture takes
    // down the project.
    QObject owner;
    auto* intensity = new AutomatablePropertyAccessor(properties, "snapshotIntensity", &owner);
    auto* other = new AutomatablePropertyAccessor(properties, "dopplerScale", &owner);
    // Exposing is tied to the intensity property; another automatable property of the same object
    // does not qualify.
    EXPECT_FALSE(ExposeAsParameterCommand(other).canExecute());
    ExposeAsParameterCommand command(intensity);
    ASSERT_TRUE(command.canExecute());
    const int steps = undoStack()->count();
    command.execute();
    ASSERT_TRUE(command.succeeded());
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Expose as Parameter");

    auto* parameter = qobject_cast<GameParameter*>(snapshot->parameterNamed(QStringLiteral("Intensity")));
    ASSERT_NE(parameter, nullptr);
    // The parameter runs from 0 to 100 and the curve has the points (0, 0) and (100, 100), so at
    // both ends the intensity equals the parameter. The cursor starts at 100, where the curve
    // gives full intensity.
    EXPECT_DOUBLE_EQ(parameter->range().first, 0.0);
    EXPECT_DOUBLE_EQ(parameter->range().second, 100.0);
    EXPECT_DOUBLE_EQ(parameter->cursorPosition(), 100.0);
    AutomationTrack* track = properties->automationTrackForProperty(QStringLiteral("snapshotIntensity"));
    ASSERT_NE(track, nullptr);
    const QList<AutomationCurve*> curves = track->automationCurves().values();
    ASSERT_EQ(curves.size(), 1);
    EXPECT_EQ(curves.first()->parameter(), parameter);
    const QList<AutomationPoint*> points = curves.first()->sortedAutomationPoints();
    ASSERT_EQ(points.size(), 2);
    EXPECT_DOUBLE_EQ(points.at(0)->position(), 0.0);
    EXPECT_FLOAT_EQ(points.at(0)->value(), 0.0f);
    EXPECT_DOUBLE_EQ(points.at(1)->position(), 100.0);
    EXPECT_FLOAT_EQ(points.at(1)->value(), 100.0f);

    // Offered no more once the track exists.
    EXPECT_FALSE(ExposeAsParameterCommand(intensity).canExecute());
    // One undo must remove the parameter together with the track, as both came from a single step.
    undoStack()->undo();
    EXPECT_EQ(snapshot->parameterNamed(QStringLiteral("Intensity")), nullptr);
    EXPECT_EQ(properties->automationTrackForProperty(QStringLiteral("snapshotIntensity")), nullptr);
}

// Where no track can hold the automation, the entries make nothing, and so they report no success
// and leave no step.
TEST_F(CommandsTest, AutomationEntriesThatMakeNothingReportNoSuccess)
{
    Snapshot* snapshot = newSnapshot(QStringLiteral("Quiet"));
    ASSERT_NE(snapshot, nullptr);
    EventAutomatableProperties* properties = snapshot->automatableProperties();
    ASSERT_NE(properties, nullptr);
    // A snapshot without its own master track has nowhere to keep its intensity automation.
    edit([&] { snapshot->removeRelationshipDestination("snapshotMasterTrack", snapshot->snapshotMasterTrack()); });
    // Confirms the precondition; with the master track still present the second case would succeed
    // and prove nothing.
    ASSERT_EQ(snapshot->snapshotMasterTrack(), nullptr);
    MixerBus* projectMaster = mixer()->masterBus();
    ASSERT_NE(projectMaster, nullptr);
    QObject owner;
    // The commands are made by functions, so each accessor and command comes into being in its own
    // pass of the loop, after the setup above.
    const struct
    {
        const char* name;
        std::function<std::unique_ptr<Command>()> command;
        AutomatableObject* object;
        const char* property;
    } cases[] = {
        { "Add Automation on a project bus",
            [&] {
                return std::make_unique<ToggleAutomationTrackCommand>(
                    new AutomatablePropertyAccessor(projectMaster, "volume", &owner));
            },
            projectMaster, "volume" },
        { "Expose as Parameter without the snapshot's master track",
            [&] {
                return std::make_unique<ExposeAsParameterCommand>(
                    new AutomatablePropertyAccessor(properties, "snapshotIntensity", &owner));
            },
            properties, "snapshotIntensity" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Command> command = c.command();
        // Both commands are offered as usual. That nothing can be made shows only during
        // execution, so callers have to ask succeeded() afterwards.
        ASSERT_TRUE(command->canExecute());
        const int steps = undoStack()->count();
        command->execute();
        EXPECT_EQ(c.object->automationTrackForProperty(QString::fromLatin1(c.property)), nullptr);
        EXPECT_FALSE(command->succeeded());
        // The failed attempt must not leave an empty step that the user would have to undo without
        // any effect.
        EXPECT_EQ(undoStack()->count(), steps);
    }
}

namespace {

const QString kIntensity = QStringLiteral("snapshotIntensity");

// Counts instead of asking for the property's track, because a lookup returns a single track and
// would hide a duplicate.
int intensityTracksOf(Snapshot* snapshot)
{
    int count = 0;
    for (AutomationTrack* track : snapshot->automatableProperties()->automationTracks())
        count += track->nameOfPropertyBeingAutomated() == kIntensity ? 1 : 0;
    return count;
}

// Counting by name serves the same end: a second \"Intensity\" parameter would go unnoticed with
// parameterNamed().
int intensityParametersOf(Snapshot* snapshot)
{
    int count = 0;
    for (Parameter* parameter : snapshot->parameters())
        count += parameter->name() == QLatin1String("Intensity") ? 1 : 0;
    return count;
}

// What exposing left on a snapshot: its intensity track, the curves on it, its "Intensity" parameters.
struct Exposed
{
    // Identity is compared by id, so a track or curve that was deleted and made again counts as
    // different even when its contents match.
    QList<QUuid> tracks;
    QList<QUuid> curves;
    int parameters = 0;

    static Exposed of(Snapshot* snapshot)
    {
        Exposed exposed;
        for (AutomationTrack* track : snapshot->automatableProperties()->automationTracks()) {
            if (track->nameOfPropertyBeingAutomated() != kIntensity)
                continue;
            exposed.tracks << track->id();
            for (AutomationCurve* curve : track->automationCurves())
                exposed.curves << curve->id();
        }
        // For parameters the number is enough to notice a second one; their ids are not recorded.
        exposed.parameters = intensityParametersOf(snapshot);
        return exposed;
    }
    bool operator==(const Exposed& other) const
    {
        // List comparison includes order, so equal snapshots must also give their tracks and
        // curves in the same sequence.
        return tracks == other.tracks && curves == other.curves && parameters == other.parameters;
    }
};

} // namespace

// Snapshots edited together: "Expose as Parameter" on the shown one exposes only those not exposed
// yet, as one step; one already exposed keeps its one track, curve and parameter, through undo and redo.
TEST_F(BulkEditCommandsTest, ExposeAsParameterExposesOnlyTheSnapshotsNotYetExposed)
{
    QList<Snapshot*> snapshots;
    for (const char* name : { "Pause", "Quiet", "Radio" })
        snapshots << newSnapshot(QString::fromLatin1(name));
    QObject owner;
    {
        // Exposes \"Quiet\" before the bulk edit begins, so no other snapshot is touched. The
        // accessor belongs to the outer owner and outlives the command.
        ExposeAsParameterCommand alone(new AutomatablePropertyAccessor(
            snapshots.at(1)->automatableProperties(), "snapshotIntensity", &owner));
        alone.execute();
        ASSERT_TRUE(alone.succeeded());
    }
    // The reference for everything below: the later command, its undo and its redo must all leave
    // these ids as they are.
    const Exposed before = Exposed::of(snapshots.at(1));
    ASSERT_EQ(before.tracks.size(), 1);
    ASSERT_EQ(before.curves.size(), 1);

    bulkEdit({ snapshots.at(0), snapshots.at(1), snapshots.at(2) });
    EventAutomatableProperties* shown = snapshots.at(0)->automatableProperties();
    auto* accessor = new AutomatablePropertyAccessor(shown, "snapshotIntensity", &owner);
    // \"Pause\" is shown, so the command reaches \"Quiet\" and \"Radio\" as its two equivalents
    // and must pass over the first of them.
    ASSERT_TRUE(equivalentsReady(shown, ManagedObject::staticMetaObject, 2));
    std::unique_ptr<ExposeAsParameterCommand> command(inContext(new ExposeAsParameterCommand(accessor)));
    ASSERT_TRUE(command->canExecute());
    const int steps = undoStack()->count();
    command->execute();
    ASSERT_TRUE(command->succeeded());
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Expose as Parameter");
    // Recorded right after execution, to be compared with the state after redo.
    QList<Exposed> after;
    for (Snapshot* snapshot : snapshots) {
        SCOPED_TRACE(snapshot->name().toStdString());
        EXPECT_EQ(intensityTracksOf(snapshot), 1);
        EXPECT_EQ(intensityParametersOf(snapshot), 1);
        after << Exposed::of(snapshot);
        EXPECT_EQ(after.last().curves.size(), 1);
    }
    EXPECT_TRUE(after.at(1) == before) << "the exposed snapshot was exposed again";

    // The undo covers \"Pause\" and \"Radio\". The exposure of \"Quiet\" was an earlier step and
    // has to survive it.
    undoStack()->undo();
    EXPECT_EQ(intensityTracksOf(snapshots.at(0)), 0);
    EXPECT_EQ(intensityTracksOf(snapshots.at(2)), 0);
    EXPECT_EQ(intensityParametersOf(snapshots.at(0)), 0);
    EXPECT_EQ(intensityParametersOf(snapshots.at(2)), 0);
    EXPECT_TRUE(Exposed::of(snapshots.at(1)) == before);
    // The ids must match those from before the undo, so redo has to bring back the same tracks and
    // curves instead of creating new ones.
    undoStack()->redo();
    for (int index = 0; index < snapshots.size(); ++index)
        EXPECT_TRUE(Exposed::of(snapshots.at(index)) == after.at(index)) << snapshots.at(index)->name().toStdString();
}
