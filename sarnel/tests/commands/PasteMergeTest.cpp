// How pasted objects land: instrument timing, range scaling, curves, automation, modulators and
// markers, each through the clipboard as the Paste action runs it.
#include "PasteTestSupport.h"

#include "Model/FadeCurve.h"
#include "Model/Marker.h"
#include "Model/MarkerTrack.h"
#include "Model/Modulator.h"
#include "Model/ParameterCondition.h"
#include "Model/PropertyDescriptor.h"
#include "Model/Ruler.h"
#include "Model/TransitionMarker.h"

namespace {

// Builds its scenes on PasteCommandTest with two helpers that leave each object fully placed
// before it is copied. Positions and lengths are in units of the parameter the object sits on, so
// 2.0 means something else on a timeline than on a game parameter.
class PasteMergeTest : public PasteCommandTest
{
protected:
    // A nested-event instrument on the parameter from start to start + length.
    EventSound* playerOn(Event* event, Event* nested, Parameter* parameter, double start, double length)
    {
        // The instrument is made first and moved in a second edit, so for a moment it has whatever
        // parameter, start and length player() gave it. Tests copy after this returns.
        EventSound* sound = player(event, nested);
        edit([&] {
            sound->setParameter(parameter);
            sound->setStart(start);
            sound->setLength(length);
        });
        return sound;
    }

    // A marker of the entity at the position on the event's marker track of that index.
    template <typename T> T* markerOn(Event* event, const char* entity, int track, double position)
    {
        // Stays null if the lambda below gives up early, so callers check the returned pointer
        // before they use it.
        T* made = nullptr;
        edit([&] {
            // Fills the event up to the wanted index instead of adding one track: for index 2 on
            // an event with one track the loop runs twice, and the at(track) below is then in
            // range. Tracks created on the way stay empty.
            while (event->markerTracks().size() <= track) {
                ManagedObjectPtr markers = createNewObject(event, QStringLiteral("MarkerTrack"));
                // The local pointer ends with this pass of the loop; the copy in held goes on
                // referring to the new track afterwards.
                held.append(markers);
                event->insertMarkerTrack(event->markerTracks().size(), markers.data());
            }
            ManagedObjectPtr object = createNewObject(event, QString::fromLatin1(entity));
            held.append(object);
            // The cast is null when the entity name and T do not agree. ASSERT_NE then leaves the
            // lambda and not markerOn, so the marker is neither positioned nor added.
            made = qobject_cast<T*>(object.data());
            ASSERT_NE(made, nullptr);
            made->setPosition(position);
            // A marker has two homes, the timeline that gives it its position and the marker track
            // that shows it. Both are set, as the marker tests look pasted markers up through
            // their tracks.
            event->timeline()->addMarker(made);
            made->setMarkerTrack(event->markerTracks().at(track));
        });
        return made;
    }
};

} // namespace

// Positions on a timeline and on a game parameter cannot be converted into each other, so the
// paste keeps the order of the instruments and drops their starts, lengths and fades. The test
// goes there and back.
TEST_F(PasteMergeTest, InstrumentsMovedBetweenTimelineAndGameParameterAreLaidOutOneAfterAnother)
{
    Event* source = newEvent(QStringLiteral("Source"));
    Event* nested = newEvent(QStringLiteral("Nested"));
    Event* event = newEvent(QStringLiteral("Shot"));
    GameParameter* speed = gameParameter(event, QStringLiteral("Speed"), 0.0, 100.0);
    ASSERT_NE(speed, nullptr);
    // One grid step of the destination axis is 1 at this zoom.
    speed->ruler()->setScaleRatio(0.02);
    // Pins the grid step, since the expected spans further down are written as plain numbers that
    // hold for a step of 1 only.
    ASSERT_EQ(speed->ruler()->step(0.0), 1.0);
    QList<ManagedObject*> copied;
    // Copied in the order 5, 2, 3 with lengths 5.5, 2.5 and 3.5, so neither the selection order
    // nor any copied length can pass for the expected layout.
    for (const double start : { 5.0, 2.0, 3.0 }) {
        EventSound* sound = playerOn(source, nested, source->timeline(), start, 0.5 + start);
        copied.append(sound);
    }
    // Index 1 is the instrument from 2.0 to 4.5. Its fades end at 2.5 and begin at 4.0, which
    // gives it both curves.
    auto* faded = qobject_cast<EventSound*>(copied.at(1));
    edit([&] {
        faded->setFadeInEnd(faded->start() + 0.5);
        faded->setFadeOutStart(faded->end() - 0.5);
    });
    // Makes sure there are fades to lose; without them the null checks after the paste would prove
    // nothing.
    ASSERT_TRUE(faded->fadeInCurve() && faded->fadeOutCurve());
    copyToClipboard(copied);

    GroupTrack* track = event->groupTracks().first();
    PasteFromClipboardCommand command(new AudioTrackPasteDestination(track, speed, 10.0));
    ASSERT_TRUE(command.canExecute());
    ASSERT_TRUE(pasteChecked(command));
    // In start order (2, 3, 5), each one grid step long with a gap of one step.
    const QList<Module*> modules = modulesOf(track);
    ASSERT_EQ(modules.size(), 3);
    QList<QPair<double, double>> spans;
    for (Module* module : modules) {
        // Spans are gathered and compared as one list, so a failure prints the whole layout and
        // not one wrong number.
        spans.append({ module->start(), module->length() });
        EXPECT_EQ(module->parameter(), speed);
        EXPECT_EQ(module->fadeInCurve(), nullptr);
        EXPECT_EQ(module->fadeOutCurve(), nullptr);
    }
    // Each instrument begins two steps after the one before, one for its length and one for the
    // gap: 10, then 10 + 2 = 12, then 12 + 2 = 14.
    EXPECT_EQ(spans, (QList<QPair<double, double>> { { 10.0, 1.0 }, { 12.0, 1.0 }, { 14.0, 1.0 } }));

    // Back from a game parameter onto a timeline: the same layout along the timeline's grid.
    copyToClipboard({ modules.at(2), modules.at(0) });
    Event* other = newEvent(QStringLiteral("Other"));
    other->timeline()->ruler()->setScaleRatio(0.02);
    // The step is read from the destination's own ruler at the drop position, so the expectations
    // hold for whatever grid the timeline has there.
    const double step = other->timeline()->ruler()->step(20.0);
    // A step of zero would put both expected starts at 20 and hide a missing gap.
    ASSERT_GT(step, 0.0);
    GroupTrack* otherTrack = other->groupTracks().first();
    PasteFromClipboardCommand back(new AudioTrackPasteDestination(otherTrack, other->timeline(), 20.0));
    ASSERT_TRUE(pasteChecked(back));
    const QList<Module*> onTimeline = modulesOf(otherTrack);
    ASSERT_EQ(onTimeline.size(), 2);
    EXPECT_EQ(onTimeline.at(0)->start(), 20.0);
    EXPECT_EQ(onTimeline.at(0)->length(), step);
    // The second start is a sum of floating point steps, hence the comparison with tolerance; the
    // first is the drop position itself and is compared exactly.
    EXPECT_DOUBLE_EQ(onTimeline.at(1)->start(), 20.0 + 2 * step);
    EXPECT_EQ(onTimeline.at(0)->parameter(), other->timeline());
}

// Between two game parameters the positions can be converted, so the user is asked what to do
// about the differing ranges. One clipboard serves all the rows and the paste that asks nothing.
TEST_F(PasteMergeTest, AnInstrumentPastedOntoAGameParameterOfAnotherRangeIsScaledTrimmedOrNotPasted)
{
    Event* source = newEvent(QStringLiteral("Source"));
    Event* nested = newEvent(QStringLiteral("Nested"));
    GameParameter* from = gameParameter(source, QStringLiteral("Speed"), 0.0, 10.0);
    ASSERT_NE(from, nullptr);
    // Covers 2 to 6 on a range of 0 to 10.
    copyToClipboard({ playerOn(source, nested, from, 2.0, 4.0) });

    struct Case
    {
        // The buttons are relabelled: No stands for Scale, Yes for Don't Scale, and Cancel gives
        // up the paste.
        int answer;
        bool pasted;
        // Both the drop position and the start expected afterwards.
        double start;
        double length;
    };
    // Pasted at its own start: Scale maps 2..6 of 0..10 onto 1..3 of 0..5, Don't Scale cuts it at 5.
    for (const Case& row : { Case { QMessageBox::No, true, 1.0, 2.0 }, Case { QMessageBox::Yes, true, 2.0, 3.0 },
             Case { QMessageBox::Cancel, false, 0.0, 0.0 } }) {
        // A fresh event for each row, so that the module count afterwards is that of this paste
        // alone.
        Event* event = newEvent(QStringLiteral("Shot"));
        GameParameter* speed = gameParameter(event, QStringLiteral("Speed"), 0.0, 5.0);
        ASSERT_NE(speed, nullptr);
        GroupTrack* track = event->groupTracks().first();
        // Has to exist before the paste runs, as it answers the prompt in the user's place and
        // records what was asked.
        AnsweringInterceptor answer(row.answer);
        // The drop position already is the expected start, so the length is what tells the answers
        // apart: scaled it is 4 * 5 / 10 = 2, unscaled it is cut to 5 - 2 = 3.
        PasteFromClipboardCommand command(new AudioTrackPasteDestination(track, speed, row.start));
        EXPECT_EQ(pasteChecked(command), row.pasted) << row.answer;
        // Comparing the whole list also proves that the question came once.
        ASSERT_EQ(answer.titles, QStringList { "Paste" }) << row.answer;
        EXPECT_EQ(answer.texts.first(), "The module is being pasted to a parameter with a different range. Would you "
                                        "like to scale the module to match its destination parameter?");
        EXPECT_EQ(answer.informativeTexts.first(), "Note that selecting \"Don't Scale\" may result in trimming of the module.");
        const QList<Module*> modules = modulesOf(track);
        // Stops the test before first() is called on a list that is empty when it should not be.
        ASSERT_EQ(modules.size(), row.pasted ? 1 : 0) << row.answer;
        if (row.pasted) {
            EXPECT_DOUBLE_EQ(modules.first()->start(), row.start) << row.answer;
            EXPECT_DOUBLE_EQ(modules.first()->length(), row.length) << row.answer;
        }
    }

    // The same range asks nothing.
    Event* same = newEvent(QStringLiteral("Same"));
    GameParameter* speed = gameParameter(same, QStringLiteral("Speed"), 0.0, 10.0);
    // Cancel is the answer that would stop the paste, so an unexpected prompt fails both checks
    // below and cannot slip through.
    AnsweringInterceptor unasked(QMessageBox::Cancel);
    PasteFromClipboardCommand command(new AudioTrackPasteDestination(same->groupTracks().first(), speed, 2.0));
    EXPECT_TRUE(pasteChecked(command));
    EXPECT_TRUE(unasked.titles.isEmpty());
}

// An instrument brings along things tied to other parameters than the one it lies on. Here it goes
// from timeline to timeline, so its own position raises no question, while its condition and its
// curves do.
TEST_F(PasteMergeTest, ConditionsAndCurvesOfAPastedInstrumentFollowTheRangesOfTheDestinationsParameters)
{
    Event* source = newEvent(QStringLiteral("Source"));
    Event* nested = newEvent(QStringLiteral("Nested"));
    GameParameter* speed = gameParameter(source, QStringLiteral("Speed"), 0.0, 10.0);
    GameParameter* rpm = gameParameter(source, QStringLiteral("RPM"), 0.0, 100.0);
    ASSERT_TRUE(speed && rpm);
    EventSound* sound = playerOn(source, nested, source->timeline(), 1.0, 2.0);
    ParameterCondition* condition = nullptr;
    AutomationTrack* automation = nullptr;
    edit([&] {
        ManagedObjectPtr made = createNewObject(sound, QStringLiteral("ParameterCondition"));
        held.append(made);
        condition = qobject_cast<ParameterCondition*>(made.data());
        ASSERT_NE(condition, nullptr);
        // Ties the condition to both the tested parameter and the instrument it belongs to; the
        // limits that follow are in units of Speed.
        condition->setUp(speed, sound);
        condition->setMinimum(2.0);
        condition->setMaximum(8.0);
        automation = sound->createAutomationTrack(QStringLiteral("volume"));
    });
    ASSERT_TRUE(condition && automation);
    // Two curves on one automation track, each over a different parameter, so that the prompt for
    // curves has more than one to speak of.
    curveOf(automation, speed, { { 0.0, 0.0f }, { 10.0, -6.0f } });
    curveOf(automation, rpm, { { 50.0, 0.0f }, { 100.0, -6.0f } });
    copyToClipboard({ sound });
    // Changed after the copy: the copy keeps the ranges it was made with.
    edit([&] { speed->setRange(0.0, 4.0); });

    struct Case
    {
        const char* name;
        int answer;
        // With Scale the factor is 20 / 10 = 2, so 2..8 becomes 4..16. Had the paste used the
        // range set after the copy, 0..4, the factor would be 5 and the limits 10..40.
        QPair<double, double> condition;
        // Scaling moves the points along the parameter axis and leaves their values alone: the
        // point at 10 goes to 20 and stays at -6.
        QList<QPair<double, float>> speedPoints;
    };
    const Case cases[] = {
        { "scale", QMessageBox::No, { 4.0, 16.0 }, { { 0.0, 0.0f }, { 20.0, -6.0f } } },
        { "don't scale", QMessageBox::Yes, { 2.0, 8.0 }, { { 0.0, 0.0f }, { 10.0, -6.0f } } },
    };
    for (const Case& row : cases) {
        Event* event = newEvent(QStringLiteral("Shot"));
        // The destination has parameters of the same names but twice the range. The names make the
        // paste use them, the ranges make it ask.
        GameParameter* destinationSpeed = gameParameter(event, QStringLiteral("Speed"), 0.0, 20.0);
        GameParameter* destinationRpm = gameParameter(event, QStringLiteral("RPM"), 0.0, 200.0);
        ASSERT_TRUE(destinationSpeed && destinationRpm);
        GroupTrack* track = event->groupTracks().first();
        // The same answer is given to both prompts of a row, so condition and curves are scaled
        // together or left together.
        AnsweringInterceptor answer(row.answer);
        PasteFromClipboardCommand command(new AudioTrackPasteDestination(track, event->timeline(), 1.0));
        ASSERT_TRUE(pasteChecked(command)) << row.name;
        // One prompt per kind: the condition first, then both curves together.
        ASSERT_EQ(answer.texts.size(), 2) << row.name;
        EXPECT_EQ(answer.texts.at(0), "A parameter condition associated with the pasted item is being pasted to a "
                                      "parameter with a different range. Would you like to scale the parameter "
                                      "condition to match its destination parameter?");
        EXPECT_EQ(answer.texts.at(1), "Some automation curves associated with the pasted item are being pasted to "
                                      "parameters with different ranges. Would you like to scale the automation "
                                      "curves to match their destination parameters?");
        EXPECT_EQ(answer.informativeTexts.at(1),
            "Note that selecting \"Don't Scale\" may result in trimming of the automation curves.");
        const QList<Module*> modules = modulesOf(track);
        ASSERT_EQ(modules.size(), 1) << row.name;
        const QList<ParameterCondition*> conditions = modules.first()->triggerConditions();
        ASSERT_EQ(conditions.size(), 1) << row.name;
        // The condition has to point at the destination's Speed, not at the source event's
        // parameter it was copied with.
        EXPECT_EQ(conditions.first()->parameter(), destinationSpeed) << row.name;
        EXPECT_DOUBLE_EQ(conditions.first()->minimum(), row.condition.first) << row.name;
        EXPECT_DOUBLE_EQ(conditions.first()->maximum(), row.condition.second) << row.name;
        AutomationTrack* pasted = modules.first()->automationTrackForProperty(QStringLiteral("volume"));
        ASSERT_NE(pasted, nullptr) << row.name;
        AutomationCurve* curve = pasted->automationCurveForParameter(destinationSpeed);
        ASSERT_NE(curve, nullptr) << row.name;
        EXPECT_EQ(pointsOf(curve), row.speedPoints) << row.name;
        // For RPM it is enough that the curve was attached to the destination's parameter; the
        // conversion of points is checked on Speed.
        ASSERT_NE(pasted->automationCurveForParameter(destinationRpm), nullptr) << row.name;
    }
}

// A track holds one curve per parameter, so a pasted curve takes the place of the present one.
// Values in another unit mean nothing to the target, so just the positions of the points survive
// there.
TEST_F(PasteMergeTest, APastedCurveReplacesTheTracksCurveAndIsFlatWhereTheUnitsDiffer)
{
    Event* event = newEvent(QStringLiteral("Shot"));
    Event* nested = newEvent(QStringLiteral("Nested"));
    EventSound* first = playerOn(event, nested, event->timeline(), 0.0, 4.0);
    EventSound* second = playerOn(event, nested, event->timeline(), 5.0, 4.0);
    AutomationTrack* volume = nullptr;
    AutomationTrack* pitch = nullptr;
    AutomationTrack* target = nullptr;
    edit([&] {
        volume = first->createAutomationTrack(QStringLiteral("volume"));
        pitch = first->createAutomationTrack(QStringLiteral("pitch"));
        target = second->createAutomationTrack(QStringLiteral("volume"));
    });
    ASSERT_TRUE(volume && pitch && target);
    AutomationCurve* loud = curveOf(volume, event->timeline(), { { 0.0, -3.0f }, { 2.0, -12.0f } });
    AutomationCurve* bend = curveOf(pitch, event->timeline(), { { 0.0, 2.0f }, { 2.0, -4.0f } });
    // Sits on the target over the same timeline, which makes it the curve the first paste must
    // push out.
    AutomationCurve* old = curveOf(target, event->timeline(), { { 1.0, -40.0f } });
    ASSERT_TRUE(loud && bend && old);
    // The second row depends on this: volume and pitch must have different base units, or the bend
    // would be pasted with its own values.
    ASSERT_NE(loud->extraAttributes().value("baseUnits"), bend->extraAttributes().value("baseUnits"));
    // The height of the flat curve is read from the target's property, not from the curve that is
    // copied.
    const float flat = target->propertyDescriptor()->defaultValue().toFloat();

    struct Case
    {
        const char* name;
        AutomationCurve* copied;
        QList<QPair<double, float>> points;
    };
    const Case cases[] = {
        { "same units", loud, { { 0.0, -3.0f }, { 2.0, -12.0f } } },
        { "other units", bend, { { 0.0, flat }, { 2.0, flat } } },
    };
    for (const Case& row : cases) {
        // The rows share the target, so the second paste replaces the curve left by the first one.
        copyToClipboard({ row.copied });
        PasteFromClipboardCommand command(new AutomationCurvePasteDestination(target, event->timeline()));
        EXPECT_EQ(command.text(), "Paste Curve");
        ASSERT_TRUE(command.canExecute()) << row.name;
        ASSERT_TRUE(pasteChecked(command)) << row.name;
        const QSet<AutomationCurve*> curves = target->automationCurves();
        // One curve means it was replaced and not added; it also makes the begin() below valid.
        ASSERT_EQ(curves.size(), 1) << row.name;
        AutomationCurve* pasted = *curves.begin();
        EXPECT_NE(pasted, row.copied) << row.name;
        EXPECT_EQ(pasted->parameter(), event->timeline()) << row.name;
        EXPECT_EQ(pointsOf(pasted), row.points) << row.name;
    }
    // Replaced by the first row and not brought back by the second.
    EXPECT_FALSE(old->isConnectedToGraph());
}

// Here the parts of an instrument are copied without the instrument, and the paste puts them on
// the object that the destination names.
TEST_F(PasteMergeTest, AutomationAndModulatorsGoOntoTheSelectedObject)
{
    Event* event = newEvent(QStringLiteral("Shot"));
    Event* nested = newEvent(QStringLiteral("Nested"));
    EventSound* first = playerOn(event, nested, event->timeline(), 0.0, 4.0);
    EventSound* second = playerOn(event, nested, event->timeline(), 5.0, 4.0);
    AutomationTrack* volume = nullptr;
    Modulator* modulator = nullptr;
    edit([&] {
        volume = first->createAutomationTrack(QStringLiteral("volume"));
        ManagedObjectPtr made = createNewObject(first, QStringLiteral("RandomizerModulator"));
        held.append(made);
        modulator = qobject_cast<Modulator*>(made.data());
        ASSERT_NE(modulator, nullptr);
        // Attached to the same property as the automation, so both kinds arrive on the volume of
        // the second instrument.
        modulator->attachTo(first, QStringLiteral("volume"));
    });
    ASSERT_TRUE(volume && modulator);
    curveOf(volume, event->timeline(), { { 0.0, -3.0f }, { 2.0, -12.0f } });
    copyToClipboard({ volume, modulator });
    GroupTrack* track = event->groupTracks().first();
    // The destination needs the group track next to the object, because the pasted automation has
    // to be placed on a track as well.
    PasteFromClipboardCommand command(new AutomatableObjectPasteDestination(track, second));
    ASSERT_TRUE(command.canExecute());
    ASSERT_TRUE(pasteChecked(command));
    AutomationTrack* pasted = second->automationTrackForProperty(QStringLiteral("volume"));
    ASSERT_NE(pasted, nullptr);
    // A new track is expected; moving the original over would satisfy the lookup above too.
    EXPECT_NE(pasted, volume);
    EXPECT_EQ(pasted->audioTrack(), track);
    ASSERT_EQ(pasted->automationCurves().size(), 1);
    EXPECT_EQ(pointsOf(*pasted->automationCurves().begin()), (QList<QPair<double, float>> { { 0.0, -3.0f }, { 2.0, -12.0f } }));
    const QSet<Modulator*> modulators = second->modulatorsForProperty(QStringLiteral("volume"));
    ASSERT_EQ(modulators.size(), 1);
    EXPECT_NE(*modulators.begin(), modulator);
    EXPECT_EQ((*modulators.begin())->objectBeingModulated(), second);
    // The copied object keeps its own.
    EXPECT_EQ(first->modulators().size(), 1);
}

// Markers are pasted by time and by index of their marker track. A transition's destination
// depends on what was copied with it and on the event it lands in.
TEST_F(PasteMergeTest, MarkersKeepTheirDistancesAndTracksAndLoseTransitionsIntoOtherEvents)
{
    Event* source = newEvent(QStringLiteral("Source"));
    auto* named = markerOn<NamedMarker>(source, "NamedMarker", 0, 1.0);
    // Asking for index 2 leaves track 1 empty, so the copied markers have a gap between their
    // tracks that the paste must keep.
    auto* transition = markerOn<TransitionMarker>(source, "TransitionMarker", 2, 4.0);
    ASSERT_TRUE(named && transition);
    edit([&] { transition->setDestination(named); });
    copyToClipboard({ named, transition });

    // Two marker tracks, the last one holding a marker: the marker of track 2 gets a new track.
    Event* event = newEvent(QStringLiteral("Shot"));
    ASSERT_NE(markerOn<NamedMarker>(event, "NamedMarker", 1, 30.0), nullptr);
    ASSERT_EQ(event->markerTracks().size(), 2);
    // Markers need no group track, so the destination gets null for it and finds its event through
    // the timeline.
    PasteFromClipboardCommand command(new AudioTrackPasteDestination(nullptr, event->timeline(), 10.0));
    ASSERT_TRUE(command.canExecute());
    ASSERT_TRUE(pasteChecked(command));
    const QList<MarkerTrack*> tracks = event->markerTracks();
    ASSERT_EQ(tracks.size(), 3);
    ASSERT_EQ(tracks.at(0)->markers().size(), 1);
    ASSERT_EQ(tracks.at(2)->markers().size(), 1);
    Marker* first = tracks.at(0)->markers().first();
    auto* second = qobject_cast<TransitionMarker*>(tracks.at(2)->markers().first());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->position(), 10.0);
    // The earliest marker goes to the drop position and the other keeps its distance: 10 + (4 - 1)
    // = 13.
    EXPECT_EQ(second->position(), 13.0);
    // Both were pasted, so the pasted transition goes to the pasted marker.
    EXPECT_EQ(second->destination(), first);

    // The transition alone: into its own event it keeps its destination, elsewhere it has none.
    copyToClipboard({ transition });
    PasteFromClipboardCommand own(new AudioTrackPasteDestination(nullptr, source->timeline(), 20.0));
    ASSERT_TRUE(pasteChecked(own));
    // The original is at index 0 of this track and the pasted one at index 1. value() gives null
    // when there is none, which the check below catches.
    auto* ownCopy = qobject_cast<TransitionMarker*>(source->markerTracks().at(2)->markers().value(1));
    ASSERT_NE(ownCopy, nullptr);
    EXPECT_NE(ownCopy, transition);
    EXPECT_EQ(ownCopy->destination(), named);
    // Uses the clipboard a second time without another copy, so just the destination differs
    // between the two results.
    PasteFromClipboardCommand other(new AudioTrackPasteDestination(nullptr, event->timeline(), 20.0));
    ASSERT_TRUE(pasteChecked(other));
    ASSERT_EQ(event->markerTracks().at(2)->markers().size(), 2);
    for (Marker* marker : event->markerTracks().at(2)->markers()) {
        // The transition pasted earlier lies on this track at 13, so the new one is picked by its
        // position.
        if (marker->position() == 20.0) {
            auto* pasted = qobject_cast<TransitionMarker*>(marker);
            ASSERT_NE(pasted, nullptr);
            EXPECT_EQ(pasted->destination(), nullptr);
        }
    }

    // An event without marker tracks gets one. Its file holds it first, as one of an older project's files
    // read without marker tracks does: no save writes a new event that is out of the project.
    Event* bare = newEvent(QStringLiteral("Bare"));
    // The reference is to the entry in the map, which indexing creates empty when there is none. A
    // folder made here is thus stored for later saves of the project.
    std::unique_ptr<QTemporaryDir>& folder = saveFolders[project.get()];
    if (!folder)
        folder = std::make_unique<QTemporaryDir>();
    // The save has to come before the marker tracks are deleted.
    ASSERT_FALSE(savedFiles(project.get(), folder->path()).isEmpty());
    edit([&] {
        for (MarkerTrack* markers : bare->markerTracks())
            markers->deleteObject();
    });
    ASSERT_TRUE(bare->markerTracks().isEmpty());
    PasteFromClipboardCommand onto(new AudioTrackPasteDestination(nullptr, bare->timeline(), 3.0));
    ASSERT_TRUE(pasteChecked(onto));
    ASSERT_EQ(bare->markerTracks().size(), 1);
    ASSERT_EQ(bare->markerTracks().first()->markers().size(), 1);
    EXPECT_EQ(bare->markerTracks().first()->markers().first()->position(), 3.0);
}

// The track is copied, not the instrument, yet the instrument's range question is still asked, in
// the wording for associated items.
TEST_F(PasteMergeTest, InstrumentsOnAPastedTrackAreScaledToTheDestinationEventsParameter)
{
    Event* source = newEvent(QStringLiteral("Source"));
    Event* nested = newEvent(QStringLiteral("Nested"));
    GameParameter* from = gameParameter(source, QStringLiteral("Speed"), 0.0, 10.0);
    ASSERT_NE(from, nullptr);
    GroupTrack* track = source->groupTracks().first();
    playerOn(source, nested, from, 2.0, 4.0);
    copyToClipboard({ track });

    Event* event = newEvent(QStringLiteral("Shot"));
    GameParameter* speed = gameParameter(event, QStringLiteral("Speed"), 0.0, 5.0);
    ASSERT_NE(speed, nullptr);
    AnsweringInterceptor answer(QMessageBox::No);
    // No drop position is given here, unlike when an instrument is pasted by itself, so both start
    // and length come from the scaling.
    PasteFromClipboardCommand command(new EventPasteDestination(event, nullptr, true));
    ASSERT_TRUE(pasteChecked(command));
    ASSERT_EQ(answer.texts, QStringList { "A module associated with the pasted item is being pasted to a parameter with a "
                                          "different range. Would you like to scale the module to match its destination "
                                          "parameter?" });
    const QList<Module*> modules = modulesOf(event->groupTracks().last());
    ASSERT_EQ(modules.size(), 1);
    EXPECT_EQ(modules.first()->parameter(), speed);
    // With 0..10 mapped onto 0..5, the span 2..6 becomes 1..3.
    EXPECT_DOUBLE_EQ(modules.first()->start(), 1.0);
    EXPECT_DOUBLE_EQ(modules.first()->length(), 2.0);
}
