// The length a tracker song reports in each time unit: measured (accurate time, or opened as a sample) it is
// the song's own; a stream that has not measured itself reports it unknown (all bits set) in every unit, not
// that count converted into milliseconds or bytes.
#include "tracker_test_support.h"

#include "zevo.h"
#include "zevo_sound.h"

#include <gtest/gtest.h>

using namespace TrackerTest;
using Zevo::SoundI;

namespace {

class TrackerLengthUnits : public TrackerFixture
{
};

struct UnitCase
{
    unsigned int unit;
    /// The measured length of `frames` stereo 16-bit frames at 48 kHz in that unit.
    unsigned int (*measured)(unsigned int frames);
};

const UnitCase kUnits[] = {
    { ZEVO_TIMEUNIT_PCM, [](unsigned int frames) { return frames; } },
    { ZEVO_TIMEUNIT_MS, [](unsigned int frames) { return (unsigned int)((unsigned long long)frames * 1000 / kRate); } },
};

TEST_F(TrackerLengthUnits, AStreamOfUnknownLengthReportsItUnknownInEveryUnitAndAMeasuredOneItsLength)
{
    // Songs of 1 and of 40 orders of one 64-row pattern, six ticks a row.
    for (int orders : { 1, 40 }) {
        SCOPED_TRACE(orders);
        Song s = basicSong();
        s.orders.assign((size_t)orders, 0);
        const Bytes bytes = writeMod(s);
        const unsigned int frames = (unsigned int)orders * 64u * 6u * kTick;
        SoundI* stream = nullptr;
        SoundI* measured = nullptr;
        ASSERT_EQ(open(bytes, 0, &stream), ZEVO_OK);
        ASSERT_EQ(open(bytes, ZEVO_ACCURATETIME, &measured), ZEVO_OK);
        for (const UnitCase& u : kUnits) {
            SCOPED_TRACE(u.unit);
            unsigned int length = 0;
            ASSERT_EQ(stream->getLength(&length, u.unit), ZEVO_OK);
            EXPECT_EQ(length, 0xFFFFFFFFu) << "unknown";
            ASSERT_EQ(measured->getLength(&length, u.unit), ZEVO_OK);
            EXPECT_EQ(length, u.measured(frames));
        }
        unsigned int bytesLength = 0;
        ASSERT_EQ(stream->getLength(&bytesLength, ZEVO_TIMEUNIT_PCMBYTES), ZEVO_OK);
        EXPECT_EQ(bytesLength, 0xFFFFFFFFu) << "unknown in bytes too";
        ASSERT_EQ(measured->getLength(&bytesLength, ZEVO_TIMEUNIT_PCMBYTES), ZEVO_OK);
        unsigned int pcm = 0;
        ASSERT_EQ(measured->getLength(&pcm, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        EXPECT_EQ(bytesLength % pcm, 0u) << "whole frames";
        EXPECT_GT(bytesLength, pcm);
    }
}

} // namespace
