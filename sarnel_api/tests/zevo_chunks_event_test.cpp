/*
 * Writes event models to an in-memory RIFF file, reads them back, and compares both the fields and
 * the rewritten bytes. A filled model goes through write into a byte buffer, and read loads that
 * buffer into an empty model; read is given no version, so the version has to come from the file
 * itself. The version-dependent expectations are the compatibility contract: a field that the file
 * version lacks must come back at its default and must not fail the read. Refused data is covered
 * from both sides, with bad references stopped by the reader and an overlong string by the writer.
 */
#include "bank_test_support.h"
#include "runtime_test_support.h"
#include "zevo_chunks_event.h"
#include "zevo_eventmodel.h"
#include "zevo_globals.h"
#include "zevo_guid.h"
#include "zevo_memory.h"
#include "zevo_property.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zevo;
using namespace BankTest;
using RuntimeTest::guid;

namespace {

const uint32_t FORM = RIFF::fourCC("QRX ");

void addFloatProperty(EventModel* e, const char* key, float value)
{
    // The list links the node embedded in the property, so the property has to live as long as the
    // event's list does.
    UserPropertyFloat* p = allocModel<UserPropertyFloat>(ZEVO_SRC, __LINE__);
    p->name.assign(key);
    p->value = value;
    e->mUserPropertiesFloat.addTail(&p->mNode);
}

void addStringProperty(EventModel* e, const char* key, const char* value)
{
    UserPropertyString* p = allocModel<UserPropertyString>(ZEVO_SRC, __LINE__);
    p->name.assign(key);
    p->value.assign(value);
    e->mUserPropertiesString.addTail(&p->mNode);
}

// User properties are appended while the scalar fields are overwritten, so a second call on the
// same event doubles its user properties.
void fill(EventModel* e, uint32_t behaviour)
{
    e->mID = guid(1);
    e->mTimeline = guid(2);
    e->mInputBus = guid(3);
    e->mMasterTrack = guid(4);
    e->mMaximumPolyphony = 5;
    e->mPriority = 64;
    e->mPolyphonyLimitBehavior = behaviour;
    e->mSchedulingMode = 2;
    e->mParameterLayouts.add(guid(6));
    e->mParameterLayouts.add(guid(7));
    addFloatProperty(e, "range", 12.5f);
    // An empty name is a legal key: it has to come back as the entry "=-1.000000" and must not be
    // dropped.
    addFloatProperty(e, "", -1.0f);
    addStringProperty(e, "note", "boss fight");
    e->mDopplerScale = 0.8f;
    e->mTriggerCooldown = 0.25f;
    // The modulator gives property 1 something that drives it; in the modulator chunks an undriven
    // property is left out of the file.
    ModelProperty* p = nullptr;
    e->getOrCreateProperty(1, &p);
    p->mModulators.add(guid(8));
}

// Keeps the first failure and skips the steps after it, so close never runs on a stream that
// failed earlier. With a result pointer the caller judges the outcome; without one, anything but
// ZEVO_OK fails the test.
Bytes write(EventModel* e, int version, ZEVO_RESULT* result = nullptr)
{
    MemorySerializer out;
    RIFF::WriteStream stream(&out);
    ZEVO_RESULT r = stream.open(FORM, version);
    if (r == ZEVO_OK)
        r = serializeEvent(&stream, e);
    if (r == ZEVO_OK)
        r = stream.close();
    if (result)
        *result = r;
    else
        EXPECT_EQ(r, ZEVO_OK);
    return bytesOf(out);
}

ZEVO_RESULT read(const Bytes& file, EventModel* e)
{
    // The stream reads through in.mReader, so the input must outlive it; locals are destroyed in
    // reverse order, which makes this order of declaration matter.
    MemoryInput in(file);
    RIFF::ReadStream stream(&in.mReader);
    ZEVO_CHECK_RESULT(stream.open(FORM));
    return serializeEvent(&stream, e);
}

// Flattens both lists into one string, floats first, so names, values and order are checked in one
// comparison. std::to_string prints six decimals, which turns 12.5 into "12.500000".
std::string userProperties(const EventModel& e)
{
    std::string text;
    // The list is circular with the event's member as its head, so reaching the head again ends
    // the walk, and an empty list ends it at once.
    for (LinkedListNode* n = e.mUserPropertiesFloat.getNext(); n != &e.mUserPropertiesFloat; n = n->getNext()) {
        auto* p = static_cast<UserPropertyFloat*>(n->getData());
        text += std::string(p->name.c_str()) + "=" + std::to_string(p->value) + ";";
    }
    for (LinkedListNode* n = e.mUserPropertiesString.getNext(); n != &e.mUserPropertiesString; n = n->getNext()) {
        auto* p = static_cast<UserPropertyString*>(n->getData());
        text += std::string(p->name.c_str()) + "=" + p->value.c_str() + ";";
    }
    return text;
}

TEST(EventChunk, RoundTripAtEveryVersion)
{
    // Behaviour 2 needs the full field (52 on); behaviour 0 survives every version through the legacy byte.
    for (uint32_t behaviour : { 0u, 2u }) {
        EventModel original;
        fill(&original, behaviour);
        for (int version = RIFF::OLDEST_FILEVERSION; version <= RIFF::CURRENT_FILEVERSION; version++) {
            SCOPED_TRACE(testing::Message() << "behaviour " << behaviour << " version " << version);
            Bytes first = write(&original, version);
            EventModel back;
            ASSERT_EQ(read(first, &back), ZEVO_OK);
            // Comparing bytes also covers fields without an expectation below. It holds even where
            // reading loses detail: behaviour 2 at version 48 is stored as legacy byte 0, read
            // back as 1, and written as byte 0 again.
            EXPECT_EQ(write(&back, version), first);
            EXPECT_EQ(back.mID, guid(1));
            EXPECT_EQ(back.mMasterTrack, guid(4));
            EXPECT_EQ(back.mMaximumPolyphony, 5);
            EXPECT_EQ(back.mPriority, 64);
            EXPECT_EQ(back.mSchedulingMode, 2u);
            // Below 52 only the legacy byte: none, or virtualize for every other behaviour.
            EXPECT_EQ(back.mPolyphonyLimitBehavior, version >= 52 ? behaviour : (behaviour == 0 ? 0u : 1u));
            ASSERT_EQ(back.mParameterLayouts.count(), 2);
            EXPECT_EQ(back.mParameterLayouts[1], guid(7));
            EXPECT_EQ(userProperties(back), "range=12.500000;=-1.000000;note=boss fight;");
            EXPECT_EQ(back.mDopplerScale, version >= 48 ? 0.8f : 0.0f);
            EXPECT_EQ(back.mTriggerCooldown, version >= 78 ? 0.25f : 0.0f);
            EXPECT_EQ(back.findProperty(1) != nullptr, version >= 49);
        }
    }
}

TEST(EventChunk, ReferencesAreVerifiedAfterReading)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    struct Case
    {
        const char* name;
        ZEVO_GUID timeline, inputBus, snapshot, master;
        ZEVO_RESULT result;
        const char* assertion;
    } cases[] = {
        { "input bus", guid(2), guid(3), NULL_GUID, guid(4), ZEVO_OK, nullptr },
        { "snapshot", guid(2), NULL_GUID, guid(5), guid(4), ZEVO_OK, nullptr },
        { "both", guid(2), guid(3), guid(5), guid(4), ZEVO_OK, nullptr },
        { "no timeline", NULL_GUID, guid(3), NULL_GUID, guid(4), ZEVO_ERR_FILE_BAD, "timeline().isValid()" },
        { "neither bus nor snapshot", guid(2), NULL_GUID, NULL_GUID, NULL_GUID, ZEVO_ERR_FILE_BAD,
          "inputBus().isValid() || snapshot().isValid()" },
        { "no master track", guid(2), guid(3), NULL_GUID, NULL_GUID, ZEVO_ERR_FILE_BAD, "masterTrack().isValid()" },
    };
    for (const Case& c : cases) {
        // 48 uses the atomic chunk and 88 the list layout, so the references are checked on both
        // reading paths.
        for (int version : { 48, 88 }) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << version);
            // Without clearing, an assertion logged by an earlier case could satisfy the check of
            // a later one.
            log.clear();
            EventModel original;
            fill(&original, 1);
            original.mTimeline = c.timeline;
            original.mInputBus = c.inputBus;
            original.mSnapshot = c.snapshot;
            original.mMasterTrack = c.master;
            // The writer accepts missing references, as write expects ZEVO_OK here; only reading
            // verifies them.
            Bytes file = write(&original, version);
            // Taken after the original and the file exist, so the difference measured below comes
            // from reading alone. The inner scope destroys the model before the pool is compared.
            unsigned int start = gGlobals->mMemPool->getCurrentAlloced();
            {
                EventModel back;
                EXPECT_EQ(read(file, &back), c.result);
            }
            EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), start);
            if (c.assertion) {
                EXPECT_TRUE(log.contains(std::string("assertion: '") + c.assertion + "' failed"));
            }
        }
    }
}

TEST(EventChunk, LayoutBytesOfOldVersions)
{
    EventModel e;
    fill(&e, 3);
    Bytes at48 = write(&e, 48);
    Bytes at49 = write(&e, 49);
    // 48: atomic "EVNT" right after "FMT "; 49: a list "EVNT" holding "EVTB".
    EXPECT_EQ(std::string(at48.begin() + 28, at48.begin() + 32), "EVNT");
    // The file header takes 12 bytes and the "FMT " chunk 16, so the event starts at 28. A list
    // puts its type after id and size, at 36, and its first child at 40.
    EXPECT_EQ(std::string(at49.begin() + 28, at49.begin() + 32), "LIST");
    EXPECT_EQ(std::string(at49.begin() + 36, at49.begin() + 44), "EVNTEVTB");
    // Writing behaviour 3 stores the legacy byte 0 after polyphony and priority.
    const size_t legacy = 28 + 8 + 16 * 5 + 8;
    // The offset adds up to 124: chunk start 28, chunk header 8, five 16-byte ids, then 8 bytes
    // for polyphony and priority. The byte is inverted against the behaviour: 0 is stored as 1,
    // and 3 as 0.
    EXPECT_EQ(at48[legacy], 0);
    fill(&e, 0);
    e.mPolyphonyLimitBehavior = 0;
    EXPECT_EQ(write(&e, 48)[legacy], 1);
    // The reserved array (below 60) adds exactly two bytes.
    EXPECT_EQ(write(&e, 59).size(), write(&e, 60).size() + 2);
}

TEST(EventChunk, LongUserPropertyIsRefusedByTheWriter)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    EventModel e;
    fill(&e, 1);
    addStringProperty(&e, "long", std::string(1024, 'x').c_str());
    ZEVO_RESULT result;
    // Passing the result pointer keeps write from failing the test on the refusal that is expected
    // here.
    write(&e, 88, &result);
    EXPECT_EQ(result, ZEVO_ERR_INVALID_PARAM);
}

} // namespace
