// Series over the chunks their samples lie in: every sample found again across chunk ends, copies
// that keep what they held while either side goes on, rate windows changed after a copy, and
// long series through the session data stream.
#include "Profiler/ProfilerSeries.h"
#include "Profiler/ProfilerSessionData.h"

#include "zevo_monitoring_records.h"

#include <QBuffer>
#include <QDataStream>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Sample n of a test series: at n/10 s, a value that differs from its neighbours.
float seriesValue(int n)
{
    return float(n % 7) + float(n) * 0.001f;
}

ProfilerSeries seriesOf(int count, int from = 0)
{
    ProfilerSeries series;
    for (int n = from; n < from + count; ++n)
        series.addIfChanged(n / 10.0, seriesValue(n));
    return series;
}

// Samples `from` to `to` are those seriesOf made, starting at sample `first`.
void expectRange(const ProfilerSeries& series, int from, int to, int first)
{
    ASSERT_LE(to, series.count());
    for (int i = from; i < to; ++i) {
        const int n = first + i - from;
        ASSERT_EQ(series.samples()[i].value, seriesValue(n)) << i;
        ASSERT_EQ(series.samples().at(i).time, n / 10.0) << i;
    }
}

void expectSamples(const ProfilerSeries& series, int count)
{
    ASSERT_EQ(series.count(), count);
    expectRange(series, 0, count, 0);
}

} // namespace

TEST(ProfilerSeriesTest, EverySampleIsFoundAgainAcrossChunkEnds)
{
    // Sizes at and around the ends of the first chunk as it grows and of the full chunks after it.
    for (int count : { 1, 4, 5, 8, 9, 511, 512, 513, 1024, 1025, 2000 }) {
        SCOPED_TRACE(count);
        const ProfilerSeries series = seriesOf(count);
        expectSamples(series, count);
        EXPECT_EQ(series.last().value, seriesValue(count - 1));
        EXPECT_EQ(series.samples().constFirst().time, 0.0);
        int walked = 0;
        for (const ProfilerSample& sample : series.samples())
            ASSERT_EQ(sample.value, seriesValue(walked++));
        EXPECT_EQ(walked, count);
        for (int n : { 0, count / 2, count - 1 }) {
            EXPECT_EQ(series.indexAt(n / 10.0), n);
            EXPECT_EQ(series.indexAt(n / 10.0 + 0.05), n);
            EXPECT_EQ(series.valueAt(n / 10.0), seriesValue(n));
        }
        EXPECT_EQ(series.indexAt(-1.0), 0);
        EXPECT_EQ(series.indexAt(1e9), count - 1);
    }
}

TEST(ProfilerSeriesTest, ACopyKeepsWhatItHeldWhileEitherSideGoesOn)
{
    for (int held : { 0, 1, 3, 4, 5, 300, 511, 512, 513, 1100 }) {
        SCOPED_TRACE(held);
        ProfilerSeries live = seriesOf(held);
        ProfilerSeries copy = live;
        // The recording goes on into the slots after the copy's end.
        for (int n = held; n < held + 600; ++n)
            live.addIfChanged(n / 10.0, seriesValue(n));
        expectSamples(copy, held);
        // The copy goes on with values of its own; the live series keeps its own.
        for (int n = 5000; n < 5000 + 700; ++n)
            copy.addIfChanged(n / 10.0, seriesValue(n));
        ASSERT_EQ(copy.count(), held + 700);
        expectRange(copy, 0, held, 0);
        expectRange(copy, held, held + 700, 5000);
        expectSamples(live, held + 600);
        // A copy taken by assignment, and one of a copy, likewise.
        ProfilerSeries assigned;
        assigned = live;
        const ProfilerSeries second = assigned;
        for (int n = held + 600; n < held + 900; ++n)
            live.addIfChanged(n / 10.0, seriesValue(n));
        assigned.addIfChanged(9999.0, -1.0f);
        expectSamples(second, held + 600);
        expectSamples(live, held + 900);
        ASSERT_EQ(assigned.count(), held + 601);
        EXPECT_EQ(assigned.last().value, -1.0f);
    }
}

TEST(ProfilerSeriesTest, ARateWindowChangedAfterACopyLeavesTheCopy)
{
    ProfilerSeries live;
    // Equal windows in a row: the next window drops the last of them.
    for (int w = 0; w < 600; ++w)
        live.addRate(w * 0.25, w % 3 == 0 ? 0.0 : 25.0, 0.25);
    live.addRate(600 * 0.25, 25.0, 0.25);
    live.addRate(601 * 0.25, 25.0, 0.25);
    const ProfilerSeries copy = live;
    const int held = copy.count();
    const ProfilerSample last = copy.last();
    live.addRate(601 * 0.25 + 0.125, 50.0, 0.25);
    EXPECT_EQ(copy.count(), held);
    EXPECT_EQ(copy.last().value, last.value);
    EXPECT_EQ(live.last().value, last.value + 200.0f);
    // The next window after two equal ones drops the second of them: the copy keeps it.
    const ProfilerSeries before = live;
    live.addRate(602 * 0.25, 0.0, 0.25);
    live.addRate(603 * 0.25, 0.0, 0.25);
    const ProfilerSeries equalWindows = live;
    ASSERT_EQ(equalWindows.count(), held + 2);
    live.addRate(604 * 0.25, 25.0, 0.25);
    EXPECT_EQ(live.count(), held + 2);
    EXPECT_EQ(equalWindows.last().value, 0.0f);
    EXPECT_EQ(equalWindows.last().time, 603 * 0.25);
    EXPECT_EQ(live.last().time, 604 * 0.25);
    EXPECT_EQ(live.last().value, 100.0f);
    EXPECT_EQ(before.count(), held);
    EXPECT_EQ(before.last().value, last.value + 200.0f);
}

TEST(ProfilerSeriesTest, A3DSeriesCopyKeepsItsAttributes)
{
    Profiler3DSeries live;
    const auto attributesOf = [](int n) {
        ProfilerAttributes a {};
        a[0] = float(n);
        a[11] = float(-n);
        return a;
    };
    for (int n = 0; n < 130; ++n)
        live.add(n, attributesOf(n), n);
    const Profiler3DSeries copy = live;
    for (int n = 130; n < 400; ++n)
        live.add(n, attributesOf(n), n);
    ASSERT_EQ(copy.count(), 130);
    ASSERT_EQ(live.count(), 400);
    for (int n = 0; n < 400; ++n) {
        ASSERT_EQ(live.samples()[n].attributes, attributesOf(n)) << n;
        ASSERT_EQ(live.samples()[n].time, n) << n;
    }
    EXPECT_EQ(copy.last().attributes, attributesOf(129));
    EXPECT_EQ(copy.maxValue(), 129.0);
    EXPECT_EQ(copy.indexAt(300.0), 129);
    EXPECT_FALSE(copy.differsFromLast(attributesOf(129)));
}

TEST(ProfilerSeriesTest, LongSeriesComeBackFromTheStream)
{
    ProfilerSessionData data;
    for (int n = 0; n < 1300; ++n) {
        Zevo::SystemMonitoringData frame;
        frame.cpuUsage[0] = seriesValue(n);
        frame.listeners[0].position.x = float(n);
        data.addFrameData(n / 10.0, frame);
    }
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        data.write(out);
    }
    ProfilerSessionData read;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    read.read(in);
    expectSamples(read.global().cpuDsp, 1300);
    ASSERT_EQ(read.global().listener.count(), 1300);
    EXPECT_EQ(read.global().listener.samples()[1299].attributes[0], 1299.0f);
    EXPECT_EQ(read.global().listener.samples()[700].time, 70.0);
    // The series read go on as recorded ones do.
    ProfilerSeries cpu = read.global().cpuDsp;
    cpu.addIfChanged(200.0, -2.0f);
    ASSERT_EQ(cpu.count(), 1301);
    expectRange(cpu, 0, 1300, 0);
    EXPECT_EQ(read.global().cpuDsp.count(), 1300);
}
