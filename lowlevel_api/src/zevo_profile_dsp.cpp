/*
 * Flattens the DSP graph below the master group's head into one packet, hands it to the profiler
 * transport and carries out the switching requests that come back. capture() fills mBuffer through
 * addNode() and publishes it by setting mPending; getNextPacket() then announces it, and
 * sendPacket() writes it out, copies its handles to mSent and clears mPending. While mPending is
 * set, capture() leaves the buffer alone, so one buffer serves both ends. onPacket() acts on a
 * unit only if its handle is in mSent.
 */
#include "zevo_profile_dsp.h"

#include "zevo_channelgroupi.h"
#include "zevo_debug.h"
#include "zevo_dsp.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_dsp_return.h"
#include "zevo_dsp_send.h"
#include "zevo_dspi.h"
#include "zevo_memory.h"
#include "zevo_systemi.h"

#include <math.h>
#include <new>
#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

// A starting size, not a limit: addNode() doubles the buffer to 600 nodes when the 300th is due.
const int kFirstNodes = 300;
const uint8_t kVersion = 6;

} // namespace

int8_t profilePeakDb(float peak)
{
    // Written as a negated test so that NaN also ends here, and log10f() never sees zero or a
    // negative number.
    if (!(peak > 0.0f))
        return -80;
    const float db = 20.0f * log10f(peak);
    // Both limits keep the value inside int8_t before the cast. A peak of 0.5 is about -6.02 dB
    // and yields -6; a peak of 10 is 20 dB and yields 10.
    if (db < -80.0f)
        return -80;
    if (db > 10.0f)
        return 10;
    return (int8_t)db; // toward zero
}

ZEVO_RESULT ProfileDsp::create(Profile* profile, SystemI* system, ProfileDsp** out)
{
    if (!profile || !out)
        return ZEVO_ERR_INVALID_PARAM;
    *out = nullptr;
    void* memory = ZEVO_Memory_Calloc(sizeof(ProfileDsp));
    if (!memory)
        return ZEVO_ERR_MEMORY;
    ProfileDsp* module = new (memory) ProfileDsp(system);
    // The buffer is allocated before the module is registered, so the profile never gets one
    // without it. If either step fails, release() also frees what init() allocated, and the
    // caller's pointer stays null.
    ZEVO_RESULT result = module->init();
    if (result == ZEVO_OK)
        result = profile->addModule(module);
    if (result != ZEVO_OK) {
        module->release();
        return ZEVO_TRACE(result);
    }
    *out = module;
    return ZEVO_OK;
}

ZEVO_RESULT ProfileDsp::init()
{
    void* buffer = nullptr;
    int capacity = 0;
    ZEVO_CHECK_RESULT(grow(&buffer, &capacity, sizeof(ProfileDspRawNode), kFirstNodes));
    mBuffer = (ProfilePacketDspNetwork*)buffer;
    mNodeCapacity = capacity;
    return ZEVO_OK;
}

ZEVO_RESULT ProfileDsp::release()
{
    if (mBuffer)
        ZEVO_Memory_Free(mBuffer);
    if (mStack)
        ZEVO_Memory_Free(mStack);
    if (mSent)
        ZEVO_Memory_Free(mSent);
    mBuffer = nullptr;
    mStack = nullptr;
    mSent = nullptr;
    // Comes last, after the arrays are freed, and no member is touched after it.
    return ProfileModule::release();
}

// Grows an array to at least `needed` items, doubling; the network buffer carries the packet header in front.
ZEVO_RESULT ProfileDsp::grow(void** memory, int* capacity, size_t itemSize, int needed)
{
    // A null array is allocated even if the capacity would do.
    if (needed <= *capacity && *memory)
        return ZEVO_OK;
    // The first allocation takes exactly the size asked for; later ones double. Capacity 16 with
    // 40 needed goes to 32, then 64.
    int wanted = *capacity ? *capacity : needed;
    while (wanted < needed)
        wanted *= 2;
    // The item size alone tells the network buffer from the other arrays, so no other array passed
    // here may have items as large as ProfileDspRawNode.
    const size_t header = itemSize == sizeof(ProfileDspRawNode) ? sizeof(ProfilePacketDspNetwork) : 0;
    void* bigger = ZEVO_Memory_Calloc(header + itemSize * (size_t)wanted);
    // The old array and its capacity are still untouched here, so the caller can go on using them
    // after a failure.
    if (!bigger)
        return ZEVO_ERR_MEMORY;
    if (*memory) {
        memcpy(bigger, *memory, header + itemSize * (size_t)*capacity);
        ZEVO_Memory_Free(*memory);
    }
    *memory = bigger;
    *capacity = wanted;
    return ZEVO_OK;
}

ZEVO_RESULT ProfileDsp::getNextPacket(uint8_t* type, uint8_t* subtype)
{
    if (!type || !subtype)
        return ZEVO_ERR_INVALID_PARAM;
    *type = pending() ? PROFILE_PACKET_TYPE_DSP : PROFILE_PACKET_TYPE_NONE;
    *subtype = PROFILE_DSP_SUBTYPE_NETWORK;
    return ZEVO_OK;
}

// mSent is rewritten with each snapshot sent, so a unit that appeared only in an earlier one no
// longer counts.
bool ProfileDsp::wasSent(uint64_t handle) const
{
    for (int i = 0; i < mSentCount; i++)
        if (mSent[i] == handle)
            return true;
    return false;
}

ZEVO_RESULT ProfileDsp::sendPacket(ProfilePacketContext* context)
{
    ProfilePacketDspNetwork* packet = __atomic_load_n(&mPending, __ATOMIC_ACQUIRE);
    if (!context || !packet)
        return ZEVO_OK;
    // If writing fails, mPending stays set and the same snapshot is offered again.
    ZEVO_CHECK_RESULT(context->writePacket(&packet->header));
    // Requests may name only what the tool was shown.
    const int count = (int)((packet->header.size - sizeof(ProfilePacketDspNetwork)) / sizeof(ProfileDspRawNode));
    void* sent = mSent;
    // At least one item is asked for, so that an empty snapshot doesn't lead to an allocation of
    // zero bytes.
    ZEVO_CHECK_RESULT(grow(&sent, &mSentCapacity, sizeof(uint64_t), count > 0 ? count : 1));
    mSent = (uint64_t*)sent;
    const ProfileDspRawNode* nodes = (const ProfileDspRawNode*)(packet + 1);
    for (int i = 0; i < count; i++)
        mSent[i] = nodes[i].handle;
    mSentCount = count;
    // Cleared last: from here on capture() may overwrite or move the buffer from which the handles
    // were just copied.
    __atomic_store_n(&mPending, (ProfilePacketDspNetwork*)nullptr, __ATOMIC_RELEASE);
    return ZEVO_OK;
}

ZEVO_RESULT ProfileDsp::onPacket(const ProfilePacketHeader* packet, ProfileClient*)
{
    // The peer's packet is checked before any field of it is read.
    if (!packet || packet->size < sizeof(ProfilePacketHeader) || packet->type != PROFILE_PACKET_TYPE_DSP
        || (packet->version != 5 && packet->version != 6))
        return ZEVO_OK;
    const uint8_t* body = (const uint8_t*)packet + sizeof(ProfilePacketHeader);
    // Can't wrap below zero, because the size was checked against the header above.
    const uint32_t bodySize = packet->size - (uint32_t)sizeof(ProfilePacketHeader);
    if (packet->subtype == PROFILE_DSP_SUBTYPE_LABELS) {
        const size_t length = strnlen((const char*)body, bodySize);
        // An empty body is dropped here too, as both lengths are 0. Text that matches neither name
        // below leaves the label mode as it is.
        if (length == bodySize)
            return ZEVO_OK; // no terminator inside the packet
        if (strcmp((const char*)body, "Show Delays") == 0)
            mLabelMode = 1;
        else if (strcmp((const char*)body, "Show None") == 0)
            mLabelMode = 0;
        return ZEVO_OK;
    }
    if (packet->subtype != PROFILE_DSP_SUBTYPE_ACTIVE && packet->subtype != PROFILE_DSP_SUBTYPE_BYPASS)
        return ZEVO_OK;
    // A request is an 8-byte handle followed by a 4-byte switch. They are copied out with memcpy
    // because the body starts 12 bytes into the packet, where a 64-bit value need not be aligned.
    if (bodySize < 12)
        return ZEVO_OK;
    uint64_t handle = 0;
    uint32_t on = 0;
    memcpy(&handle, body, sizeof(handle));
    memcpy(&on, body + 8, sizeof(on));
    // The handle is turned into a pointer below, so a number from the wire must first match one
    // that was sent out.
    if (!wasSent(handle)) {
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "ProfileDsp::onPacket",
                 "Ignoring a request for a unit the tool was not shown.\n");
        return ZEVO_OK;
    }
    DSP* unit = (DSP*)(uintptr_t)handle;
    ZEVO_RESULT result = packet->subtype == PROFILE_DSP_SUBTYPE_ACTIVE ? unit->setActive(on != 0)
                                                                       : unit->setBypass(on != 0);
    // A unit's refusal is logged but not returned, so the transport sees the packet as handled.
    if (result != ZEVO_OK)
        traceResult(result, ZEVO_SRC, __LINE__);
    return ZEVO_OK;
}

ZEVO_RESULT ProfileDsp::addNode(DSPI* unit, DSPConnectionI* connection, bool* seenBefore)
{
    ProfileDspRawNode* nodes = (ProfileDspRawNode*)(mBuffer + 1);
    *seenBefore = false;
    // A unit reached over several connections gets a node for each of them. The flag only tells
    // capture() not to follow its inputs again.
    for (int i = 0; i < mNodeCount && !*seenBefore; i++)
        *seenBefore = nodes[i].handle == (uint64_t)(uintptr_t)DSPI::publicHandle(unit);
    if (mNodeCount + 1 >= mNodeCapacity) {
        void* buffer = mBuffer;
        ZEVO_CHECK_RESULT(grow(&buffer, &mNodeCapacity, sizeof(ProfileDspRawNode), mNodeCapacity * 2));
        mBuffer = (ProfilePacketDspNetwork*)buffer;
        // Growing moves the buffer, so the node pointer must be taken anew.
        nodes = (ProfileDspRawNode*)(mBuffer + 1);
    }
    ProfileDspRawNode& node = nodes[mNodeCount++];
    memset(&node, 0, sizeof(node));
    char name[32] = {};
    // An error from here on leaves a half-filled node counted, but capture() then returns without
    // publishing the snapshot.
    ZEVO_CHECK_RESULT(unit->getInfo(name, nullptr, nullptr, nullptr, nullptr));
    unsigned long long start = 0, end = 0;
    ZEVO_CHECK_RESULT(unit->getDelay(&start, &end, nullptr));
    int inputs = 0;
    ZEVO_CHECK_RESULT(unit->getNumInputs(&inputs, false, false));
    int type = 0;
    ZEVO_CHECK_RESULT(unit->getType(&type));

    // Units are named by their public handles, which the tool's requests come back with.
    node.handle = (uint64_t)(uintptr_t)DSPI::publicHandle(unit);
    node.owner = __atomic_load_n(&unit->mOwnerHandle, __ATOMIC_RELAXED);
    // The cast holds only for this type; for other units sendReturn stays 0.
    if (type == ZEVO_DSP_TYPE_SEND)
        node.sendReturn = (uint64_t)(uintptr_t)DSPI::publicHandle(((DSPSend*)unit)->getReturn());
    node.numInputs = (uint16_t)inputs;
    const DSPI* head = nullptr;
    ChannelGroupI* master = nullptr;
    if (mSystem && mSystem->getMasterChannelGroup(&master) == ZEVO_OK && master)
        head = master->mDSPHead;
    bool active = false;
    unit->getActive(&active);
    // A unit counts as recent if its pass number is at most two behind the head's: with the head
    // at 10, a unit at 8 passes and one at 7 doesn't. Without a head nothing is recent.
    const bool recent = head
                        && (unsigned int)(__atomic_load_n(&head->mPassId, __ATOMIC_RELAXED)
                                          - __atomic_load_n(&unit->mPassId, __ATOMIC_RELAXED))
                               < 3u;
    // A unit that is active but hasn't run lately gets neither the flag nor its last CPU figure,
    // which would be stale.
    if (active && recent) {
        node.flags |= PROFILE_DSP_NODE_ACTIVE;
        node.cpu = (uint16_t)__atomic_load_n(&unit->mCpuSelf, __ATOMIC_RELAXED);
    }
    bool bypass = false;
    unit->getBypass(&bypass);
    if (bypass)
        node.flags |= PROFILE_DSP_NODE_BYPASS;
    if (connection && connection->isSend())
        node.flags |= PROFILE_DSP_NODE_SEND;
    if (connection && connection->isSideChain())
        node.flags |= PROFILE_DSP_NODE_SIDECHAIN;
    DspMeteringInfo metering;
    memset(&metering, 0, sizeof(metering));
    if (unit->getMeteringInfo(nullptr, &metering) == ZEVO_OK) {
        int channels = metering.numchannels;
        // peakDb has 32 entries and the label follows it directly, so a higher count would write
        // into the label.
        if (channels > ProfileDspRawNode::MAX_CHANNELS) {
            ZEVO_ASSERT_FAILED("metering.numchannels <= ProfileDspRawNode::MAX_CHANNELS");
            channels = ProfileDspRawNode::MAX_CHANNELS;
        }
        node.numChannels = (uint8_t)(channels > 0 ? channels : 0);
        for (int c = 0; c < channels; c++)
            node.peakDb[c] = profilePeakDb(metering.peaklevel[c]);
    }
    // Cut at 31 characters like any name.
    char label[96];
    if (mLabelMode == 1)
        snprintf(label, sizeof(label), "%s [%llu %llu]", name, start >> 20, end >> 20);
    else
        snprintf(label, sizeof(label), "%s", name);
    // The node was zeroed, so the byte after the copied text is the terminator.
    memcpy(node.label, label, strnlen(label, sizeof(node.label) - 1));
    return ZEVO_OK;
}

ZEVO_RESULT ProfileDsp::capture()
{
    // A waiting snapshot still occupies mBuffer, which must not change until sendPacket() has
    // cleared mPending.
    if (pending() || !mSystem || !mBuffer)
        return ZEVO_OK;
    mNodeCount = 0;
    int depth = 0;
    ChannelGroupI* master = nullptr;
    ZEVO_CHECK_RESULT(mSystem->getMasterChannelGroup(&master));
    if (!master || !master->mDSPHead)
        return ZEVO_OK;
    void* stack = mStack;
    ZEVO_CHECK_RESULT(grow(&stack, &mStackCapacity, sizeof(StackEntry), 16));
    mStack = (StackEntry*)stack;
    mStack[depth++] = { master->mDSPHead, nullptr };
    while (depth > 0) {
        // Copied, not referenced: the pushes below reuse this slot and may move the whole stack.
        const StackEntry entry = mStack[--depth];
        bool seen = false;
        ZEVO_RESULT result = addNode(entry.unit, entry.connection, &seen);
        if (result != ZEVO_OK)
            return ZEVO_TRACE(result);
        // The repeated node is kept but not expanded, so a shared branch is listed once. Its
        // numInputs is still filled in, although no inputs follow it.
        if (seen)
            continue;
        int inputs = 0;
        ZEVO_CHECK_RESULT(entry.unit->getNumInputs(&inputs, false, false));
        stack = mStack;
        // Room for all inputs is made before the first push, so the loop below needs no check.
        ZEVO_CHECK_RESULT(grow(&stack, &mStackCapacity, sizeof(StackEntry), depth + inputs + 1));
        mStack = (StackEntry*)stack;
        // Last input first, so that input 0 is visited next.
        for (int i = inputs - 1; i >= 0; i--) {
            DSPI* input = nullptr;
            DSPConnectionI* connection = nullptr;
            ZEVO_CHECK_RESULT(entry.unit->getInput(i, &input, &connection, false, false));
            if (input)
                mStack[depth++] = { input, connection };
        }
    }
    // sendPacket() gets the node count back from this size: 3 nodes make 20 + 3 * 94 = 302 bytes,
    // and (302 - 20) / 94 is 3.
    mBuffer->header.size = (uint32_t)(sizeof(ProfilePacketDspNetwork) + sizeof(ProfileDspRawNode) * (size_t)mNodeCount);
    mBuffer->header.time = 0;
    mBuffer->header.type = PROFILE_PACKET_TYPE_DSP;
    mBuffer->header.subtype = PROFILE_DSP_SUBTYPE_NETWORK;
    mBuffer->header.version = kVersion;
    mBuffer->header.reserved = 0;
    mBuffer->sampleRate = (uint32_t)mSystem->mSampleRate;
    mBuffer->blockLength = mSystem->mDSPBlockSize;
    // The release store comes after every field is written and pairs with the acquire loads in
    // pending() and sendPacket(), so a reader that sees the pointer also sees the finished packet.
    __atomic_store_n(&mPending, mBuffer, __ATOMIC_RELEASE);
    return ZEVO_OK;
}

} // namespace Zevo
