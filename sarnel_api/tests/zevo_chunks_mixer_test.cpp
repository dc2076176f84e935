/*
 * Round-trips the four bus types, a VCA and a snapshot through one RIFF list and checks what each
 * file version preserves. One templated serialize method drives both writing and reading, so the
 * chunk order is the same in each direction. The fixture links the objects by id, with the VCA
 * strip and the snapshot entries naming the buses. The last test patches single bytes of a good
 * file and checks the exact error for each.
 */
#include "bank_test_support.h"
#include "runtime_test_support.h"
#include "zevo_bankmodel.h"
#include "zevo_busmodel.h"
#include "zevo_chunks_mixer.h"
#include "zevo_globals.h"
#include "zevo_guid.h"
#include "zevo_memory.h"
#include "zevo_property.h"
#include "zevo_snapshotmodel.h"
#include "zevo_vcamodel.h"

#include <gtest/gtest.h>

using namespace Zevo;
using namespace BankTest;
using RuntimeTest::guid;

namespace {

const uint32_t FORM = RIFF::fourCC("QRX ");

// Reading the master bus also marks the bank, so each Mixer owns its own bank; with a shared one,
// the flag left by an earlier read would hide a later failure.
struct Mixer
{
    InputBusModel input;
    GroupBusModel group;
    ReturnBusModel ret;
    MasterBusModel master;
    VCAModel vca;
    SnapshotModel snapshot;
    RuntimeBankModel bank{ nullptr };

    template <typename Stream> ZEVO_RESULT serialize(Stream* s)
    {
        RIFF::Chunk list;
        ZEVO_CHECK_RESULT(s->beginListChunk(&list, RIFF::fourCC("MIXR")));
        ZEVO_CHECK_RESULT(serializeInputBus(s, &input));
        ZEVO_CHECK_RESULT(serializeGroupBus(s, &group));
        ZEVO_CHECK_RESULT(serializeReturnBus(s, &ret));
        ZEVO_CHECK_RESULT(serializeMasterBus(s, &master, &bank));
        ZEVO_CHECK_RESULT(serializeVCA(s, &vca));
        ZEVO_CHECK_RESULT(serializeSnapshot(s, &snapshot));
        return s->endChunk(&list);
    }
};

// The id is passed separately because the rest is reached through the common base class. Ids n to
// n + 5 are used, so callers space n by 100 and a value from the wrong bus is visible: the input
// bus outputs to guid(101), the group bus to guid(201).
void fillBus(BusModel* bus, ZEVO_GUID* id, uint32_t n, bool global)
{
    *id = guid(n);
    bus->mIsGlobal = global;
    bus->mInputChannelLayout = ZEVO_SPEAKERMODE_STEREO;
    bus->mOutput = guid(n + 1);
    bus->mOutputSpeakerMode = ZEVO_SPEAKERMODE_MONO;
    bus->mOutputChannelMask = 3;
    bus->mPreFaderEffects.add(guid(n + 2));
    bus->mPostFaderEffects.add(guid(n + 3));
    bus->mPostFaderEffects.add(guid(n + 4));
    bus->mVolume = -6.0f;
    bus->mPitch = 2.0f;
    bus->mMaximumPolyphony = 12;
    bus->mPolyphonyLimitBehavior = 2;
    ModelProperty* p = nullptr;
    // A fatal assertion returns from this helper only. It is there so that a null p is not
    // dereferenced.
    ASSERT_EQ(bus->getOrCreateProperty(0, &p), ZEVO_OK);
    p->mModulators.add(guid(n + 5));
}

// The unique index selects the snapshot's own property, while the target names the bus to act on.
// Entries may therefore share a property and still have different targets.
void addEntry(SnapshotModel* s, uint32_t unique, uint32_t target, float value)
{
    SnapshotEntry* e = allocModel<SnapshotEntry>(ZEVO_SRC, __LINE__);
    e->mSnapshot = s;
    e->mUniqueIndex = unique;
    e->mTarget = guid(target);
    e->mTargetIndex = 0;
    e->mValue = value;
    s->mEntries.addTail(&e->mNode);
}

void fill(Mixer* m)
{
    fillBus(&m->input, &m->input.mID, 100, false);
    fillBus(&m->group, &m->group.mID, 200, true);
    fillBus(&m->ret, &m->ret.mID, 300, true);
    fillBus(&m->master, &m->master.mID, 400, true);
    m->vca.mID = guid(500);
    // This is the id of the group bus above. The snapshot entries likewise target 200, 300 and
    // 400: the group, return and master buses.
    m->vca.mStrips.add(guid(200));
    m->vca.mVolume = -3.0f;
    ModelProperty* p = nullptr;
    ASSERT_EQ(m->vca.getOrCreateProperty(0, &p), ZEVO_OK);
    p->mControllers.add(guid(501));
    m->snapshot.mID = guid(600);
    m->snapshot.mPriority = 4;
    m->snapshot.mBlending = 1;
    m->snapshot.mResolution = 3;
    m->snapshot.mIntensity = 42.0f;
    addEntry(&m->snapshot, 1000, 200, -10.0f);
    addEntry(&m->snapshot, 1000, 300, -12.0f); // shares the first entry's property
    addEntry(&m->snapshot, 1001, 400, 1.0f);
    // The reader creates the entries' own properties; one of them is automated.
    ASSERT_EQ(m->snapshot.getOrCreateProperty(1001, &p), ZEVO_OK);
    p->mControllers.add(guid(601));
}

Bytes write(Mixer* m, int version)
{
    MemorySerializer out;
    RIFF::WriteStream stream(&out);
    EXPECT_EQ(stream.open(FORM, version), ZEVO_OK);
    EXPECT_EQ(m->serialize(&stream), ZEVO_OK);
    EXPECT_EQ(stream.close(), ZEVO_OK);
    return bytesOf(out);
}

ZEVO_RESULT read(const Bytes& file, Mixer* m)
{
    MemoryInput in(file);
    RIFF::ReadStream stream(&in.mReader);
    ZEVO_CHECK_RESULT(stream.open(FORM));
    return m->serialize(&stream);
}

// With routable false, the output fields must hold their defaults: no output, speaker mode 0 and a
// mask with all bits set. Below version 66 the polyphony limit is the largest signed 32-bit value,
// so in effect there is none.
void expectBus(const BusModel& a, const BusModel& b, bool routable, int version)
{
    EXPECT_EQ(b.mIsGlobal, a.mIsGlobal);
    EXPECT_EQ(b.mInputChannelLayout, a.mInputChannelLayout);
    EXPECT_EQ(b.mOutput, routable ? a.mOutput : NULL_GUID);
    EXPECT_EQ(b.mOutputSpeakerMode, routable ? a.mOutputSpeakerMode : 0u);
    EXPECT_EQ(b.mOutputChannelMask, routable ? a.mOutputChannelMask : 0xFFFFFFFFu);
    ASSERT_EQ(b.mPostFaderEffects.count(), 2);
    EXPECT_EQ(b.mPostFaderEffects[1], a.mPostFaderEffects[1]);
    EXPECT_EQ(b.mPreFaderEffects[0], a.mPreFaderEffects[0]);
    EXPECT_EQ(b.mVolume, a.mVolume);
    EXPECT_EQ(b.mPitch, a.mPitch);
    EXPECT_EQ(b.mMaximumPolyphony, version >= 66 ? a.mMaximumPolyphony : 0x7FFFFFFF);
    EXPECT_EQ(b.mPolyphonyLimitBehavior, version >= 66 ? a.mPolyphonyLimitBehavior : 0u);
    ModelProperty* p = b.findProperty(0);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->mModulators.count(), 1);
}

TEST(MixerChunks, RoundTripAtEveryVersion)
{
    Mixer original;
    fill(&original);
    for (int version = RIFF::OLDEST_FILEVERSION; version <= RIFF::CURRENT_FILEVERSION; version++) {
        SCOPED_TRACE(version);
        Bytes first = write(&original, version);
        // A fresh target for each version keeps values of an earlier read from passing as read
        // now.
        Mixer back;
        ASSERT_EQ(read(first, &back), ZEVO_OK);
        EXPECT_EQ(write(&back, version), first);
        expectBus(original.input, back.input, true, version);
        expectBus(original.group, back.group, true, version);
        expectBus(original.ret, back.ret, true, version);
        // The master bus stores its output only from version 73; the other three buses do so at
        // each version tested.
        expectBus(original.master, back.master, version >= 73, version);
        EXPECT_EQ(back.input.mID, original.input.mID);
        EXPECT_EQ(back.master.mID, original.master.mID);
        EXPECT_TRUE(back.bank.mHasMasterBus);
        EXPECT_EQ(back.vca.mID, guid(500));
        ASSERT_EQ(back.vca.mStrips.count(), 1);
        EXPECT_EQ(back.vca.mVolume, -3.0f);
        // Property 0 has to exist at each version, but its controller is stored only from 69.
        // Version 68 therefore gives a property with no controllers.
        ModelProperty* volume = back.vca.findProperty(0);
        ASSERT_NE(volume, nullptr) << "old VCAs get their volume property";
        EXPECT_EQ(volume->mControllers.count(), version >= 69 ? 1 : 0);
        EXPECT_EQ(back.snapshot.mPriority, 4);
        EXPECT_EQ(back.snapshot.mBlending, 1);
        EXPECT_EQ(back.snapshot.mResolution, 3u);
        // Files older than version 51 carry no intensity, and the snapshot then acts at 100.
        EXPECT_EQ(back.snapshot.mIntensity, version >= 51 ? 42.0f : 100.0f);
        EXPECT_EQ(back.snapshot.propertyCount(), 2) << "entries with one own index share a property";
        // The values are collected in list order, so the comparison also fails if entries are
        // reordered, lost or doubled.
        std::vector<float> values;
        for (LinkedListNode* n = back.snapshot.mEntries.getNext(); n != &back.snapshot.mEntries; n = n->getNext())
            values.push_back(static_cast<SnapshotEntry*>(n->getData())->mValue);
        EXPECT_EQ(values, (std::vector<float>{ -10.0f, -12.0f, 1.0f }));
    }
}

TEST(MixerChunks, DamageIsRefusedAndLeavesNoPoolMemory)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    Mixer original;
    fill(&original);
    Bytes good = write(&original, 88);
    // Returns the offset of the first match. A miss is recorded as a failure and gives 0; the cast
    // there keeps both returns of type size_t, which a lambda with a deduced return type requires.
    auto find = [&](const char* id) {
        for (size_t i = 0; i + 4 <= good.size(); i++)
            if (memcmp(&good[i], id, 4) == 0)
                return i;
        ADD_FAILURE() << id;
        return (size_t)0;
    };
    const size_t snab = find("SNAB");
    // "SNAB" header 8, id 16, priority 4, entries control 2 + prefix 2 + three 28-byte records, blending 1.
    const size_t mode = snab + 8 + 16 + 4 + 4 + 3 * 28 + 1;
    // Each row gives a name, the offset to patch, the new byte and the expected result. 6 and 7
    // sit on either side of the mode limit. Replacing the first letter of "BUS " hides the chunk
    // from the reader, and 0xFF at offset 28 of "SNAB" claims far more entries than the three
    // records that follow.
    expectDamageResults<Mixer>(good, {
        { "snapshot mode 7", mode, 7, ZEVO_ERR_FILE_BAD },
        { "snapshot mode 6", mode, 6, ZEVO_OK },
        { "missing BUS chunk", find("BUS "), 'X', ZEVO_ERR_FILE_NOTFOUND },
        { "entry count beyond the chunk", snab + 8 + 20, 0xFF, ZEVO_ERR_FILE_CHUNK_END },
    }, read);
}

} // namespace
