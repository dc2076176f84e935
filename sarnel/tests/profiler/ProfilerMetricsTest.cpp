// The graph metrics: which recorded series each graph type shows for a track, its range,
// value mapping, number texts, hover readouts and transport summary lines.
#include "ProfilerViewTestSupport.h"

#include "Framework/SelectionTint.h"

#include "Model/DecibelPropertyDescriptor.h"
#include "Model/GameParameter.h"
#include "Model/MixerStrip.h"
#include "Profiler/ProfilerGraphMetrics.h"

#include <QSignalSpy>

#include <memory>

namespace {

// The pairs are (seconds, value) and go in through addIfChanged in list order. The callers here
// give rising times and no value twice in a row, so each pair becomes one sample and its place in
// the list is its index in the series.
ProfilerSeries seriesOf(const QVector<QPair<double, float>>& samples)
{
    ProfilerSeries series;
    for (const auto& sample : samples)
        series.addIfChanged(sample.first, sample.second);
    return series;
}

// Keeps the order of data.series, so a comparison with a list checks the order of the series as
// well as their names.
QStringList namesOf(const ProfilerGraphData& data)
{
    QStringList names;
    for (const ProfilerGraphSeries& series : data.series)
        names << series.name;
    return names;
}

// Index i belongs to the same series as index i of namesOf.
QList<double> opacitiesOf(const ProfilerGraphData& data)
{
    QList<double> opacities;
    for (const ProfilerGraphSeries& series : data.series)
        opacities << series.opacity;
    return opacities;
}

} // namespace

using Metrics = std::unique_ptr<ProfilerGraphMetrics>;

TEST_F(ProfilerViewTest, SeriesLookupHoldsEachSampleUntilTheNext)
{
    const ProfilerSeries empty;
    // With no samples there is no index to give, hence -1, and valueAt answers 0.
    EXPECT_EQ(empty.indexAt(1.0), -1);
    EXPECT_FLOAT_EQ(empty.valueAt(1.0), 0.0f);
    const ProfilerSeries series = seriesOf({ { 1.0, 10.0f }, { 2.0, 20.0f }, { 4.0, 40.0f } });
    const struct
    {
        double time;
        int index;
        float value;
    } cases[] = {
        { 0.0, 0, 10.0f }, // before the first sample: the first one, not 0
        { 1.0, 0, 10.0f },
        { 1.5, 0, 10.0f },
        { 2.0, 1, 20.0f },
        { 3.99, 1, 20.0f },
        { 4.0, 2, 40.0f },
        { 100.0, 2, 40.0f },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(series.indexAt(c.time), c.index) << c.time;
        EXPECT_FLOAT_EQ(series.valueAt(c.time), c.value) << c.time;
    }
}

// The track is the master in every row, so the graph type alone picks the class. InstancesTotal
// and InstancesSelf share one class, whereas VoicesTotal and VoicesSelf have one each.
TEST_F(ProfilerViewTest, EveryGraphTypeHasItsMetricsClassAndOthersHaveNone)
{
    ProfilerTrack* master = masterTrack();
    ASSERT_NE(master, nullptr);
    const struct
    {
        int type;
        const char* className;
    } cases[] = {
        { ProfilerGraph::CPU, "ProfilerCpuMetrics" },
        { ProfilerGraph::Memory, "ProfilerMemoryMetrics" },
        { ProfilerGraph::Levels, "ProfilerLevelsMetrics" },
        { ProfilerGraph::VoicesTotal, "ProfilerVoicesMetrics" },
        { ProfilerGraph::InstancesTotal, "ProfilerInstancesMetrics" },
        { ProfilerGraph::Lifespans, "ProfilerLifespansMetrics" },
        { ProfilerGraph::VoicesSelf, "ProfilerVoicesSelfMetrics" },
        { ProfilerGraph::InstancesSelf, "ProfilerInstancesMetrics" },
        { ProfilerGraph::FileIO, "ProfilerFileIOMetrics" },
    };
    for (const auto& c : cases) {
        Metrics metrics(ProfilerGraphMetrics::create(master, c.type));
        ASSERT_NE(metrics, nullptr) << c.type;
        // typeid of the dereferenced pointer yields the dynamic class. Compilers write its name
        // differently, with a prefix or mangling around it, so the test searches for the class
        // name inside it instead of comparing whole strings.
        EXPECT_NE(std::string(typeid(*metrics).name()).find(c.className), std::string::npos) << c.type;
    }
    // A braced list in a range-for needs a single element type, hence the casts of the enumerators
    // to int. ParameterValue gives null here because create gets only a track and a type; a
    // parameter's graph goes through createForGraph.
    for (int type : { int(ProfilerGraph::None), int(ProfilerGraph::ParameterValue), 9, 42 })
        EXPECT_EQ(ProfilerGraphMetrics::create(master, type), nullptr) << type;
}

TEST_F(ProfilerViewTest, AnEmptySessionHasNoRangesAndReadsNoData)
{
    ProfilerTrack* master = masterTrack();
    // Counts through the enumerators as integers and uses the result of create unchecked, so every
    // value from CPU to FileIO must have a metrics class. A type added in between without one
    // would end in a null dereference.
    for (int type = ProfilerGraph::CPU; type <= ProfilerGraph::FileIO; ++type) {
        Metrics metrics(ProfilerGraphMetrics::create(master, type));
        const ProfilerGraphData graph = metrics->graphData();
        EXPECT_FALSE(graph.hasRange()) << type;
        // Which types list series before anything is recorded is left open; where there are some,
        // the readout must say that there is no data instead of printing a zero.
        if (!graph.series.isEmpty()) {
            EXPECT_EQ(metrics->readoutText(0.0, graph), QStringLiteral("No Data")) << type;
        }
    }
    // The transport summary of memory and file I/O says so too.
    Metrics memory(ProfilerGraphMetrics::create(master, ProfilerGraph::Memory));
    // value(0) gives an empty string for an empty list, so a missing summary fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(memory->summaryLines(0.0, memory->graphData()).value(0), QStringLiteral("No Data"));
}

TEST_F(ProfilerViewTest, MasterGraphsListTheirSeriesLastAddedFirst)
{
    record();
    // The first packet's clock becomes time 0, so the two frames lie at 0 s and 1 s. Their numbers
    // are the DSP and the event percentages.
    frame(kRate, 10.0f, 5.0f);
    frame(2 * kRate, 20.0f, 10.0f);
    stop();
    ProfilerTrack* master = masterTrack();
    Metrics cpu(ProfilerGraphMetrics::create(master, ProfilerGraph::CPU));
    const ProfilerGraphData graph = cpu->graphData();
    EXPECT_EQ(namesOf(graph), QStringList({ "Events", "DSP" }));
    EXPECT_EQ(opacitiesOf(graph), QList<double>({ 0.35, 0.8 }));
    EXPECT_TRUE(graph.hasRange());
    // The Events series carries DSP plus events, so the range ends at the second frame's 20 + 10.
    EXPECT_DOUBLE_EQ(graph.maxValue, 30.0);
    EXPECT_DOUBLE_EQ(graph.timeStart, 0.0);
    EXPECT_DOUBLE_EQ(graph.timeEnd, data()->endTime());
    // DSP is the last series, events the first minus it.
    EXPECT_EQ(cpu->summaryLines(0.5, graph), QStringList({ "DSP 10.00%", "Events 5.00%" }));
    // The readout prints the series as they are plotted, so Events reads the sum of 30 at 1.5 s.
    // The summary subtracts instead: at 0.5 s it turns 15 - 10 into 5.
    EXPECT_EQ(cpu->readoutText(1.5, graph), QStringLiteral("Events 30.00%\nDSP 20.00%"));

    Metrics instances(ProfilerGraphMetrics::create(master, ProfilerGraph::InstancesTotal));
    EXPECT_EQ(namesOf(instances->graphData()), QStringList({ "Total", "Playing", "Active" }));
    Metrics files(ProfilerGraphMetrics::create(master, ProfilerGraph::FileIO));
    EXPECT_EQ(namesOf(files->graphData()), QStringList({ "Bank", "Stream", "Sample" }));
    EXPECT_EQ(opacitiesOf(files->graphData()), QList<double>({ 1.0, 1.0, 1.0 }));
}

// One recording is looked at through two tracks, the event input's and a group bus's. A type that
// has nothing to show for a strip gives an empty series list, not a null metrics object.
TEST_F(ProfilerViewTest, TheStripDecidesWhichSeriesAGraphShows)
{
    ProfilerTrack* event = trackFor(footstep->mixerInput());
    ProfilerTrack* group = trackFor(music);
    record();
    frame(kRate, 10.0f, 5.0f);
    levels(kRate,
        { { footstep->mixerInput()->id(), { 0.5f, 0.25f } }, { music->id(), { 1.0f, 0.5f } },
            { mixer()->masterBus()->id(), { 1.0f, 0.5f } } });
    events(kRate, footstep->id(), { playing(1) });
    stop();
    const struct
    {
        ProfilerTrack* track;
        int type;
        QStringList names;
    } cases[] = {
        { event, ProfilerGraph::CPU, { "DSP" } },
        { group, ProfilerGraph::CPU, { "DSP (Total)", "DSP (Self)" } },
        { event, ProfilerGraph::Memory, {} },
        { event, ProfilerGraph::VoicesTotal, { "Total", "Active" } },
        { group, ProfilerGraph::VoicesTotal, {} },
        { event, ProfilerGraph::InstancesSelf, { "Total", "Playing", "Active" } },
        { event, ProfilerGraph::Lifespans, { "Playing", "Active" } },
        { group, ProfilerGraph::Lifespans, {} },
        { group, ProfilerGraph::Levels, { "Peak", "RMS" } },
        { event, ProfilerGraph::FileIO, {} },
    };
    for (const auto& c : cases) {
        Metrics metrics(ProfilerGraphMetrics::create(c.track, c.type));
        EXPECT_EQ(namesOf(metrics->graphData()), c.names) << c.type;
    }
    // The event track's CPU is its input bus's total, 50 % of the 10 ms block.
    Metrics cpu(ProfilerGraphMetrics::create(event, ProfilerGraph::CPU));
    EXPECT_FLOAT_EQ(cpu->graphData().firstSeries().samples.last().value, 50.0f);
    // A group track's lifespans have no range.
    Metrics lifespans(ProfilerGraphMetrics::create(group, ProfilerGraph::Lifespans));
    EXPECT_FALSE(lifespans->graphData().hasRange());
    Metrics eventLifespans(ProfilerGraphMetrics::create(event, ProfilerGraph::Lifespans));
    // Lifespans use a unit range with linear easing. The bottom margin of 3 pixels agrees with the
    // base line at y 97 of a 100 pixel lane that the painter tests compute with.
    const ProfilerGraphData spans = eventLifespans->graphData();
    EXPECT_DOUBLE_EQ(spans.maxValue, 1.0);
    EXPECT_EQ(spans.easing.type(), QEasingCurve::Linear);
    EXPECT_DOUBLE_EQ(spans.bottomMargin, 3.0);
}

// The second argument of valueLabel picks the precise or the coarse text; in this table only
// percentages and decibels differ between the two. Memory and file values are divided by 1024, so
// 1048576 gives 1,024 KB and 5120 gives 5 KB/s. The float 12.345f lies slightly above 12.345,
// which is why two decimals round up to 12.35.
TEST_F(ProfilerViewTest, NumbersAreWrittenPerType)
{
    ProfilerTrack* master = masterTrack();
    const struct
    {
        int type;
        float value;
        QString precise;
        QString coarse;
    } cases[] = {
        { ProfilerGraph::CPU, 12.345f, "12.35%", "12%" },
        { ProfilerGraph::Levels, -6.25f, "-6.25 dB", "-6 dB" },
        { ProfilerGraph::Memory, 1048576.0f, "1,024 KB", "1,024 KB" },
        { ProfilerGraph::FileIO, 5120.0f, "5 KB/s", "5 KB/s" },
        { ProfilerGraph::VoicesTotal, 3.0f, "3", "3" },
        { ProfilerGraph::InstancesTotal, 7.0f, "7", "7" },
        { ProfilerGraph::Lifespans, 2.0f, "2", "2" },
    };
    for (const auto& c : cases) {
        Metrics metrics(ProfilerGraphMetrics::create(master, c.type));
        EXPECT_EQ(metrics->valueLabel(c.value, true), c.precise) << c.type;
        EXPECT_EQ(metrics->valueLabel(c.value, false), c.coarse) << c.type;
    }
}

TEST_F(ProfilerViewTest, StackedReadoutsShowEachShareAndSkipTheMinimum)
{
    Metrics files(ProfilerGraphMetrics::create(masterTrack(), ProfilerGraph::FileIO));
    // readoutText works on the graph handed to it, so the data can be built by hand without a
    // recording.
    ProfilerGraphData graph;
    graph.stacked = true;
    graph.minValue = 0.0;
    graph.maxValue = 30 * 1024.0;
    // Bank (total) includes stream, which includes sample.
    graph.addSeries(
        QStringLiteral("Sample"), seriesOf({ { 0.0, 5 * 1024.0f } }), QLinearGradient(), true, 1.0);
    graph.addSeries(
        QStringLiteral("Stream"), seriesOf({ { 0.0, 20 * 1024.0f } }), QLinearGradient(), true, 1.0);
    graph.addSeries(
        QStringLiteral("Bank"), seriesOf({ { 0.0, 30 * 1024.0f } }), QLinearGradient(), true, 1.0);
    // addSeries puts the newest series first, so the readout begins with Bank. Each line is a
    // series minus the one below it: 30 - 20 = 10, 20 - 5 = 15, and the last keeps its 5.
    EXPECT_EQ(files->readoutText(1.0, graph), QStringLiteral("Bank 10 KB/s\nStream 15 KB/s\nSample 5 KB/s"));

    // A value at the minimum is left out; when all are, the minimum's label stands alone.
    Metrics cpu(ProfilerGraphMetrics::create(masterTrack(), ProfilerGraph::CPU));
    ProfilerGraphData flat;
    flat.minValue = 0.0;
    flat.maxValue = 10.0;
    flat.addSeries(
        QStringLiteral("DSP"), seriesOf({ { 0.0, 0.0f }, { 2.0, 4.0f } }), QLinearGradient(), true, 0.0);
    flat.addSeries(QStringLiteral("Events"), seriesOf({ { 0.0, 0.0f } }), QLinearGradient(), true, 0.0);
    // At 1 s DSP still holds the 0 from time 0 and Events is 0 as well, so only the minimum's
    // label is left. At 3 s DSP has reached 4 and Events is still skipped.
    EXPECT_EQ(cpu->readoutText(1.0, flat), QStringLiteral("0.00%"));
    EXPECT_EQ(cpu->readoutText(3.0, flat), QStringLiteral("DSP 4.00%"));
}

// One metrics object is asked before and after the recording, so graphData must work from the
// session's current data on each call and not from a copy made at construction.
TEST_F(ProfilerViewTest, LevelsSpanMinus80To10DecibelsOnceRecorded)
{
    Metrics levelsGraph(ProfilerGraphMetrics::create(masterTrack(), ProfilerGraph::Levels));
    EXPECT_FALSE(levelsGraph->graphData().hasRange());
    record();
    frame(kRate, 1.0f, 1.0f);
    levels(kRate, { { mixer()->masterBus()->id(), { 1.0f, 0.5f } } });
    levels(2 * kRate, { { mixer()->masterBus()->id(), { 0.5f, 0.25f } } });
    stop();
    const ProfilerGraphData graph = levelsGraph->graphData();
    EXPECT_DOUBLE_EQ(graph.minValue, -80.0);
    EXPECT_DOUBLE_EQ(graph.maxValue, 10.0);
    EXPECT_DOUBLE_EQ(graph.lineWidth, 0.0);
    // Fatal, because the heights below are meant to come from this curve; without one,
    // heightFraction goes by the easing.
    ASSERT_TRUE(graph.valueCurve);
    // Heights follow the faders' volume curve, not the range: 0 dB lies far above the middle.
    const double floor = graph.heightFraction(-80.0);
    const double unity = graph.heightFraction(0.0);
    const double top = graph.heightFraction(10.0);
    EXPECT_LT(floor, unity);
    EXPECT_LT(unity, top);
    EXPECT_EQ(graph.valueCurve, MixerStrip::volumeDescriptor()->valueCurve()) << "heights match the faders";
    EXPECT_LE(top, 1.0);
    // The meter's colours: eight stops from clip at the top to low at the bottom.
    EXPECT_EQ(graph.firstSeries().gradient.stops().size(), 8);
    EXPECT_EQ(graph.firstSeries().gradient.stops().last().second,
        styleColor(QStringLiteral("Mixer.Meter.LowColor")).darker(170));
}

// The value's fraction of the range goes through the easing: 15 in 10..20 is 0.5, which OutQuad
// turns into 1 - 0.5 * 0.5 = 0.75. Values outside the range stop at 0 or 1.
TEST_F(ProfilerViewTest, HeightsFollowTheEasingWithinTheRange)
{
    ProfilerGraphData graph;
    graph.minValue = 10.0;
    graph.maxValue = 20.0;
    graph.easing = QEasingCurve(QEasingCurve::Linear);
    EXPECT_DOUBLE_EQ(graph.heightFraction(15.0), 0.5);
    EXPECT_DOUBLE_EQ(graph.heightFraction(5.0), 0.0);
    EXPECT_DOUBLE_EQ(graph.heightFraction(25.0), 1.0);
    graph.easing = QEasingCurve(QEasingCurve::OutQuad);
    EXPECT_DOUBLE_EQ(graph.heightFraction(15.0), 0.75);
    // A range of no width has no fraction to compute; the height is then 0 and not the result of a
    // division by zero.
    graph.maxValue = 10.0;
    EXPECT_DOUBLE_EQ(graph.heightFraction(10.0), 0.0);
}

// graphData compares the range it works out with that of the call before and signals a difference.
// The first frame gives a top of 10 + 5 = 15 and the second one 40 + 5 = 45, so there are two
// signals; the repeated call in between adds none.
TEST_F(ProfilerViewTest, TheRangeSignalFiresOnlyWhenTheRangeChanges)
{
    Metrics cpu(ProfilerGraphMetrics::create(masterTrack(), ProfilerGraph::CPU));
    QSignalSpy changed(cpu.get(), &ProfilerGraphMetrics::valueRangeChanged);
    cpu->graphData();
    cpu->graphData();
    EXPECT_EQ(changed.count(), 0) << "an empty range after an empty range is no change";
    record();
    frame(kRate, 10.0f, 5.0f);
    cpu->graphData();
    EXPECT_EQ(changed.count(), 1);
    cpu->graphData();
    EXPECT_EQ(changed.count(), 1);
    frame(2 * kRate, 40.0f, 5.0f);
    cpu->graphData();
    EXPECT_EQ(changed.count(), 2) << "recording widened the range";
    stop();
}

TEST_F(ProfilerViewTest, AParameterGraphOfAnInstanceNeverRecordedHasTheParameterRangeAndNoSeries)
{
    GameParameter* speed = newParameter(footstep, QStringLiteral("Speed"));
    edit([&] {
        speed->setPropertyValue("minimum", 0.0);
        speed->setPropertyValue("maximum", 8.0);
    });
    ProfilerTrack* event = trackFor(footstep->mixerInput());
    // The last argument is the instance's index, counted from 0, so 3 means the fourth instance to
    // be recorded.
    ProfilerGraph* graph = newGraph(event, speed, ProfilerGraph::ParameterValue, 3);
    Metrics metrics(ProfilerGraphMetrics::createForGraph(graph));
    ASSERT_NE(metrics, nullptr);
    ProfilerGraphData shown = metrics->graphData();
    // The range comes from the parameter's own minimum and maximum, so it exists before there is a
    // sample.
    EXPECT_DOUBLE_EQ(shown.minValue, speed->range().first);
    EXPECT_DOUBLE_EQ(shown.maxValue, speed->range().second);
    ASSERT_EQ(shown.series.size(), 1);
    EXPECT_TRUE(shown.firstSeries().samples.isEmpty());
    EXPECT_DOUBLE_EQ(shown.timeStart, 0.0);
    // An end before the start stands for an empty time span.
    EXPECT_DOUBLE_EQ(shown.timeEnd, -1.0);

    // Once instance 3 is recorded, its values and span show.
    record();
    // Keys 1 to 4 become instances 0 to 3, one each second. The graph's instance 3 is therefore
    // key 4: it starts at clock 4 * kRate, which is 3 s into the recording, and its parameter
    // value is 4.
    for (int key = 1; key <= 4; ++key)
        events(kRate * uint64_t(key), footstep->id(), { playing(key, float(key)) }, { speed->id() });
    // This last packet lists no instance, so key 4 is no longer playing when the recording stops.
    events(kRate * 5, footstep->id(), {}, { speed->id() });
    stop();
    shown = metrics->graphData();
    EXPECT_FLOAT_EQ(shown.firstSeries().samples.last().value, 4.0f);
    EXPECT_DOUBLE_EQ(shown.timeStart, 3.0);
}
