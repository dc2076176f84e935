// The bus panner: the output format and pan mode it derives from its input, its override and
// the output device, the active flag of its twin, the values it hands the runtime and its
// descriptors.
#include "ProjectModelTestSupport.h"

#include "Model/AnglePropertyDescriptor.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/EnumPropertyDescriptor.h"
#include "Model/FlagsPropertyDescriptor.h"
#include "Model/MixerBusPanner.h"
#include "Model/Runtime/RuntimeBusPanner.h"
#include "SoundSystem.h"
#include "UndoStack.h"

#include <QSignalSpy>

namespace {

// Speaker modes as SoundSystem takes them. The panner's twin reports the same numbers as its
// outputChannelLayout when a Surround output takes on the device's layout.
const int kStereoDevice = 3;
const int kFivePointOneDevice = 6;

// Adds a sound system, one group bus and that bus's panner to the mixer and master of the base
// fixture. Formats are set on the bus or panner, the device on the sound system, and results are
// read from both the panner and its runtime twin.
class BusPannerTest : public ProjectMixerTest
{
protected:
    // This calls ProjectModelTest::SetUp() and not that of the direct base, because the sound
    // system has to be created between the project and the mixer. A failed ASSERT here keeps the
    // test body from running, so tests may use mixer, master, bus and panner without checking them
    // for null.
    void SetUp() override
    {
        // The sound system exists before the project's objects, as in an open project.
        ProjectModelTest::SetUp();
        sound = new SoundSystem(project->dataSet);
        mixer = openProjectMixer();
        ASSERT_NE(mixer, nullptr);
        master = mixer->masterBus();
        ASSERT_NE(master, nullptr);
        bus = mixer->createGroupBus(QStringLiteral("Bus"));
        ASSERT_NE(bus, nullptr);
        panner = bus->panner();
        ASSERT_NE(panner, nullptr);
    }

    // The device is changed outside edit(), unlike the formats below. The ASSERT_EQ leaves only
    // this helper when it fails, and the calling test goes on.
    void setDevice(int speakerMode)
    {
        sound->setSpeakerMode(speakerMode);
        ASSERT_EQ(sound->speakerMode(), speakerMode);
    }

    // The input is set on the bus, so it reaches the panner by the same path as in the mixer. Both
    // setters form one edit and cost one undo(), which matters to tests that count their undo
    // steps.
    void setInput(MixerBus* target, int format)
    {
        edit([&] {
            target->setOverridingInputFormat(format);
            target->setInputFormatOverridden(true);
        });
    }

    // This override sits on the panner itself, and the bus must report the resulting output format
    // as its own.
    void overrideOutput(MixerBusPanner* target, int format)
    {
        edit([&] {
            target->setOverridingOutputFormat(format);
            target->setOutputFormatOverridden(true);
        });
    }

    // ASSERT_NE needs a function returning void, so a missing twin is recorded by EXPECT_NE and
    // then reads as inactive. An EXPECT_FALSE(twinActive(...)) therefore cannot hide a missing
    // twin.
    static bool twinActive(const MixerBusPanner* target)
    {
        const auto* twin = qobject_cast<const RuntimeBusPanner*>(target->runtimeEffect());
        EXPECT_NE(twin, nullptr);
        return twin && twin->isActive();
    }

    static QVariant twinValue(const MixerBusPanner* target, const char* name)
    {
        return target->runtimeEffect()->propertyValue(QString::fromLatin1(name));
    }

    void undo() { project->dataSet->undoStack()->undo(); }

    // Signal and property values as numbers; the speaker flags do not convert by themselves.
    static double number(const QVariant& value)
    {
        if (value.userType() == qMetaTypeId<MixerBusPanner::SpeakerFlags>())
            return double(int(value.value<MixerBusPanner::SpeakerFlags>()));
        return value.toDouble();
    }

    SoundSystem* sound = nullptr;
    MixerGroup* bus = nullptr;
    MixerBusPanner* panner = nullptr;
};

} // namespace

TEST_F(BusPannerTest, OutputFormatAndPanModeFollowInputOverrideAndDevice)
{
    // The pan mode is 0 for a Mono output and 1 for a Stereo one. A Surround output gives 2,
    // except that without an override it gives 1 on the stereo device.
    struct Case
    {
        const char* what;
        int device;
        int input;
        int overrideFormat; // Unknown: no override
        int output;
        int panMode;
    };
    // Two rows show that an override outranks the device: on the stereo device, 5.1 in becomes
    // Surround with pan mode 1, but an output overridden to Surround has pan mode 2.
    const Case cases[] = {
        { "stereo in", kFivePointOneDevice, MixerEffect::Stereo, MixerEffect::Unknown, MixerEffect::Stereo, 1 },
        { "mono in", kFivePointOneDevice, MixerEffect::Mono, MixerEffect::Unknown, MixerEffect::Mono, 0 },
        { "5.1 in, 5.1 device", kFivePointOneDevice, MixerEffect::FivePointOne, MixerEffect::Unknown,
            MixerEffect::Surround, 2 },
        { "5.1 in, stereo device", kStereoDevice, MixerEffect::FivePointOne, MixerEffect::Unknown,
            MixerEffect::Surround, 1 },
        { "quad in, stereo device", kStereoDevice, MixerEffect::Quad, MixerEffect::Unknown, MixerEffect::Surround,
            1 },
        { "overridden to Surround, stereo device", kStereoDevice, MixerEffect::Stereo, MixerEffect::Surround,
            MixerEffect::Surround, 2 },
        { "overridden to Surround, 5.1 device", kFivePointOneDevice, MixerEffect::Mono, MixerEffect::Surround,
            MixerEffect::Surround, 2 },
        { "overridden to 7.1, stereo device", kStereoDevice, MixerEffect::Stereo, MixerEffect::SevenPointOne,
            MixerEffect::SevenPointOne, 2 },
        { "overridden to stereo", kFivePointOneDevice, MixerEffect::FivePointOne, MixerEffect::Stereo,
            MixerEffect::Stereo, 1 },
        { "overridden to mono", kFivePointOneDevice, MixerEffect::Stereo, MixerEffect::Mono, MixerEffect::Mono, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setDevice(c.device);
        // Device, override and input all survive from the row before, so each row sets all three.
        // Unknown only marks the absence of an override and is never handed to the panner; the
        // flag has to be switched off instead, or the last override would stay in force.
        if (c.overrideFormat == MixerEffect::Unknown)
            edit([&] { panner->setOutputFormatOverridden(false); });
        else
            overrideOutput(panner, c.overrideFormat);
        setInput(bus, c.input);
        EXPECT_EQ(panner->inputFormat(), c.input);
        // The getters and their compute counterparts are held to the same value, so a getter left
        // stale by one of the three changes above shows up.
        EXPECT_EQ(panner->computeOutputFormat(), c.output);
        EXPECT_EQ(panner->outputFormat(), c.output);
        EXPECT_EQ(bus->outputFormat(), c.output);
        EXPECT_EQ(panner->panMode(), c.panMode);
        EXPECT_EQ(panner->computePanMode(), c.panMode);
        EXPECT_EQ(twinValue(panner, "mode").toInt(), c.panMode);
        // The expected layout is asked of the sound system because it depends on the device as
        // well as on the format: Surround means the stereo layout on the stereo device and the 5.1
        // layout on the other.
        EXPECT_EQ(twinValue(panner, "outputChannelLayout").toInt(), sound->speakerModeForChannelFormat(c.output));
    }
}

TEST_F(BusPannerTest, ADeviceChangeReDerivesPanModeAndLayout)
{
    setDevice(kFivePointOneDevice);
    setInput(bus, MixerEffect::FivePointOne);
    ASSERT_EQ(panner->panMode(), 2);
    // The spy starts after the setup, with the mode known to be 2, so the counts below belong to
    // the two device changes alone. No edit() and no format change takes place in between.
    QSignalSpy modes(panner, &MixerBusPanner::panModeChanged);

    setDevice(kStereoDevice);
    EXPECT_EQ(panner->panMode(), 1);
    ASSERT_EQ(modes.count(), 1);
    EXPECT_EQ(modes.at(0).at(0).toInt(), 1);
    EXPECT_EQ(twinValue(panner, "outputChannelLayout").toInt(), kStereoDevice);
    // The output format itself stays Surround: only the device's layout changed.
    EXPECT_EQ(bus->outputFormat(), int(MixerEffect::Surround));

    setDevice(kFivePointOneDevice);
    EXPECT_EQ(panner->panMode(), 2);
    EXPECT_EQ(modes.count(), 2);
    EXPECT_EQ(twinValue(panner, "outputChannelLayout").toInt(), kFivePointOneDevice);
}

TEST_F(BusPannerTest, TheProjectMasterAlwaysOutputsSurround)
{
    MixerBusPanner* own = master->panner();
    ASSERT_NE(own, nullptr);
    // On another bus this override would give Stereo out and pan mode 1, and the Mono input alone
    // would give Mono out. The master must heed neither.
    overrideOutput(own, MixerEffect::Stereo);
    setInput(master, MixerEffect::Mono);
    // Each pair is a device and the pan mode expected on it. The 5.1 device is the telling one:
    // there an override that counted would give 1 where 2 is expected, while on the stereo device
    // both cases give 1.
    for (const auto& device : { std::make_pair(kFivePointOneDevice, 2), std::make_pair(kStereoDevice, 1) }) {
        SCOPED_TRACE(device.first);
        setDevice(device.first);
        EXPECT_EQ(own->computeOutputFormat(), int(MixerEffect::Surround));
        EXPECT_EQ(master->outputFormat(), int(MixerEffect::Surround));
        // The override to Stereo is ignored, so the device decides the pan mode.
        EXPECT_EQ(own->panMode(), device.second);
    }
}

TEST_F(BusPannerTest, ThePannerIsActiveOnlyWhenItChangesTheSignal)
{
    setDevice(kFivePointOneDevice);

    // Stereo: only the stereo pan counts.
    setInput(bus, MixerEffect::Stereo);
    EXPECT_FALSE(panner->isActive());
    EXPECT_FALSE(twinActive(panner));
    edit([&] { panner->setSurroundPanExtent(90.0f); });
    EXPECT_FALSE(twinActive(panner)) << "surround values do not count in stereo";
    edit([&] { panner->setStereoPan(10.0f); });
    EXPECT_TRUE(twinActive(panner));
    undo();
    EXPECT_FALSE(twinActive(panner)) << "back at the default";
    // The second undo takes back the extent of 90. It did not count in stereo, but it would make
    // the panner active in the surround part further down.
    undo();

    // Mono: never active unless something else asks for it.
    setInput(bus, MixerEffect::Mono);
    edit([&] { panner->setStereoPan(50.0f); });
    EXPECT_FALSE(twinActive(panner));
    undo();

    // Surround with the input's own layout: extent, LFE, speakers and upmix count; the
    // direction, width, axis and stereo spread do not.
    overrideOutput(panner, MixerEffect::Surround);
    setInput(bus, MixerEffect::Surround);
    ASSERT_EQ(panner->panMode(), 2);
    EXPECT_FALSE(twinActive(panner));
    // These four values stay set for the rest of the test. Each differs from what a new panner
    // holds, the pan mode included, since that starts as "L + R".
    edit([&] {
        panner->setSurroundPanDirection(45.0f);
        panner->setSurroundStereoSeparation(90.0f);
        panner->setSurroundStereoAxis(30.0f);
        panner->setStereoToSurroundPanMode(MixerBusPanner::StereoToSurroundDistributed);
    });
    EXPECT_FALSE(twinActive(panner));

    // Each entry moves one value off its default: the extent from 360 to 180, the LFE level from 0
    // to -6, the speakers from 255 to 247 (255 without the LFE bit, 8), and the upmix from off to
    // on.
    const std::function<void()> counting[] = {
        [&] { panner->setSurroundPanExtent(180.0f); },
        [&] { panner->setSurroundLFELevel(-6.0f); },
        [&] { panner->setEnabledSurroundSpeakers(MixerBusPanner::SpeakerFlags(255 & ~MixerBusPanner::LFE)); },
        [&] { panner->setLFEUpmixEnabled(true); },
    };
    for (size_t i = 0; i < std::size(counting); ++i) {
        SCOPED_TRACE(i);
        // Each entry is its own edit and is undone before the next, so it has to make the panner
        // active alone. The check after undo() also proves that the next entry starts from an
        // inactive panner.
        edit(counting[i]);
        EXPECT_TRUE(twinActive(panner));
        undo();
        EXPECT_FALSE(twinActive(panner));
    }

    // A layout change makes it active whatever its values: 5.1 in, Surround out.
    edit([&] { panner->setOutputFormatOverridden(false); });
    // The counting values are all back at their defaults here, which leaves the difference between
    // 5.1 in and Surround out as the only reason to be active.
    setInput(bus, MixerEffect::FivePointOne);
    EXPECT_EQ(panner->computeOutputFormat(), int(MixerEffect::Surround));
    EXPECT_TRUE(twinActive(panner));
}

TEST_F(BusPannerTest, AModulatorMakesItActive)
{
    setDevice(kFivePointOneDevice);
    overrideOutput(panner, MixerEffect::Surround);
    setInput(bus, MixerEffect::Surround);
    ASSERT_FALSE(twinActive(panner));

    // The axis itself does not count, its modulation does.
    ManagedObject* made = project->create(QStringLiteral("RandomizerModulator"));
    ASSERT_NE(made, nullptr);
    // The target property is named before the modulator is attached and outside the edit, so
    // attaching is the only thing that undo() and redo() switch back and forth.
    made->setPropertyValue("nameOfPropertyBeingModulated", QStringLiteral("surroundStereoAxis"));
    edit([&] { panner->addRelationshipDestination("modulators", made); });
    EXPECT_TRUE(twinActive(panner));
    undo();
    EXPECT_FALSE(twinActive(panner));
    project->dataSet->undoStack()->redo();
    EXPECT_TRUE(twinActive(panner));
}

TEST_F(BusPannerTest, PropertyChangesReachSignalsAndTheTwin)
{
    struct Case
    {
        const char* property;
        QVariant value;
        QVariant runtimeValue; // invalid: the runtime does not hear of it
    };
    // Every value differs from what a new panner holds, as an unchanged value would send no
    // signal; 0 is a change for stereoToSurroundPanMode because a new panner starts with "L + R".
    // Surround direction and extent are left to the next test, since they share a signal with two
    // arguments.
    const Case cases[] = {
        { "stereoPan", 25.0f, 25.0f },
        { "stereoLeftPan", -30.0f, QVariant() },
        { "stereoRightPan", 30.0f, QVariant() },
        { "surroundLFELevel", -12.0f, -12.0f },
        { "stereoToSurroundPanMode", 0, 0 },
        { "surroundStereoSeparation", 120.0f, 120.0f },
        { "surroundStereoAxis", -45.0f, -45.0f },
        { "enabledSurroundSpeakers", 7, 7 },
        { "LFEUpmixEnabled", true, 1 },
    };
    const QMetaObject* meta = panner->metaObject();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        const QMetaProperty property = meta->property(meta->indexOfProperty(c.property));
        // An unknown name gives index -1 and an invalid property, so a misspelt row stops here.
        // The notify signal comes from the property itself, which spares the table a column for
        // it.
        ASSERT_TRUE(property.isValid());
        ASSERT_TRUE(property.hasNotifySignal());
        QSignalSpy changes(panner, property.notifySignal());
        edit([&] { panner->setPropertyValue(c.property, c.value); });
        ASSERT_EQ(changes.count(), 1);
        // Signals and getters carry floats, bools, enums and flags, so both sides are compared as
        // doubles. The values in the table are exact in float and double alike, which is why plain
        // equality works.
        EXPECT_EQ(number(changes.at(0).at(0)), c.value.toDouble());
        EXPECT_EQ(number(property.read(panner)), c.value.toDouble());
        const QVariant runtime = twinValue(panner, c.property);
        if (c.runtimeValue.isValid()) {
            // The type is compared on its own because QVariant equality may convert between
            // numbers: a bool true could pass for the int 1 expected from LFEUpmixEnabled.
            EXPECT_EQ(runtime.userType(), c.runtimeValue.userType()) << "floats pass floats, the rest ints";
            EXPECT_EQ(runtime, c.runtimeValue);
        } else {
            EXPECT_FALSE(runtime.isValid());
        }
    }
}

TEST_F(BusPannerTest, SurroundPanIsTwoEditsAndAnnouncesDirectionWithExtent)
{
    QSignalSpy pans(panner, &MixerBusPanner::surroundPanChanged);
    // The signal carries direction and extent together and fires once for each of the two edits:
    // first (90, 360), then (90, 120). A listener must therefore expect a passing state with the
    // new direction and the old extent.
    edit([&] { panner->setSurroundPan(90.0f, 120.0f); });
    EXPECT_FLOAT_EQ(panner->surroundPanDirection(), 90.0f);
    EXPECT_FLOAT_EQ(panner->surroundPanExtent(), 120.0f);
    ASSERT_EQ(pans.count(), 2);
    // Read back from the properties: the first edit still sees the old extent.
    EXPECT_FLOAT_EQ(pans.at(0).at(0).toFloat(), 90.0f);
    EXPECT_FLOAT_EQ(pans.at(0).at(1).toFloat(), 360.0f);
    EXPECT_FLOAT_EQ(pans.at(1).at(0).toFloat(), 90.0f);
    EXPECT_FLOAT_EQ(pans.at(1).at(1).toFloat(), 120.0f);
    EXPECT_FLOAT_EQ(twinValue(panner, "surroundPanDirection").toFloat(), 90.0f);
    EXPECT_FLOAT_EQ(twinValue(panner, "surroundPanExtent").toFloat(), 120.0f);

    // Both edits belong to the caller's undo step.
    undo();
    EXPECT_FLOAT_EQ(panner->surroundPanDirection(), 0.0f);
    EXPECT_FLOAT_EQ(panner->surroundPanExtent(), 360.0f);
    EXPECT_FLOAT_EQ(twinValue(panner, "surroundPanExtent").toFloat(), 360.0f);
}

TEST_F(BusPannerTest, SpeakerFlagsByIndex)
{
    // Index n stands for bit n, so 3 gives 8, and indices outside 0 to 7 give 0, which is no
    // speaker. Index 3 appears twice to tie the LFE name to its number.
    const std::pair<int, int> cases[] = {
        { 0, MixerBusPanner::FrontLeft }, { 2, MixerBusPanner::Centre }, { 3, MixerBusPanner::LFE },
        { 3, 8 }, { 7, MixerBusPanner::BackRight }, { 8, 0 }, { -1, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MixerBusPanner::speakerFlag(c.first), c.second) << c.first;
}

TEST_F(BusPannerTest, DescriptorsGiveNamesDefaultsRangesAndValueCodes)
{
    struct Case
    {
        const char* property;
        const char* displayName;
        float defaultValue;
        float minimum;
        float maximum;
        int valueCode;
    };
    const Case numeric[] = {
        { "stereoPan", "Pan", 0.0f, -100.0f, 100.0f, Additive },
        { "surroundPanDirection", "Surround Direction", 0.0f, -180.0f, 180.0f, Additive },
        { "surroundPanExtent", "Surround Extent", 360.0f, 0.0f, 360.0f, Maximum },
        { "surroundLFELevel", "LFE Level", 0.0f, -80.0f, 10.0f, DecibelAdditive },
        { "surroundStereoSeparation", "Stereo Width", 60.0f, -180.0f, 180.0f, Additive },
        { "surroundStereoAxis", "Stereo Axis", 0.0f, -180.0f, 180.0f, Additive },
    };
    for (const Case& c : numeric) {
        SCOPED_TRACE(c.property);
        auto* descriptor = qobject_cast<FloatPropertyDescriptor*>(panner->descriptor(c.property));
        ASSERT_NE(descriptor, nullptr);
        EXPECT_EQ(descriptor->displayName(), QString::fromLatin1(c.displayName));
        EXPECT_FLOAT_EQ(descriptor->defaultValue().toFloat(), c.defaultValue);
        EXPECT_FLOAT_EQ(descriptor->minimum(), c.minimum);
        EXPECT_FLOAT_EQ(descriptor->maximum(), c.maximum);
        EXPECT_EQ(descriptor->combiningBehavior(), c.valueCode);
        // The origin is separate from the default: the extent has a default of 360 but an origin
        // of 0. The LFE level is left out of this check.
        if (qstrcmp(c.property, "surroundLFELevel") != 0) {
            EXPECT_FLOAT_EQ(descriptor->originValue(), 0.0f);
        }
    }
    EXPECT_NE(qobject_cast<DecibelPropertyDescriptor*>(panner->descriptor("surroundLFELevel")), nullptr);
    EXPECT_EQ(panner->descriptor("surroundPanDirection")->valueToString(90.0f), QStringLiteral("90Deg"));
    EXPECT_EQ(qobject_cast<NumericPropertyDescriptor*>(panner->descriptor("surroundStereoAxis"))->valueCurve(),
        MixerBusPanner::directionCurve());

    auto* mode = qobject_cast<EnumPropertyDescriptor*>(panner->descriptor("stereoToSurroundPanMode"));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->valueNames(), QStringList({ QStringLiteral("Distributed"), QStringLiteral("L + R") }));
    EXPECT_EQ(mode->defaultValue().toInt(), 0);
    // A new panner stores "L + R" although the descriptor offers "Distributed" first.
    EXPECT_EQ(panner->stereoToSurroundPanMode(), MixerBusPanner::StereoToSurroundDiscrete);

    auto* speakers = dynamic_cast<FlagsPropertyDescriptor*>(panner->descriptor("enabledSurroundSpeakers"));
    ASSERT_NE(speakers, nullptr);
    // The mask of 255 covers the eight bits that speakerFlag() gives for 0 to 7. The names are
    // looked up by flag value, not by speaker index.
    EXPECT_EQ(speakers->mask(), 255u);
    EXPECT_EQ(speakers->flagNames()->value(MixerBusPanner::Centre), QStringLiteral("Center"));
    EXPECT_EQ(speakers->defaultValue().toUInt(), 255u);
    ASSERT_NE(panner->descriptor("LFEUpmixEnabled"), nullptr);
    EXPECT_EQ(panner->descriptor("LFEUpmixEnabled")->displayName(), QStringLiteral("LFE Upmix Enabled"));
    // These properties exist on the panner but have no descriptor, so code that asks for one by
    // name has to expect null.
    for (const char* none : { "stereoLeftPan", "stereoRightPan", "overridingOutputFormat", "outputFormatOverridden" })
        EXPECT_EQ(panner->descriptor(none), nullptr) << none;
}

TEST_F(BusPannerTest, APannerWithoutABusPansFromItsOverrideOrInput)
{
    // This panner is created on its own, so no chain feeds it and its input format has to be set
    // directly. The 7.1 input must still give Surround, and the override must still win over it,
    // just as for a panner on a bus.
    auto* loose = qobject_cast<MixerBusPanner*>(project->create(QStringLiteral("MixerBusPanner")));
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->bus(), nullptr);
    loose->setInputFormat(MixerEffect::SevenPointOne);
    EXPECT_EQ(loose->computeOutputFormat(), int(MixerEffect::Surround));
    loose->setOverridingOutputFormat(MixerEffect::Stereo);
    loose->setOutputFormatOverridden(true);
    EXPECT_EQ(loose->computeOutputFormat(), int(MixerEffect::Stereo));
    EXPECT_EQ(loose->panMode(), 1);
}
