/*
 * Checks how ADSR, random and envelope modulators are stored, including the switch at version 85
 * from an atomic chunk with legacy values to a list that also carries properties. Writing and
 * reading share one serializer that takes a pointer to the model pointer, because reading has to
 * choose and allocate the concrete type. The caller owns that model and must pass it to
 * destroyModel. Damaged files are tested for their result, for whether a model was made, and for
 * pool memory left over.
 */
#include "bank_test_support.h"
#include "runtime_test_support.h"
#include "zevo_chunks_modulator.h"
#include "zevo_chunks_property.h"
#include "zevo_globals.h"
#include "zevo_guid.h"
#include "zevo_memory.h"
#include "zevo_modulatormodel.h"
#include "zevo_property.h"

#include <gtest/gtest.h>

using namespace Zevo;
using namespace BankTest;
using RuntimeTest::guid;

namespace {

const uint32_t FORM = RIFF::fourCC("QRX ");

// Builds kind 0 as ADSR, 1 as random and anything else as envelope. The caller owns the result.
// Fields of old and new versions are filled together, so a reader that takes a value from the
// wrong version gives a visible mismatch.
ModulatorModel* makeModulator(uint32_t kind)
{
    ModulatorModel* m = nullptr;
    if (kind == 0) {
        ADSRModulatorModel* a = allocModel<ADSRModulatorModel>(ZEVO_SRC, __LINE__, guid(10), guid(11), 1002, 1u);
        float v = 1.0f;
        // Each field gets its own value, from 1.5 for the initial level in steps of 0.5 up to 6.0
        // for the last shape, so two swapped fields cannot go unnoticed.
        for (float* f : { &a->mInitial, &a->mPeak, &a->mSustain, &a->mAttackTime, &a->mHoldTime, &a->mDecayTime,
                          &a->mReleaseTime, &a->mShapes[0], &a->mShapes[1], &a->mShapes[2] })
            *f = (v += 0.5f);
        m = a;
    } else if (kind == 1) {
        RandomModulatorModel* r = allocModel<RandomModulatorModel>(ZEVO_SRC, __LINE__, guid(12), guid(11), 7, 1u);
        r->mLegacy[0] = 3.0f;
        r->mLegacy[1] = 4.0f;
        r->mAmount = 55.0f;
        m = r;
    } else {
        EnvelopeModulatorModel* e = allocModel<EnvelopeModulatorModel>(ZEVO_SRC, __LINE__, guid(13), guid(11), 8, 1u);
        e->mLegacy[0] = 5.0f;
        e->mLegacy[1] = 6.0f;
        e->mAmount = 40.0f;
        e->mThresholdMinimum = -30.0f;
        e->mThresholdMaximum = -3.0f;
        e->mSideChainEffect = guid(14);
        e->mAttackTime = 0.01f;
        e->mReleaseTime = 0.2f;
        m = e;
    }
    ModelProperty* p = nullptr;
    EXPECT_EQ(m->getOrCreateProperty(1000, &p), ZEVO_OK);
    // The controller makes this property a driven one, which is what gets it written; method, type
    // and mapping then travel along with it.
    p->mControllers.add(guid(20));
    p->mMethod = 4;
    p->mType = 1;
    p->mMapping = guid(21);
    EXPECT_EQ(m->getOrCreateProperty(1001, &p), ZEVO_OK); // nothing drives it: not written
    return m;
}

Bytes writeModulator(ModulatorModel* m, int version)
{
    MemorySerializer out;
    RIFF::WriteStream stream(&out);
    EXPECT_EQ(stream.open(FORM, version), ZEVO_OK);
    // The serializer wants the address of a pointer; here that is the local parameter, so the
    // caller's own pointer is untouched.
    EXPECT_EQ(serializeModulator(&stream, &m), ZEVO_OK);
    EXPECT_EQ(stream.close(), ZEVO_OK);
    return bytesOf(out);
}

// On success *m can still be null, when the file holds a kind the reader does not know. Callers
// start with a null pointer and check it.
ZEVO_RESULT readModulator(const Bytes& file, ModulatorModel** m)
{
    MemoryInput in(file);
    RIFF::ReadStream stream(&in.mReader);
    ZEVO_CHECK_RESULT(stream.open(FORM));
    return serializeModulator(&stream, m);
}

// What a modulator read at `version` holds: the fields the version carries, constructor values otherwise.
void expectCarried(const ModulatorModel* original, const ModulatorModel* back, int version)
{
    EXPECT_EQ(back->mID, original->mID);
    EXPECT_EQ(back->mOwner, original->mOwner);
    EXPECT_EQ(back->mPropertyIndex, original->mPropertyIndex);
    EXPECT_EQ(back->mMode, original->mMode);
    EXPECT_EQ(back->mUnitFlag, version >= 85 ? original->mUnitFlag : 0u);
    // The original's kind picks the type for both casts. The numbers match those of makeModulator.
    if (original->mMode == 0) {
        auto* a = static_cast<const ADSRModulatorModel*>(original);
        auto* b = static_cast<const ADSRModulatorModel*>(back);
        EXPECT_EQ(b->mSustain, a->mSustain);
        EXPECT_EQ(b->mReleaseTime, a->mReleaseTime);
        EXPECT_EQ(b->mShapes[2], a->mShapes[2]);
        // The expected coefficients come from a fresh model, because makeModulator sets the shapes
        // directly and never updates the coefficients of the original.
        ADSRModulatorModel derived;
        for (int i = 0; i < 3; i++)
            derived.mShapes[i] = a->mShapes[i];
        derived.updateCurveShapeCoefficients();
        EXPECT_EQ(b->mCoefficients[1].k, derived.mCoefficients[1].k) << "shape coefficients derived on reading";
    } else if (original->mMode == 1) {
        auto* a = static_cast<const RandomModulatorModel*>(original);
        auto* b = static_cast<const RandomModulatorModel*>(back);
        EXPECT_EQ(b->mLegacy[1], version < 85 ? a->mLegacy[1] : 0.0f);
        EXPECT_EQ(b->mAmount, version >= 85 ? a->mAmount : 0.0f);
    } else {
        auto* a = static_cast<const EnvelopeModulatorModel*>(original);
        auto* b = static_cast<const EnvelopeModulatorModel*>(back);
        EXPECT_EQ(b->mLegacy[0], version < 85 ? a->mLegacy[0] : 0.0f);
        EXPECT_EQ(b->mAmount, version >= 85 ? a->mAmount : 0.0f);
        EXPECT_EQ(b->mThresholdMaximum, a->mThresholdMaximum);
        // The envelope changes in two steps. Version 84, for example, still has the legacy values
        // but no longer the side chain id, and it already stores the release time.
        EXPECT_EQ(b->mSideChainEffect, version < 83 ? a->mSideChainEffect : NULL_GUID);
        EXPECT_EQ(b->mReleaseTime, version >= 83 ? a->mReleaseTime : 0.0f);
    }
    // Properties travel with the modulator from version 85.
    ModelProperty* p = back->findProperty(1000);
    if (version >= 85) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->mMethod, 4);
        EXPECT_EQ(p->mType, 1);
        EXPECT_EQ(p->mMapping, guid(21));
        ASSERT_EQ(p->mControllers.count(), 1);
        EXPECT_EQ(p->mControllers[0], guid(20));
        EXPECT_EQ(back->findProperty(1001), nullptr) << "an undriven property is not written";
    } else {
        EXPECT_EQ(p, nullptr);
    }
}

TEST(ModulatorChunks, RoundTripEveryKindAtEveryVersion)
{
    for (uint32_t kind = 0; kind < 3; kind++) {
        // One original serves all versions, so writing must leave it unchanged.
        ModulatorModel* original = makeModulator(kind);
        for (int version = RIFF::OLDEST_FILEVERSION; version <= RIFF::CURRENT_FILEVERSION; version++) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " version " << version);
            Bytes first = writeModulator(original, version);
            ModulatorModel* back = nullptr;
            ASSERT_EQ(readModulator(first, &back), ZEVO_OK);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(writeModulator(back, version), first);
            expectCarried(original, back, version);
            // Each read allocates a new model, which has to go before the next version replaces
            // the pointer.
            destroyModel(back);
        }
        destroyModel(original);
    }
}

TEST(ModulatorChunks, DamagedOrUnknownModulatorsLeaveNothingBehind)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    ModulatorModel* envelope = makeModulator(2);
    Bytes at88 = writeModulator(envelope, 88);
    Bytes at60 = writeModulator(envelope, 60);
    destroyModel(envelope);
    // "MODU" list header 12, "MODB" header 8, element prefix 2, then id, owner, property index, kind, value mode.
    const size_t modb = 12 + 16 + 12 + 8 + 2;
    // Id and owner take 16 bytes each and the property index 4, so the kind is 36 bytes into the
    // element. That gives offset 86, with the value mode at 90.
    const size_t kind88 = modb + 36, mode88 = modb + 40;
    // Atomic "MODU" at 60: header 8, then id, owner, property index and kind.
    const size_t kind60 = 12 + 16 + 8 + 36;
    struct Case
    {
        const char* name;
        Bytes file;
        size_t offset;
        uint8_t value;
        ZEVO_RESULT result;
        bool made;
    } cases[] = {
        { "value mode 3", at88, mode88, 3, ZEVO_ERR_FILE_BAD, false },
        { "unknown kind from 85", at88, kind88, 7, ZEVO_OK, false },
        { "unknown kind below 85", at60, kind60, 7, ZEVO_OK, false },
        { "body cut short below 85", at60, kind60 + 4, 4, ZEVO_ERR_FILE_CHUNK_END, false },
        { "undamaged", at88, 0, at88[0], ZEVO_OK, true },
    };
    // An unknown kind is not an error: the read succeeds and yields no model, so a bank with newer
    // modulators still loads. A bad value mode or a short body is refused, also without a model.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = c.file;
        // The undamaged row writes the first byte back over itself, which lets it run through the
        // same steps as the others.
        file[c.offset] = c.value;
        unsigned int start = gGlobals->mMemPool->getCurrentAlloced();
        ModulatorModel* back = nullptr;
        EXPECT_EQ(readModulator(file, &back), c.result);
        EXPECT_EQ(back != nullptr, c.made);
        // Only the undamaged case has a model to release here; in the others the reader itself
        // must already have freed what it allocated, or the count below is off.
        destroyModel(back);
        EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), start);
    }
}

} // namespace
