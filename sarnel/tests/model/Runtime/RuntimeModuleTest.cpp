// Instrument twins on a game parameter and a track: the settings the runtime instrument gets
// (in build order, and per setter while valid), placement on the parameter's layout, routing
// into the track's bus, validity inside a container, and the output format.
#include "InstrumentTwinTestSupport.h"

#include "../../audio/WarningCatcher.h"
#include "Model/MixerEffect.h"
#include "Model/Runtime/RuntimeSingleSound.h"

#include "zevo_instrumentmodel.h"
#include "zevo_timelinemodel.h"

#include <QSignalSpy>

#include <functional>

using RuntimeModuleTest = InstrumentTwinTest;

// One twin goes through its whole life here: setters while invalid, build by place, teardown by
// unplace. The setters before place send nothing, so the lines recorded after it show that the
// build uses the stored values. Some are converted on the way: a left trim of 0.5 seconds becomes
// 24000 samples at 48000 per second, voice stealing 1 becomes 3, and looping becomes a loop count
// of -1.
TEST_F(RuntimeModuleTest, ValuesStoredWhileInvalidReachTheInstrumentInBuildOrder)
{
    auto* twin = make<RuntimeSingleSound>();
    twin->setStart(1.0);
    twin->setLength(2.0);
    twin->setTriggerProbability(40.0f);
    twin->setDelayType(0);
    twin->setMinimumTimeDelay(0.25);
    twin->setMaximumTimeDelay(1.5);
    twin->setStartOffsetPercent(10.0f);
    twin->setLeftTrim(0.5);
    twin->setMaxVoices(64);
    twin->setCutoff(true);
    twin->setVoiceStealing(1);
    twin->setVolume(-6.0f);
    twin->setPitch(12.0f);
    twin->setLooping(true);
    EXPECT_FALSE(twin->isValid());
    EXPECT_EQ(recorder->take(), Lines {});

    place(twin);
    ASSERT_TRUE(twin->isValid());
    const Lines built = recorder->take();
    EXPECT_TRUE(inOrder(built,
        { "create waveform instrument", "set no resource", "output layout 2 mask 1", "routed", "add to layout 1 2",
            "chance 40", "delay 0.25 1.5", "quantization 0 0", "seek 10", "left trim 24000", "polyphony 64", "cutoff",
            "stealing 3", "volume -6", "pitch 12", "loop count -1" }))
        << testing::PrintToString(built);
    // recorder->take() does not reset this counter. It grows over the test, to 1 when the twin is
    // built and to 2 when it is torn down.
    EXPECT_EQ(event->schedulingUpdates, 1);
    // This pointer stands for the built instrument. After unplace the handle is asked anew and
    // must give null, and the pointer is not used again.
    Zevo::InstrumentModel* instrument = twin->instrumentHandle().mixinModel();
    ASSERT_NE(instrument, nullptr);
    EXPECT_EQ(instrument->mMaximumPolyphony, 64);
    EXPECT_EQ(instrument->mLeftTrimOffset, 24000u);

    // Teardown leaves the layout and the bus before the instrument goes.
    unplace(twin);
    EXPECT_FALSE(twin->isValid());
    const Lines torn = recorder->take();
    EXPECT_TRUE(inOrder(torn, { "remove from layout 1 2", "unrouted", "set no resource", "destroy waveform instrument" }))
        << testing::PrintToString(torn);
    EXPECT_EQ(event->schedulingUpdates, 2);
    EXPECT_EQ(twin->instrumentHandle().mixinModel(), nullptr);
}

TEST_F(RuntimeModuleTest, SettersPushWhileValidAsTheRuntimeTakesThem)
{
    using Edit = std::function<void(RuntimeSingleSound&)>;
    // Each case starts from the defaults on a newly placed twin. The polyphony cases cover both
    // ends: 64 passes as it is, 65 and 1000 become 2147483647, and 0 pushes nothing and warns. The
    // two trims of half a sample show that halves go upwards, not away from zero: -2.5 gives -2
    // and 2.5 gives 3.
    const struct
    {
        const char* what;
        Edit edit;
        // Compared as a whole, so order and repeats count: a setter that pushed its line twice
        // would fail the case.
        Lines pushed;
        // True when a warning is expected. This tells a refused value from one that pushes nothing
        // but is let through silently, such as delay type 5.
        bool refused;
    } cases[] = {
        { "64 voices", [](auto& t) { t.setMaxVoices(64); }, { "polyphony 64" }, false },
        { "65 voices are unlimited", [](auto& t) { t.setMaxVoices(65); }, { "polyphony 2147483647" }, false },
        { "1000 voices", [](auto& t) { t.setMaxVoices(1000); }, { "polyphony 2147483647" }, false },
        { "no voices is refused", [](auto& t) { t.setMaxVoices(0); }, {}, true },
        { "steal oldest", [](auto& t) { t.setVoiceStealing(0); }, { "stealing 2" }, false },
        { "steal quietest", [](auto& t) { t.setVoiceStealing(1); }, { "stealing 3" }, false },
        { "an instrument cannot virtualize", [](auto& t) { t.setVoiceStealing(2); }, {}, true },
        { "no stealing", [](auto& t) { t.setVoiceStealing(3); }, { "stealing 0" }, false },
        { "unknown stealing", [](auto& t) { t.setVoiceStealing(7); }, { "stealing 0" }, false },
        { "time delay",
            [](auto& t) {
                // Each of the three setters pushes both the delay and the quantization, hence six
                // lines. Until the type is set to 0, the default type keeps the pushed delay at 0
                // 0; the stored 0.25 and 1.5 go out with the last call.
                t.setMinimumTimeDelay(0.25);
                t.setMaximumTimeDelay(1.5);
                t.setDelayType(0);
            },
            { "delay 0 0", "quantization 0 0", "delay 0 0", "quantization 0 0", "delay 0.25 1.5", "quantization 0 0" },
            false },
        { "tempo with a dotted quarter note",
            [](auto& t) {
                // Under the default delay type the time delay is stored but pushed as 0 0, while
                // the interval counts. Interval 4 goes out as 3 over 2, since a dotted quarter
                // note lasts one and a half quarter notes.
                t.setMinimumTimeDelay(0.25);
                t.setQuantizationInterval(4);
            },
            { "delay 0 0", "quantization 0 0", "delay 0 0", "quantization 3 2" }, false },
        { "tempo with eight bars", [](auto& t) { t.setQuantizationInterval(12); }, { "delay 0 0", "quantization 8 1" },
            false },
        { "an unknown interval quantizes nothing", [](auto& t) { t.setQuantizationInterval(13); },
            { "delay 0 0", "quantization 0 0" }, false },
        { "an unknown delay type pushes nothing", [](auto& t) { t.setDelayType(5); }, {}, false },
        { "probability switched off",
            [](auto& t) {
                // While switched off, the pushed chance is 100 whatever is stored, so setting 40
                // pushes 100 again. Switching on brings out the stored 40.
                t.setTriggerProbabilityEnabled(false);
                t.setTriggerProbability(40.0f);
                t.setTriggerProbabilityEnabled(true);
            },
            { "chance 100", "chance 100", "chance 40" }, false },
        { "left trim half a second", [](auto& t) { t.setLeftTrim(0.5); }, { "left trim 24000" }, false },
        { "an asynchronous instrument has no left trim",
            [](auto& t) {
                // Going asynchronous pushes 0, and the 0.25 set meanwhile is stored but also
                // pushed as 0. Leaving that mode brings it out as 0.25 times 48000, which is
                // 12000.
                t.setLeftTrim(0.5);
                t.setAsync(true);
                t.setLeftTrim(0.25);
                t.setAsync(false);
            },
            { "left trim 24000", "left trim 0", "left trim 0", "left trim 12000" }, false },
        { "-2.5 samples round up", [](auto& t) { t.setLeftTrim(-2.5 / 48000.0); }, { "left trim -2" }, false },
        { "2.5 samples round up", [](auto& t) { t.setLeftTrim(2.5 / 48000.0); }, { "left trim 3" }, false },
        { "start offset", [](auto& t) { t.setStartOffsetPercent(25.0f); }, { "seek 25" }, false },
        { "cut-off", [](auto& t) { t.setCutoff(true); }, { "cutoff" }, false },
        { "volume and pitch pass unchanged",
            [](auto& t) {
                t.setVolume(-6.0f);
                t.setPitch(12.0f);
            },
            { "volume -6", "pitch 12" }, false },
        { "looping on a track", [](auto& t) { t.setLooping(true); }, { "loop count -1" }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* twin = make<RuntimeSingleSound>();
        place(twin);
        ASSERT_TRUE(twin->isValid());
        // Drops the lines of the build, so that the comparison sees just those of the edit.
        recorder->take();
        // Made after placing, so that a warning from the build would not count as a refusal, and
        // before the edit, so that it hears the edit's own.
        WarningCatcher warnings;
        c.edit(*twin);
        EXPECT_EQ(recorder->take(), c.pushed);
        EXPECT_EQ(!warnings.caught().isEmpty(), c.refused) << warnings.caught().join(QLatin1Char('\n')).toStdString();
        unplace(twin);
    }
}

TEST_F(RuntimeModuleTest, PlacementFollowsStartAndLengthAndReachesTheMaximum)
{
    auto* twin = make<RuntimeSingleSound>();
    twin->setStart(1.0);
    twin->setLength(2.0);
    place(twin);
    EXPECT_TRUE(contains(recorder->take(), "add to layout 1 2"));

    // Each move goes from the previous placement to the present one.
    twin->setStart(2.0);
    EXPECT_EQ(recorder->take(), Lines { "reposition 1 2 to 2 2" });
    twin->setLength(3.0);
    EXPECT_EQ(recorder->take(), Lines { "reposition 2 2 to 2 3" });
    // The old start and the old length are kept apart: the length change just made left the old
    // start at 1. The start change below moves the old start to 2, while the old length stays 2
    // although the present length is 3.
    EXPECT_DOUBLE_EQ(twin->oldStart(), 1.0);
    EXPECT_DOUBLE_EQ(twin->oldLength(), 2.0);
    twin->setStart(4.0);
    EXPECT_DOUBLE_EQ(twin->oldStart(), 2.0);
    EXPECT_DOUBLE_EQ(twin->oldLength(), 2.0) << "a start change leaves the old length alone";
    recorder->take();

    // Ending at the maximum covers the maximum too; half a unit before it does not.
    twin->setStart(8.0);
    // The maximum here is 10. With length 3 the range runs on to 11 and is passed unchanged; with
    // length 2 it ends at 10 exactly, so 2.00001 goes out. The next move must give 2.00001 as its
    // old length, not 2, to match what was placed.
    twin->setLength(2.0);
    EXPECT_EQ(recorder->take(), (Lines { "reposition 4 3 to 8 3", "reposition 8 3 to 8 2.00001" }));
    twin->setLength(1.5);
    EXPECT_EQ(recorder->take(), Lines { "reposition 8 2.00001 to 8 1.5" }) << "the runtime finds the placement";
    // Read from the runtime's model, not the recorder: a single entry with the last values shows
    // that the moves changed the placement and left no second one behind.
    const Zevo::ParameterLayoutModel* layout = parameter->parameterLayoutHandle().model();
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->mInstruments.count(), 1);
    EXPECT_FLOAT_EQ(layout->mInstruments[0].start, 8.0f);
    EXPECT_FLOAT_EQ(layout->mInstruments[0].length, 1.5f);

    // A timing change keeps a game parameter's placement.
    twin->setAsync(true);
    EXPECT_EQ(recorder->take(), Lines { "left trim 0" });

    // Invalid, a move is only stored; building places the present values.
    unplace(twin);
    EXPECT_EQ(layout->mInstruments.count(), 0);
    recorder->take();
    // The length of 1.5 is still stored from before, so the build that follows enters 3 and 1.5
    // with one add.
    twin->setStart(3.0);
    EXPECT_EQ(recorder->take(), Lines {});
    place(twin);
    EXPECT_TRUE(contains(recorder->take(), "add to layout 3 1.5"));
}

TEST_F(RuntimeModuleTest, ASoundInAValidContainerNeedsNoParameterOrTrack)
{
    // Asking for no links, this twin is valid without further setup and can stand as the
    // container. The sound itself is not placed in this test.
    LinkedTwin container("container", holder, nullptr, 0);
    auto* twin = make<RuntimeSingleSound>();
    twin->setLooping(true);
    twin->setMaxVoices(3);
    EXPECT_FALSE(twin->isValid());
    twin->setContainer(&container, 0);
    ASSERT_TRUE(twin->isValid());
    const Lines built = recorder->take();
    EXPECT_TRUE(inOrder(built, { "create waveform instrument", "polyphony 3", "loop count -1" }))
        << testing::PrintToString(built);
    EXPECT_FALSE(contains(built, "routed"));
    // A start and length of 0 0 is what a placed sound with default values would add.
    EXPECT_FALSE(contains(built, "add to layout 0 0"));
    // Held, the sound has no event of its own to tell.
    EXPECT_EQ(event->schedulingUpdates, 0);

    container.setHeldInvalid(true);
    EXPECT_FALSE(twin->isValid());
    EXPECT_TRUE(contains(recorder->take(), "destroy waveform instrument"));
    // Cleared before the container becomes valid again, so that its return cannot rebuild the
    // sound. With neither container nor placement, the sound stays invalid.
    twin->clearContainer();
    container.setHeldInvalid(false);
    EXPECT_FALSE(twin->isValid());
}

TEST_F(RuntimeModuleTest, OutputFormatIsMonoUntilValidThenTheRoutablesLayout)
{
    auto* twin = make<RuntimeSingleSound>();
    EXPECT_EQ(twin->outputFormat(), MixerEffect::Mono);
    place(twin);
    ASSERT_TRUE(twin->isValid());
    // Mono again, but for another reason: it now comes from the layout 2 that the build gives the
    // instrument.
    EXPECT_EQ(twin->outputFormat(), MixerEffect::Mono);
    // The layouts below are set on the runtime handle, past the twin's setters, and outputFormat
    // still follows them. So the twin must answer from the instrument's present layout, not from
    // the one it had when built.
    Zevo::WaveformInstrumentHandle handle = twin->waveformInstrumentHandle();
    ASSERT_EQ(handle.setOutputChannelLayout(0, 0xffffffffu), ZEVO_OK);
    EXPECT_EQ(twin->outputFormat(), MixerEffect::Surround) << "the default speaker mode is the output's own";
    ASSERT_EQ(handle.setOutputChannelLayout(7, 0xffu), ZEVO_OK);
    EXPECT_EQ(twin->outputFormat(), MixerEffect::SevenPointOne);
}

TEST_F(RuntimeModuleTest, PropertyNamesGiveTheInstrumentsProperties)
{
    auto* twin = make<RuntimeSingleSound>();
    place(twin);
    ASSERT_TRUE(twin->isValid());
    const Zevo::InstrumentHandle& instrument = twin->instrumentHandle();
    // The expected handles come from the instrument's own accessors, which ties each name to one
    // property. Two names differ from the runtime's: triggerProbability is its triggerChance and
    // startOffset its initialSeekPercent.
    const struct
    {
        const char* name;
        Zevo::PropertyHandle expected;
    } cases[] = {
        { "volume", instrument.volume() },
        { "pitch", instrument.pitch() },
        { "fadeLevel", instrument.fadeLevel() },
        { "distanceOffset", instrument.distanceOffset() },
        { "azimuthOffset", instrument.azimuthOffset() },
        { "elevationOffset", instrument.elevationOffset() },
        { "triggerProbability", instrument.triggerChance() },
        { "startOffset", instrument.initialSeekPercent() },
    };
    QSet<int> indices;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Zevo::PropertyHandle handle = twin->propertyHandle(QLatin1String(c.name));
        EXPECT_TRUE(handle.id() == c.expected.id());
        EXPECT_EQ(handle.propertyIndex(), c.expected.propertyIndex());
        // An unknown name gives index -1, as the last two checks show, so 0 or more means the name
        // was found.
        EXPECT_GE(handle.propertyIndex(), 0);
        indices.insert(handle.propertyIndex());
    }
    EXPECT_EQ(indices.size(), int(std::size(cases))) << "every name has its own property";
    EXPECT_EQ(twin->propertyHandle(QStringLiteral("Volume")).propertyIndex(), -1) << "names are compared exactly";
    // The twin has a cut-off setting, but it is not reachable as a property.
    EXPECT_EQ(twin->propertyHandle(QStringLiteral("cutoff")).propertyIndex(), -1);
}
