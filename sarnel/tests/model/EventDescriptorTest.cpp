// The descriptors the event classes give their properties (names, defaults, ranges and how
// automation combines), and edits made through them the way controls make them: typed
// texts, resets, switched accessors and labels.
#include "EventModelTestSupport.h"

#include "AudioFile.h"
#include "Model/BuiltInParameters.h"
#include "Model/EnumPropertyDescriptor.h"
#include "Model/EventAutomatableProperties.h"
#include "Model/EventMixer.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Model/GameParameter.h"
#include "Model/IntPropertyDescriptor.h"
#include "Model/Marker.h"
#include "Model/MarkerTrack.h"
#include "Model/ParameterCondition.h"
#include "Model/ParameterProperty.h"
#include "RangePropertyAccessor.h"
#include "Model/PlainNumberPropertyDescriptor.h"
#include "Model/Runtime/RuntimeAutomationScale.h"
#include "Model/Sound.h"
#include "Model/Timeline.h"
#include "Model/VoiceStealingBehavior.h"
#include "PropertyAccessor.h"

#include <QSignalSpy>
#include <QValidator>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Gives each test a new event with its timeline, a game parameter "Speed" and one SingleSound on
// the first group track. Tests compare descriptors with expectRows, or write through accessors
// inside edit, so that each write becomes one undo step and can be taken back alone. Accessors
// belong to the fixture and have to be gone before the base class tears down.
class EventDescriptorTest : public EventModelTest
{
protected:
    void SetUp() override
    {
        // The base goes first, because newEvent and edit work on the project it prepares.
        EventModelTest::SetUp();
        event = newEvent(true);
        ASSERT_NE(event, nullptr);
        timeline = event->timeline();
        speed = gameParameter(event, QStringLiteral("Speed"));
        edit([&] {
            sound = make<SingleSound>("SingleSound", [&](ManagedObject* object) {
                object->addRelationshipDestination("audioTrack", event->groupTracks().first());
                object->addRelationshipDestination("parameter", timeline);
            });
        });
        // A fatal failure in SetUp keeps the test body from running, so the tests use these
        // members without checking them again.
        ASSERT_NE(speed, nullptr);
        ASSERT_NE(sound, nullptr);
    }

    // Accessors hold their objects: they go before the base checks that no object is left alive.
    void TearDown() override
    {
        qDeleteAll(owner.children());
        EventModelTest::TearDown();
    }

    // Makes a marker of the named entity in its own undo step and ties it to both the event's
    // first marker track and the timeline. T has to be the class that belongs to the entity name,
    // as the name is a plain string the compiler cannot check against it.
    template <typename T> T* marker(const char* entityName)
    {
        T* made = nullptr;
        edit([&] {
            made = make<T>(entityName, [&](ManagedObject* object) {
                object->addRelationshipDestination("markerTrack", event->markerTracks().first());
                timeline->addMarker(qobject_cast<Marker*>(object));
            });
        });
        return made;
    }

    // An accessor as a control holds it; freed with the test.
    PropertyAccessor* accessor(AutomatableObject* object, const char* name)
    {
        PropertyAccessor* made = object->createPropertyAccessor(name, &owner);
        // An ASSERT would not compile in a function that returns a value. A missing accessor is
        // therefore reported here and the null pointer still goes back to the caller.
        EXPECT_NE(made, nullptr) << name;
        return made;
    }

    // A trigger condition of the sound on "Speed" from `minimum` to `maximum`, in one undo step.
    ParameterCondition* speedCondition(double minimum, double maximum)
    {
        ParameterCondition* condition = nullptr;
        edit([&] {
            condition = make<ParameterCondition>("ParameterCondition",
                [&](ManagedObject* object) { qobject_cast<ParameterCondition*>(object)->setUp(speed, sound); });
            condition->setMinimum(minimum);
            condition->setMaximum(maximum);
        });
        return condition;
    }

    // One undo step through an accessor, as a control's edit is.
    template <typename Edit> void control(Edit&& change) { edit(std::forward<Edit>(change)); }

    Event* event = nullptr;
    Timeline* timeline = nullptr;
    GameParameter* speed = nullptr;
    SingleSound* sound = nullptr;
    // Parent of the accessors made by accessor(), so a test never deletes one itself.
    QObject owner;
};

// One expected descriptor. Kinds without a range or a combining behaviour carry a marker value,
// which makes expectRows skip that check.
struct DescriptorRow
{
    const char* property;
    const char* displayName;
    const char* kind; // the descriptor's class
    // Compared as a number whatever the kind: a switch counts as 0 or 1, an enum as its index, and
    // a text that is no number as 0.
    double defaultValue;
    double minimum; // NaN where the kind has no range
    double maximum;
    int combining; // -1 where the kind has none
};

// NaN can mark "no range" because no real bound equals it. It does not even equal itself, so it
// has to be tested with std::isnan and not with ==.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// Checks the listed properties only, so a row list may be a part of what the object describes. A
// failed ASSERT leaves this function alone: the remaining rows are skipped, but the calling test
// goes on.
void expectRows(AutomatableObject* object, const std::vector<DescriptorRow>& rows)
{
    for (const DescriptorRow& row : rows) {
        SCOPED_TRACE(row.property);
        PropertyDescriptor* descriptor = object->descriptor(row.property);
        ASSERT_NE(descriptor, nullptr);
        EXPECT_EQ(descriptor->displayName().toStdString(), row.displayName);
        // Compares the exact class name of the meta-object, so a descriptor of a derived class
        // with its own meta-object would not pass for its base.
        EXPECT_STREQ(descriptor->metaObject()->className(), row.kind);
        EXPECT_NEAR(descriptor->defaultValue().toDouble(), row.defaultValue, 1e-4);
        // Null for switches and texts, which is no failure by itself. It becomes one only when the
        // row expects a range or a combining behaviour.
        auto* numeric = qobject_cast<NumericPropertyDescriptor*>(descriptor);
        // The minimum decides for both ends, so a row that gives a minimum has to give a maximum
        // too.
        if (!std::isnan(row.minimum)) {
            ASSERT_NE(numeric, nullptr);
            // The range is taken from the value curve, so these checks also cover the ends a
            // control can reach.
            EXPECT_NEAR(curveStrategyMinimum(numeric->valueCurve()), row.minimum, 1e-3);
            EXPECT_NEAR(curveStrategyMaximum(numeric->valueCurve()), row.maximum, 1e-3);
        }
        if (row.combining >= 0) {
            ASSERT_NE(numeric, nullptr);
            EXPECT_EQ(numeric->combiningBehavior(), row.combining);
        }
    }
}

} // namespace

// Checks the instrument's rows first, then their order, and last which descriptors and curves are
// the same object as those of other holders.
TEST_F(EventDescriptorTest, InstrumentsAndSoundsDescribeTheirSettings)
{
    // Instrument settings first, then volume, pitch and looping. The switches of cutoff and
    // probability reset to on.
    expectRows(sound,
        {
            { "isAsync", "Async Enabled", "BoolPropertyDescriptor", 0, kNone, kNone, -1 },
            { "isCutoff", "Cutoff Enabled", "BoolPropertyDescriptor", 1, kNone, kNone, -1 },
            { "triggerProbabilityEnabled", "Probability Enabled", "BoolPropertyDescriptor", 1, kNone, kNone, -1 },
            { "triggerProbability", "Probability", "PercentagePropertyDescriptor", 100, 0, 100, 5 },
            { "delayType", "Delay Type", "EnumPropertyDescriptor", 1, 0, 1, -1 },
            { "minimumTimeDelay", "Min Delay", "MillisecondPropertyDescriptor", 0, 0, 60000, 4 },
            { "maximumTimeDelay", "Max Delay", "MillisecondPropertyDescriptor", 0, 0, 60000, 4 },
            { "quantizationInterval", "Quantization Interval", "EnumPropertyDescriptor", 0, 0, 12, -1 },
            { "startOffset", "Start Offset", "PercentagePropertyDescriptor", 0, 0, 100, 2 },
            { "voiceStealing", "Stealing", "EnumPropertyDescriptor", 0, 0, 3, -1 },
            { "maxVoices", "Limit", "IntPropertyDescriptor", 65, 1, 65, 6 },
            { "name", "Name", "TextPropertyDescriptor", 0, kNone, kNone, -1 },
            { "volume", "Volume", "DecibelPropertyDescriptor", 0, -80, 10, 1 },
            { "pitch", "Pitch", "SemitonePropertyDescriptor", 0, -24, 24, 0 },
            { "looping", "Looping", "BoolPropertyDescriptor", 0, kNone, kNone, -1 },
        });
    // The names come in the order in which the settings are listed. The three names compared here
    // mark the start and end of the instrument settings and the start of the sound's own.
    const QList<QByteArray> names = sound->descriptorSet().descriptorNames();
    EXPECT_LT(names.indexOf("isAsync"), names.indexOf("maxVoices"));
    EXPECT_LT(names.indexOf("maxVoices"), names.indexOf("volume"));
    // Shared: the delay scale is one curve for both delays and the event's cooldown, and the
    // volume is the mixer strips' own descriptor.
    auto* minimumDelay = static_cast<NumericPropertyDescriptor*>(sound->descriptor("minimumTimeDelay"));
    auto* maximumDelay = static_cast<NumericPropertyDescriptor*>(sound->descriptor("maximumTimeDelay"));
    auto* cooldown
        = static_cast<NumericPropertyDescriptor*>(event->automatableProperties()->descriptor("triggerCooldown"));
    // These compare identity, not equal content: a second curve with the same numbers would fail.
    EXPECT_EQ(minimumDelay->valueCurve(), maximumDelay->valueCurve());
    EXPECT_EQ(minimumDelay->valueCurve(), cooldown->valueCurve());
    // One step along the control multiplies the delay by ten here: position 1 gives 1000 ms and
    // position 2 gives 10000 ms.
    EXPECT_FLOAT_EQ(minimumDelay->valueCurve()->valueAt(1.0f), 1000.0f);
    EXPECT_FLOAT_EQ(minimumDelay->valueCurve()->valueAt(2.0f), 10000.0f);
    EXPECT_EQ(sound->descriptor("volume"), event->masterTrack()->mixerGroup()->descriptor("volume"));
    // The event master bus describes its pitch with the strips' descriptor.
    EXPECT_EQ(event->masterTrack()->mixerGroup()->descriptor("pitch"), sound->descriptor("pitch"));
}

// The event's settings reuse names of the instrument with other descriptors: maxVoices is "Max
// Instances" here and "Limit" on a sound, and voiceStealing has a combining behaviour to check
// here.
TEST_F(EventDescriptorTest, EventSettingsDescribeTheirValues)
{
    EventAutomatableProperties* settings = event->automatableProperties();
    ASSERT_NE(settings, nullptr);
    expectRows(settings,
        {
            { "maxVoices", "Max Instances", "IntPropertyDescriptor", 65, 1, 65, 6 },
            { "voiceStealing", "Stealing", "EnumPropertyDescriptor", 0, 0, 3, 6 },
            { "priority", "Priority", "EnumPropertyDescriptor", 2, 0, 4, 6 },
            { "dopplerEnabled", "Doppler", "BoolPropertyDescriptor", 1, kNone, kNone, -1 },
            { "dopplerScale", "Scale", "PercentagePropertyDescriptor", 100, 0, 500, 4 },
            { "triggerCooldown", "Cooldown", "MillisecondPropertyDescriptor", 0, 0, 60000, 6 },
            { "snapshotIntensity", "Intensity", "PercentagePropertyDescriptor", 100, 0, 100, 5 },
        });
    // A property without a descriptor gives null, so callers have to test the result for such
    // names.
    EXPECT_EQ(settings->descriptor("noLookahead"), nullptr);
    // The first half of the doppler control reaches 100 %.
    auto* scale = static_cast<NumericPropertyDescriptor*>(settings->descriptor("dopplerScale"));
    EXPECT_FLOAT_EQ(scale->valueCurve()->valueAt(1.0f), 100.0f);
    // The position in this list is the stored value, so the default of 2 in the row above is
    // "Medium". Reordering the names would change what stored priorities mean.
    EXPECT_EQ(qobject_cast<EnumPropertyDescriptor*>(settings->descriptor("priority"))->valueNames(),
        QStringList({ "Lowest", "Low", "Medium", "High", "Highest" }));
    // The meta-object reads the two int-declared float properties truncated.
    edit([&] { settings->setDopplerScale(99.5f); });
    // 99.5 tells truncation from rounding, since rounding would give 100. Code that needs the
    // fraction has to call dopplerScale(), as the next check does.
    EXPECT_EQ(settings->QObject::property("dopplerScale").toInt(), 99);
    EXPECT_FLOAT_EQ(settings->dopplerScale(), 99.5f);
}

// Typed text is parsed and limited by the descriptor before it is stored, and a reset takes its
// default from the descriptor as well. The edits build on each other, so their order matters.
TEST_F(EventDescriptorTest, TypedTextsAndResetsGoThroughTheDescriptors)
{
    EventAutomatableProperties* settings = event->automatableProperties();
    PropertyAccessor* instances = accessor(settings, "maxVoices");
    // Each row starts from the value the row before left behind. That is why the refused "seven"
    // still expects 70.
    const struct
    {
        const char* text;
        int stored;
    } typed[] = {
        { "64", 64 },
        { "oo", 65 },
        { "OO", 65 },
        { "0", 1 }, // raised to the minimum
        { "70", 70 }, // no upper bound with the no-limit step
        { "seven", 70 }, // refused: nothing written
    };
    for (const auto& t : typed) {
        control([&] { instances->setValueAsString(QString::fromLatin1(t.text)); });
        EXPECT_EQ(settings->maxVoices(), t.stored) << t.text;
    }
    // The stored 70 is above the no-limit step of 65 and is shown with the same text as that step.
    EXPECT_EQ(instances->valueAsString(settings->maxVoices()), "oo");

    // Resetting a switch writes the descriptor's default, which differs from the schema's.
    ASSERT_FALSE(sound->isCutoff());
    control([&] { accessor(sound, "isCutoff")->resetValue(); });
    EXPECT_TRUE(sound->isCutoff());
    ASSERT_FALSE(settings->dopplerEnabled());
    control([&] { accessor(settings, "dopplerEnabled")->resetValue(); });
    EXPECT_TRUE(settings->dopplerEnabled());
    control([&] { accessor(sound, "delayType")->setValueAsString(QStringLiteral("time")); });
    EXPECT_EQ(sound->delayType(), Module::Time);
    // The text is looked up among the interval names and stored as its index, 4 in the range 0 to
    // 12.
    control([&] { accessor(sound, "quantizationInterval")->setValueAsString(QStringLiteral("Dotted Quarter Note")); });
    EXPECT_EQ(sound->quantizationInterval(), 4);
    // 90000 is cut to the 60000 maximum. The upper end is written first because it starts at 0 and
    // would hold the lower end there in the next edit.
    control([&] { accessor(sound, "maximumTimeDelay")->setValueAsString(QStringLiteral("90000")); });
    EXPECT_DOUBLE_EQ(sound->maximumTimeDelay(), 60000.0);
    // The lower end stops at the upper one.
    control([&] { accessor(sound, "minimumTimeDelay")->setValueAsString(QStringLiteral("70000")); });
    EXPECT_DOUBLE_EQ(sound->minimumTimeDelay(), 60000.0);
    // Undo takes a typed edit back whole.
    project->dataSet->undoStack()->undo();
    // One undo reverts the lower end only. The upper end keeps 60000 because it was typed in a
    // step of its own.
    EXPECT_DOUBLE_EQ(sound->minimumTimeDelay(), 0.0);
    EXPECT_DOUBLE_EQ(sound->maximumTimeDelay(), 60000.0);
}

// While the switch is off, the accessor shows 100 and refuses writes, yet the object keeps its own
// value. Turning the switch on has to bring that value back and announce both changes.
TEST_F(EventDescriptorTest, SwitchedValuesReadFullAndLockedWhileTheirSwitchIsOff)
{
    EventAutomatableProperties* settings = event->automatableProperties();
    LoopRegion* region = marker<LoopRegion>("LoopRegion");
    ASSERT_NE(region, nullptr);
    const struct
    {
        const char* what;
        AutomatableObject* object;
        const char* value;
        const char* switchName;
    } cases[] = {
        { "instrument probability", sound, "triggerProbability", "triggerProbabilityEnabled" },
        { "loop region probability", region, "triggerProbability", "triggerProbabilityEnabled" },
        { "doppler scale", settings, "dopplerScale", "dopplerEnabled" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        edit([&] {
            c.object->setPropertyValue(c.switchName, false);
            // Set on the object directly, which does not apply the descriptor's range, so even a
            // probability can hold 250. The number differs from the 100 shown and the 40 written
            // below, so each check can tell which value it got.
            c.object->setPropertyValue(c.value, 250.0f);
        });
        PropertyAccessor* value = accessor(c.object, c.value);
        EXPECT_FLOAT_EQ(value->value().toFloat(), 100.0f);
        EXPECT_TRUE(value->isReadOnly());
        // A control cannot write it while locked.
        control([&] { value->setValue(40.0f); });
        // Reads the object and not the accessor, which would show 100 in either case.
        EXPECT_FLOAT_EQ(c.object->floatPropertyValue(c.value), 250.0f);

        // The spies start only now, so they count what the switch causes and nothing from the
        // locked phase.
        QSignalSpy readOnly(value, &PropertyAccessor::readOnlyChanged);
        QSignalSpy values(value, &PropertyAccessor::valueChanged);
        edit([&] { c.object->setPropertyValue(c.switchName, true); });
        // The count is asserted because last() needs at least one entry. More than one signal is
        // accepted, and only the final state matters.
        ASSERT_GE(readOnly.count(), 1);
        EXPECT_FALSE(readOnly.last().at(0).toBool());
        ASSERT_GE(values.count(), 1);
        EXPECT_FLOAT_EQ(values.last().at(0).toFloat(), 250.0f);
        EXPECT_FALSE(value->isReadOnly());
        EXPECT_FLOAT_EQ(value->value().toFloat(), 250.0f);
    }
}

// The label goes through three stages: a fixed word without a file, the file's name once one is
// set, and the given name followed by the file's name in brackets.
TEST_F(EventDescriptorTest, InstrumentLabelsShowTheFileUntilNamed)
{
    ManagedObjectPtr file(project->entity(QStringLiteral("AudioFile"))->createInstance(QUuid::createUuid()));
    auto* audioFile = qobject_cast<AudioFile*>(file.data());
    ASSERT_NE(audioFile, nullptr);
    // The fixture's list keeps the file alive after the local pointer goes out of scope at the end
    // of the body.
    held.append(file);
    PropertyAccessor* label = accessor(sound, "uiLabel");
    EXPECT_EQ(label->value().toString(), "Sound");
    QSignalSpy labels(label, &PropertyAccessor::valueChanged);
    edit([&] {
        // The path has a folder and two dots on purpose. Only the folder and the last extension
        // are dropped, so "drums/kick.hard.wav" becomes "kick.hard".
        audioFile->setPropertyValue("assetPath", QStringLiteral("drums/kick.hard.wav"));
        audioFile->addRelationshipDestination("masterAssetFolder", workspace->masterAssetFolder());
        sound->setAudioFile(audioFile);
    });
    EXPECT_EQ(sound->displayName(), "kick.hard");
    EXPECT_GE(labels.count(), 1);
    EXPECT_EQ(label->value().toString(), "kick.hard");
    // Confirming the shown label stores no name.
    control([&] { label->setValueAsString(QStringLiteral("kick.hard")); });
    // An empty name keeps the label tied to the file. Storing the shown text would turn the label
    // into "kick.hard (kick.hard)".
    EXPECT_TRUE(sound->name().isEmpty());
    control([&] { label->setValueAsString(QStringLiteral("Kick")); });
    EXPECT_EQ(sound->name(), "Kick");
    EXPECT_EQ(label->value().toString(), "Kick (kick.hard)");
    // A newly made accessor has to agree with the object, which shows that the label is not state
    // kept in the first accessor.
    EXPECT_EQ(accessor(sound, "uiLabel")->value().toString(), sound->uiLabel());
}

// The parameter's descriptors depend on its own values, so renames, range changes and the
// asymmetric switch have to replace or update them. Pointers fetched before such an edit are not
// reused here, except to prove that nothing was rebuilt.
TEST_F(EventDescriptorTest, GameParameterDescriptorsFollowItsNameRangeAndSettings)
{
    expectRows(speed,
        {
            { "name", "Name", "TextPropertyDescriptor", 0, kNone, kNone, -1 },
            { "isHeld", "Hold", "BoolPropertyDescriptor", 0, kNone, kNone, -1 },
            { "seekSpeedAsymmetric", "Asymmetric", "BoolPropertyDescriptor", 0, kNone, kNone, -1 },
            { "cursorPosition", "Speed", "ParameterValuePropertyDescriptor", 0, 0, 1, 4 },
            { "initialValue", "Initial", "ParameterValuePropertyDescriptor", 0, 0, 1, 4 },
            { "seekSpeed", "Seek Speed", "SeekSpeedPropertyDescriptor", 0, 0, 5, 6 },
            { "seekSpeedDescending", "Descending", "SeekSpeedPropertyDescriptor", 0, 0, 5, 6 },
        });
    ASSERT_NE(speed->automationScale(), nullptr);
    EXPECT_EQ(speed->builtInAutomationScale(QStringLiteral("cursorPosition")), speed->automationScale());
    ASSERT_TRUE(speed->automationScale()->curve());
    EXPECT_TRUE(speed->automationScale()->curve()->isValid());
    // The scale is an object with an id of its own, so it can be told apart from the parameter in
    // a lookup by id.
    EXPECT_NE(speed->automationScale()->id(), speed->id());

    edit([&] { speed->setName(QStringLiteral("Velocity")); });
    EXPECT_EQ(speed->descriptor("cursorPosition")->displayName(), "Velocity");

    // A new range rebuilds them; an inverted one leaves them.
    edit([&] {
        // The new range is 10 wide, and the seek speed limit follows as five times the width: 50
        // here, 5 for the first range of 0 to 1. The cursor's default becomes the initial value of
        // 4, while the initial value's own default is the lower end, 2.
        speed->setRange(2.0, 12.0);
        speed->setInitialValue(4.0);
    });
    expectRows(speed,
        {
            { "cursorPosition", "Velocity", "ParameterValuePropertyDescriptor", 4, 2, 12, 4 },
            { "initialValue", "Initial", "ParameterValuePropertyDescriptor", 2, 2, 12, 4 },
            { "seekSpeed", "Seek Speed", "SeekSpeedPropertyDescriptor", 0, 0, 50, 6 },
        });
    // The control's arc starts at the default.
    EXPECT_FLOAT_EQ(static_cast<NumericPropertyDescriptor*>(speed->descriptor("cursorPosition"))->originValue(), 4.0f);
    PropertyDescriptor* before = speed->descriptor("seekSpeed");
    // 20 is above the maximum of 12, so the range is inverted. The same pointer afterwards shows
    // that the descriptor was kept and not replaced by an equal one.
    edit([&] { speed->setPropertyValue("minimum", 20.0); });
    EXPECT_EQ(speed->descriptor("seekSpeed"), before);

    // With separate speeds for both directions, the plain "Seek Speed" would be ambiguous beside
    // "Descending", so its label changes.
    edit([&] { speed->setPropertyValue("seekSpeedAsymmetric", true); });
    EXPECT_EQ(speed->descriptor("seekSpeed")->displayName(), "Ascending");

    // Seek speeds: 0 is "Instant" both ways; other values read as numbers per second.
    PropertyDescriptor* seek = speed->descriptor("seekSpeed");
    EXPECT_EQ(seek->valueToString(0.0f), "Instant");
    bool ok = false;
    // Surrounding spaces and letter case are ignored when the word is read back.
    EXPECT_FLOAT_EQ(seek->valueFromString(QStringLiteral("  iNsTaNt "), &ok).toFloat(), 0.0f);
    EXPECT_TRUE(ok);
    // Goes to text and back instead of comparing the text, so the check does not depend on how the
    // number and its unit are written.
    EXPECT_FLOAT_EQ(seek->valueFromString(seek->valueToString(2.5f), &ok).toFloat(), 2.5f);
    EXPECT_TRUE(ok);

    // A relative edit of several parameters' values sets each to the new value.
    PropertyDescriptor* value = speed->descriptor("cursorPosition");
    // Neither the old value 3 nor the last argument 1 enters the result, so no difference is added
    // to it.
    EXPECT_DOUBLE_EQ(value->offsetValue(3.0, 7.0, 1.0).toDouble(), 7.0);

    // Built-in kinds cannot be automated.
    Parameter* distance = nullptr;
    // The kind of parameter is chosen by its meta-object. The empty name is passed along, and the
    // label checked below is still "Distance".
    edit([&] {
        distance = event->findOrCreateBuiltInParameter(&DistanceParameter::staticMetaObject, QString(), 0.0, 100.0);
    });
    ASSERT_NE(distance, nullptr);
    EXPECT_EQ(static_cast<NumericPropertyDescriptor*>(distance->descriptor("cursorPosition"))->combiningBehavior(),
        int(None));
    EXPECT_EQ(distance->descriptor("cursorPosition")->displayName(), "Distance");
}

// The condition takes its control range from the parameter it tests, so its descriptors have to
// follow when that parameter changes.
TEST_F(EventDescriptorTest, ConditionControlsSpanTheTestedParameterRange)
{
    ParameterCondition* condition = speedCondition(0.2, 0.4);
    expectRows(condition,
        {
            { "minimum", "Minimum", "FloatPropertyDescriptor", 0, 0, 1, 2 },
            { "maximum", "Maximum", "FloatPropertyDescriptor", 1, 0, 1, 2 },
        });
    // A plain range change leaves the condition's values but moves its controls.
    edit([&] { speed->setRange(0.0, 10.0); });
    // The values are not rescaled with the range: 0.2 stays 0.2 and does not become 2, although
    // the controls now run from 0 to 10.
    EXPECT_DOUBLE_EQ(condition->minimum(), 0.2);
    EXPECT_DOUBLE_EQ(condition->maximum(), 0.4);
    expectRows(condition,
        {
            { "minimum", "Minimum", "FloatPropertyDescriptor", 0, 0, 10, 2 },
            { "maximum", "Maximum", "FloatPropertyDescriptor", 10, 0, 10, 2 },
        });
}

// Runs the same four writes on two kinds of range. An end that is pushed past the other one stops
// there; it neither swaps the two nor moves the other end along.
TEST_F(EventDescriptorTest, ConditionAndDelayRangesEditBothEndsWithoutInverting)
{
    ParameterCondition* condition = speedCondition(0.2, 0.4);
    edit([&] {
        // The delays start at 20 and 40 ms, which are 0.2 and 0.4 times the scale of 100, so one
        // table of writes serves both objects.
        sound->setPropertyValue("minimumTimeDelay", 20.0);
        sound->setPropertyValue("maximumTimeDelay", 40.0);
    });
    const struct
    {
        AutomatableObject* object;
        const char* range;
        const char* minimum;
        const char* maximum;
        const char* title;
        double scale; // the ends above are 0.2 and 0.4 times this
    } objects[] = {
        { condition, "range", "minimum", "maximum", "Condition Range", 1.0 },
        { sound, "timeDelayRange", "minimumTimeDelay", "maximumTimeDelay", "Delay Range", 100.0 },
    };
    for (const auto& o : objects) {
        SCOPED_TRACE(o.range);
        // The property name alone decides the accessor class, which is why all three casts have to
        // succeed. The range has a name of its own beside the two ends.
        auto* range = qobject_cast<RangePropertyAccessor*>(accessor(o.object, o.range));
        auto* lower = qobject_cast<RangeMinPropertyAccessor*>(accessor(o.object, o.minimum));
        auto* upper = qobject_cast<RangeMaxPropertyAccessor*>(accessor(o.object, o.maximum));
        ASSERT_NE(range, nullptr);
        ASSERT_NE(lower, nullptr);
        ASSERT_NE(upper, nullptr);
        // Each end carries a range accessor too, and it has to show the same title as the one
        // asked for directly.
        for (RangePropertyAccessor* made : { range, lower->range(), upper->range() })
            EXPECT_EQ(made->displayName().toStdString(), o.title);
        // The range as a whole cannot be written. Edits go through its two ends.
        EXPECT_TRUE(range->isReadOnly());
        EXPECT_FALSE(lower->supportsModulation());

        // Reads both ends from the object and divides them by the scale, so that delays compare
        // with the same numbers as the condition.
        const auto ends = [&] {
            return std::make_pair(o.object->propertyValue<QVariant>(o.minimum).toDouble() / o.scale,
                o.object->propertyValue<QVariant>(o.maximum).toDouble() / o.scale);
        };
        const struct
        {
            PropertyAccessor* end;
            double requested;
            double lowest;
            // The writes build on each other, starting from 0.2 to 0.4. Asking the lower end for
            // 0.6 gives 0.4 to 0.4, then 0.1 gives 0.1 to 0.4. Asking the upper end for 0.05 gives
            // 0.1 to 0.1, and 0.3 gives 0.1 to 0.3.
            double highest;
        } writes[] = {
            { lower, 0.6, 0.4, 0.4 },
            { lower, 0.1, 0.1, 0.4 },
            { upper, 0.05, 0.1, 0.1 },
            { upper, 0.3, 0.1, 0.3 },
        };
        for (const auto& w : writes) {
            control([&] { w.end->setValue(w.requested * o.scale); });
            EXPECT_NEAR(ends().first, w.lowest, 1e-6) << w.requested;
            EXPECT_NEAR(ends().second, w.highest, 1e-6) << w.requested;
        }
        // Each write was one undo step.
        for (int i = 0; i < 4; ++i)
            project->dataSet->undoStack()->undo();
        // The number of undos has to match the number of writes. Had one write taken two steps,
        // four undos would stop short of the starting values.
        EXPECT_NEAR(ends().first, 0.2, 1e-6);
        EXPECT_NEAR(ends().second, 0.4, 1e-6);
    }
    // Other names keep their plain accessors.
    EXPECT_EQ(qobject_cast<RangeComponentPropertyAccessor*>(accessor(sound, "startOffset")), nullptr);
}

// The position belongs to the playing instrument, but its label, range and default come from the
// parameter of the event that is played. Changes to that parameter have to reach across to the
// other event.
TEST_F(EventDescriptorTest, NestedEventPositionsFollowTheirParametersRangeAndName)
{
    // An instrument of another event that plays this one holds one position per parameter.
    Event* owning = newEvent(true);
    ASSERT_NE(owning, nullptr);
    ParameterProperty* property = nullptr;
    edit([&] {
        ManagedObject* player = make<ManagedObject>("EventSound", [&](ManagedObject* object) {
            object->addRelationshipDestination("audioTrack", owning->groupTracks().first());
            object->addRelationshipDestination("parameter", owning->timeline());
            object->addRelationshipDestination("event", event);
        });
        // The property is joined by hand to the parameter it sets and to the instrument that owns
        // it. Both ends are needed: the first supplies the descriptor, the second places it in the
        // graph.
        property = make<ParameterProperty>("ParameterProperty", [&](ManagedObject* object) {
            object->addRelationshipDestination("parameter", speed);
            object->addRelationshipDestination("owner", player);
        });
    });
    ASSERT_NE(property, nullptr);
    ASSERT_TRUE(property->isInGraph());
    const int average = CombiningBehavior::Average;
    expectRows(property, { { "position", "Speed", "ParameterValuePropertyDescriptor", 0, 0, 1, average } });

    // The default moves to the new lower end, -5, although the old default of 0 still lies inside
    // the range.
    edit([&] { speed->setRange(-5.0, 10.0); });
    expectRows(property, { { "position", "Speed", "ParameterValuePropertyDescriptor", -5, -5, 10, average } });
    edit([&] { speed->setPropertyValue("name", QStringLiteral("Velocity")); });
    EXPECT_EQ(property->descriptor("position")->displayName(), QStringLiteral("Velocity"));
    // An inverted range leaves the last valid one.
    edit([&] { speed->setPropertyValue("maximum", -8.0); });
    expectRows(property, { { "position", "Velocity", "ParameterValuePropertyDescriptor", -5, -5, 10, average } });
}

// Covers the descriptors of three marker kinds, then the combined text through which tempo and
// time signature are edited together.
TEST_F(EventDescriptorTest, MarkersDescribeNamesTempoAndProbability)
{
    NamedMarker* named = marker<NamedMarker>("NamedMarker");
    TempoMarker* tempo = marker<TempoMarker>("TempoMarker");
    LoopRegion* region = marker<LoopRegion>("LoopRegion");
    ASSERT_TRUE(named && tempo && region);
    expectRows(named, { { "name", "Name", "TextPropertyDescriptor", 0, kNone, kNone, -1 } });
    expectRows(tempo,
        {
            { "tempoAndTimeSignature", "Tempo and Time Signature", "TextPropertyDescriptor", 0, kNone, kNone, -1 },
            { "tempo", "Tempo", "FloatPropertyDescriptor", 120, 20, 999, 2 },
        });
    // The rows above see this descriptor as a FloatPropertyDescriptor, because the class name
    // comes from the meta-object. Only a dynamic_cast can show the more derived class.
    EXPECT_NE(dynamic_cast<PlainNumberPropertyDescriptor*>(tempo->descriptor("tempo")), nullptr);
    expectRows(region,
        {
            { "triggerProbabilityEnabled", "Probability Enabled", "BoolPropertyDescriptor", 1, kNone, kNone, -1 },
            { "triggerProbability", "Probability", "PercentagePropertyDescriptor", 100, 0, 100, 5 },
        });
    // A new region has its probability off while the descriptor's default is on, so resetting the
    // switch turns it on instead of restoring the starting state.
    EXPECT_FALSE(region->triggerProbabilityEnabled());
    // The caller owns the validator it gets, hence the unique_ptr around it.
    EXPECT_NE(std::unique_ptr<QValidator>(named->descriptor("name")->createValidator()), nullptr);

    // The tempo text is the tempo descriptor's; a typed tempo outside its range changes nothing, as
    // a script's is refused.
    EXPECT_EQ(tempo->tempoAndTimeSignature(), "120 4/4");
    // 1500 is above the maximum of 999, so the whole text is refused. The valid 3/4 is not applied
    // either, and the text stays at "120 4/4".
    edit([&] { tempo->setTempoAndTimeSignature(QStringLiteral("1500 3/4")); });
    EXPECT_FLOAT_EQ(tempo->tempo(), 120.0f);
    EXPECT_EQ(tempo->tempoAndTimeSignature(), "120 4/4");
    edit([&] { tempo->setTempoAndTimeSignature(QStringLiteral("92.5 6/8")); });
    // A whole tempo is shown without decimals, as in "120", and a fractional one with two, so 92.5
    // reads as "92.50".
    EXPECT_EQ(tempo->tempoAndTimeSignature(), "92.50 6/8");
}

// The conversion works in one direction only. Even the text that valueToString just produced is
// refused when it is given back.
TEST_F(EventDescriptorTest, TimelinePositionsAreShownButNeverTyped)
{
    PropertyDescriptor* position = timeline->descriptor("cursorPosition");
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->displayName(), "Timeline");
    EXPECT_EQ(position->valueToString(5.5, 8), "5.5sec");
    for (const char* text : { "5.5sec", "12", "1h02m05s", "" }) {
        // Starts as true, so the check below proves that the call itself reports the failure.
        bool ok = true;
        EXPECT_FALSE(position->valueFromString(QString::fromLatin1(text), &ok).isValid()) << text;
        EXPECT_FALSE(ok) << text;
    }
    const double before = timeline->cursorPosition();
    // A valid number typed through an accessor has to leave the cursor alone as well, not just
    // fail to parse.
    control([&] { accessor(timeline, "cursorPosition")->setValueAsString(QStringLiteral("12")); });
    EXPECT_DOUBLE_EQ(timeline->cursorPosition(), before);
}

// Both sounds use the same descriptor object, so one change to it has to be announced by each of
// them under the property's name.
TEST_F(EventDescriptorTest, ChangesOfASharedDescriptorReachEveryHolder)
{
    SingleSound* other = nullptr;
    edit([&] {
        other = make<SingleSound>("SingleSound", [&](ManagedObject* object) {
            object->addRelationshipDestination("audioTrack", event->groupTracks().first());
            object->addRelationshipDestination("parameter", timeline);
        });
    });
    ASSERT_NE(other, nullptr);
    PropertyDescriptor* shared = sound->descriptor("maxVoices");
    // Asserted because the signal counts below mean nothing unless the two sounds really share the
    // descriptor.
    ASSERT_EQ(shared, other->descriptor("maxVoices"));
    QSignalSpy first(sound, &AutomatableObject::descriptorForPropertyNameChanged);
    QSignalSpy second(other, &AutomatableObject::descriptorForPropertyNameChanged);
    // The event's settings have a maxVoices too, but with a descriptor of their own, which makes
    // them the right object to stay silent.
    QSignalSpy settings(event->automatableProperties(), &AutomatableObject::descriptorForPropertyNameChanged);
    shared->setDisplayName(QStringLiteral("Voices"));
    // Puts back the label that the instrument rows expect and serves as the second change, so each
    // sound has to signal twice.
    shared->setDisplayName(QStringLiteral("Limit"));
    ASSERT_EQ(first.count(), 2);
    // The signal carries the property's name and not the descriptor, so a listener has to fetch
    // the descriptor again by that name.
    EXPECT_EQ(first.at(0).at(0).toByteArray(), "maxVoices");
    EXPECT_EQ(second.count(), 2);
    // Objects that hold other descriptors hear nothing.
    EXPECT_EQ(settings.count(), 0);
}

// The combining behaviour is asked for by property name, which also works here for offsets that
// are not among the instrument rows checked earlier.
TEST_F(EventDescriptorTest, SoundOffsetsCombineAndMissingFilesAreReported)
{
    const struct
    {
        const char* property;
        int combining;
    } combining[] = {
        { "fadeLevel", Multiplicative },
        { "distanceOffset", Additive },
        { "azimuthOffset", Additive },
        { "elevationOffset", Additive },
        { "volume", DecibelAdditive },
        { "looping", None },
    };
    for (const auto& c : combining)
        EXPECT_EQ(sound->combiningBehaviorForProperty(QString::fromLatin1(c.property)), c.combining) << c.property;
    // The arguments are positions on the curve, not distances: 15 gives 100, and 12 further along
    // gives 10000.
    EXPECT_FLOAT_EQ(Sound::distanceCurve()->valueAt(15.0f), 100.0f);
    EXPECT_FLOAT_EQ(Sound::distanceCurve()->valueAt(27.0f), 10000.0f);
    EXPECT_FLOAT_EQ(Sound::azimuthCurve()->valueAt(0.5f), 0.0f);
    EXPECT_FLOAT_EQ(Sound::elevationCurve()->valueAt(1.0f), 90.0f);

    // Without a file nothing is missing; a file without asset path is.
    EXPECT_FALSE(sound->isMissing());
    ManagedObjectPtr file(project->entity(QStringLiteral("AudioFile"))->createInstance(QUuid::createUuid()));
    auto* audioFile = qobject_cast<AudioFile*>(file.data());
    ASSERT_NE(audioFile, nullptr);
    held.append(file);
    // The file is attached before it has a path, which is the state that has to count as missing.
    edit([&] {
        audioFile->addRelationshipDestination("masterAssetFolder", workspace->masterAssetFolder());
        sound->setAudioFile(audioFile);
    });
    EXPECT_TRUE(sound->isMissing());
    // Only the stored path decides: the test never creates an "a.wav" on disk, and the sound still
    // stops being missing.
    edit([&] { audioFile->setPropertyValue("assetPath", QStringLiteral("a.wav")); });
    EXPECT_FALSE(sound->isMissing());
}

// Runs without the fixture, since the behaviour is a plain value type that needs no project.
TEST(VoiceStealingBehaviorTest, ConvertsToTextAndToTheRuntimeBehaviour)
{
    // The lookup by name below needs the registration first, and so does turning a QVariant that
    // holds this type into text.
    VoiceStealingBehavior::registerMetaType();
    EXPECT_EQ(QMetaType::type("VoiceStealingBehavior"), qMetaTypeId<VoiceStealingBehavior>());
    // A default-built behaviour holds -1, which is none of the values in the table below and so
    // cannot be taken for "Oldest", the value 0.
    EXPECT_EQ(VoiceStealingBehavior().value(), -1);
    const struct
    {
        // The two numberings differ, so a value has to be converted and never cast: "Oldest" is 0
        // here and 2 at runtime. The unknown value 7 gives an empty text and the same runtime
        // behaviour as "None".
        int value;
        const char* text;
        int runtime;
    } cases[] = { { 0, "Oldest", 2 }, { 1, "Quietest", 3 }, { 2, "Virtualize", 1 }, { 3, "None", 0 }, { 7, "", 0 } };
    for (const auto& c : cases) {
        const QVariant value = QVariant::fromValue(VoiceStealingBehavior::fromInt(c.value));
        EXPECT_EQ(value.toString().toStdString(), c.text) << c.value;
        EXPECT_EQ(VoiceStealingBehavior::fromInt(c.value).toZevoPolyphonyLimitBehavior(), c.runtime) << c.value;
    }
}
