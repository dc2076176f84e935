// The engine instance's DSP services: the graph command queue, unit creation, connection pool, pending
// releases, and the set-up and tear-down of the graph state.
#include "zevo_dsp_queue.h"
#include "zevo_dsp_return.h"
#include "zevo_dsp_send.h"

#include "zevo_autocleanup.h"
#include "zevo_debug.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_dsp_fader.h"
#include "zevo_dsp_graph.h"
#include "zevo_dspi.h"
#include "zevo_expandingpool.h"
#include "zevo_memory.h"
#include "zevo_pluginfactory.h"
#include "zevo_systemi.h"

#include <new>
#include <string.h>

namespace Zevo {

namespace {

// Plain descriptions registered with the plug-in factory make units of this size.
struct UnitSizeSetter
{
    UnitSizeSetter()
    {
        if (gDSPUnitObjectSize < (int)sizeof(DSPI))
            gDSPUnitObjectSize = (int)sizeof(DSPI);
    }
} sUnitSizeSetter;

const char* const sMixerUnitName = "Zevo Mixer unit";

// The engine instance whose queue lock this thread holds for a batch of packets (null outside a batch). Only the
// thread itself reads and writes it, so the lock test needs no synchronisation.
thread_local const SystemI* tQueueBatch = nullptr;

// Copies a description with its parameter records into one block the unit owns.
ZEVO_DSP_DESCRIPTION* copyDescription(const ZEVO_DSP_DESCRIPTION* source)
{
    const int count = source->paramdesc && source->numparameters > 0 ? source->numparameters : 0;
    const size_t size = sizeof(ZEVO_DSP_DESCRIPTION) + (sizeof(void*) + sizeof(ZEVO_DSP_PARAMETER_DESC)) * (size_t)count;
    char* block = (char*)ZEVO_Memory_Calloc(size);
    if (!block)
        return nullptr;
    ZEVO_DSP_DESCRIPTION* copy = (ZEVO_DSP_DESCRIPTION*)block;
    memcpy(copy, source, sizeof(ZEVO_DSP_DESCRIPTION));
    if (count) {
        ZEVO_DSP_PARAMETER_DESC** table = (ZEVO_DSP_PARAMETER_DESC**)(block + sizeof(ZEVO_DSP_DESCRIPTION));
        ZEVO_DSP_PARAMETER_DESC* records = (ZEVO_DSP_PARAMETER_DESC*)(table + count);
        for (int i = 0; i < count; i++) {
            if (source->paramdesc[i])
                memcpy(&records[i], source->paramdesc[i], sizeof(ZEVO_DSP_PARAMETER_DESC));
            table[i] = &records[i];
        }
        copy->paramdesc = table;
    }
    return copy;
}

// Makes a unit from a class description, or from a raw description wrapped in one of its own.
// With `inPlace`, *unit is a unit its owner has already constructed (in memory of its own).
ZEVO_RESULT constructUnit(SystemI* system, const DSPClassDescription* classDescription,
                          const ZEVO_DSP_DESCRIPTION* raw, DSPI** unit, bool inPlace)
{
    if (!unit)
        return ZEVO_ERR_INVALID_PARAM;
    DSPClassDescription cls;
    ZEVO_DSP_DESCRIPTION* ownedCopy = nullptr;
    if (!classDescription) {
        if (!raw)
            return ZEVO_ERR_INVALID_PARAM;
        ownedCopy = copyDescription(raw);
        if (!ownedCopy)
            return ZEVO_ERR_MEMORY;
        if (!ownedCopy->process) {
            ownedCopy->numinputbuffers = 1;
            ownedCopy->numoutputbuffers = 1;
        }
        memset(&cls, 0, sizeof(cls));
        cls.mDescription = ownedCopy;
        cls.mName = ownedCopy->name;
        cls.mObjectSize = (int)sizeof(DSPI);
        cls.mType = ZEVO_DSP_TYPE_UNKNOWN;
    } else {
        memcpy(&cls, classDescription, sizeof(cls));
        if (!cls.mName && cls.mDescription)
            cls.mName = cls.mDescription->name;
    }
    if (cls.mObjectSize < 0) {
        if (ownedCopy)
            ZEVO_Memory_Free(ownedCopy);
        return ZEVO_ERR_INTERNAL;
    }
    if (cls.mObjectSize < (int)sizeof(DSPI))
        cls.mObjectSize = (int)sizeof(DSPI);

    void* block = nullptr;
    DSPI* made = nullptr;
    if (inPlace && *unit) {
        // The owner built its unit (of a derived class) already; it only takes over the description.
        made = *unit;
    } else {
        block = ZEVO_Memory_Calloc((size_t)cls.mObjectSize + 16);
        if (!block) {
            if (ownedCopy)
                ZEVO_Memory_Free(ownedCopy);
            *unit = nullptr;
            return ZEVO_ERR_MEMORY;
        }
        made = new ((void*)(((uintptr_t)block + 15) & ~(uintptr_t)15)) DSPI();
        made->mMemory = block;
    }
    made->mSystem = system;
    made->mState.functions = &system->mDSPStateFunctions;
    made->mState.systemobject = system->mIndex;
    if (ownedCopy)
        made->setFlags(DSP_FLAG_OWNS_DESCRIPTION);
    ZEVO_RESULT result = made->init(&cls);
    if (result != ZEVO_OK) {
        if (block) {
            made->~DSPI();
            ZEVO_Memory_Free(block);
        }
        if (ownedCopy)
            ZEVO_Memory_Free(ownedCopy);
        *unit = nullptr;
        return result;
    }
    *unit = made;
    return ZEVO_OK;
}

} // namespace

// ---- Command queue ----

ZEVO_RESULT SystemI::lockDSPQueueCmd(DSPQueueCommand** packet, int size, bool lock)
{
    if (!packet)
        return ZEVO_ERR_INVALID_PARAM;
    *packet = nullptr;
    // Packets stay 8-byte aligned so that their pointer arguments can be read in place.
    size = (size + 7) & ~7;
    if (size < (int)sizeof(DSPQueueCommand) || size > ZEVO_DSP_QUEUE_SIZE)
        return ZEVO_ERR_INVALID_PARAM;
    const bool locked = lock && mCrit[ZEVO_CRIT_DSP] && tQueueBatch != this;
    if (locked)
        ZEVO_CHECK_RESULT(enterCrit(ZEVO_CRIT_DSP));
    const bool full = mDSPQueueTail ? mDSPQueueTail->mUsed + size > ZEVO_DSP_QUEUE_SIZE
                                    : mDSPQueueCmdOffset + size > ZEVO_DSP_QUEUE_SIZE;
    if (full) {
        // Running the queue here needs the graph, which the mixer holds for its whole block: while it does,
        // the packet goes to a chunk of its own and the block after this one runs it. A writer that can take
        // the graph at once runs the queue as before, and past the bound of chunks one waits for it.
        const bool connectionLock = mCrit[ZEVO_CRIT_DSP_CONNECTION] != nullptr;
        bool run = !mDSPQueueCmdBusy && (!connectionLock || tryEnterCrit(ZEVO_CRIT_DSP_CONNECTION));
        bool chunk = false;
        if (!run) {
            DSPQueueChunk* next = mDSPQueueTail ? mDSPQueueTail->mNext : mDSPQueueChunks;
            if (!next && mDSPQueueChunkCount < ZEVO_DSP_QUEUE_MAX_CHUNKS) {
                next = (DSPQueueChunk*)ZEVO_Memory_Alloc(sizeof(DSPQueueChunk));
                if (next) {
                    next->mNext = nullptr;
                    next->mUsed = 0;
                    DSPQueueChunk** link = &mDSPQueueChunks;
                    while (*link)
                        link = &(*link)->mNext;
                    *link = next;
                    mDSPQueueChunkCount++;
                }
            }
            if (next) {
                // The queue is changed and run under lock 1 only: a run on this thread walks on to it.
                next->mUsed = 0;
                mDSPQueueTail = next;
                chunk = true;
            } else if (mDSPQueueCmdBusy) {
                // The queue cannot be emptied while it runs: refuse rather than write past its end.
                if (locked)
                    leaveCrit(ZEVO_CRIT_DSP);
                return ZEVO_ERR_MEMORY;
            }
        }
        if (!chunk) {
            ZEVO_RESULT result = flushDSPQueue(true);
            if (run && connectionLock)
                leaveCrit(ZEVO_CRIT_DSP_CONNECTION);
            if (result != ZEVO_OK) {
                traceResult(result, ZEVO_SRC, __LINE__);
                if (locked)
                    leaveCrit(ZEVO_CRIT_DSP);
                return result;
            }
            if (mDSPQueueCmdOffset != 0 || mDSPQueueTail)
                ZEVO_ASSERT_FAILED("mDSPQueueCmdOffset == 0");
        }
    }
    DSPQueueCommand* p;
    if (mDSPQueueTail) {
        p = (DSPQueueCommand*)(mDSPQueueTail->mData + mDSPQueueTail->mUsed);
        mDSPQueueTail->mUsed += size;
    } else {
        p = (DSPQueueCommand*)(mDSPQueueCmd + mDSPQueueCmdOffset);
        mDSPQueueCmdOffset += size;
    }
    memset(p, 0, (size_t)size);
    p->mHeader = (uint32_t)size << 8;
    *packet = p;
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::unlockDSPQueueCmd(DSPQueueCommand* packet, bool unlock)
{
    ZEVO_RESULT result = ZEVO_OK;
    if (!packet) {
        result = ZEVO_ERR_INVALID_PARAM;
    } else if (packet->size() > 65535 || packet->type() > DSPCMD_MAX) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "SystemI::unlockDSPQueueCmd",
                 "Corrupt DSP command packet!  id = %d, size = %d\n", packet->type(), packet->size());
        result = ZEVO_ERR_INVALID_PARAM;
    }
    if (packet && packet->type() <= DSPCMD_MAX) {
        switch (packet->type()) {
        case DSPCMD_ADD_INPUT:
        case DSPCMD_ADD_INPUT_FLAGGED:
            if (DSPI* target = (DSPI*)packet->mTarget) {
                DSPCmdAddInput* add = (DSPCmdAddInput*)packet;
                if (add->mConnection) {
                    add->mConnection->mQueuedEarlier
                        = target->mQueuedInputsRun == mDSPQueueRuns ? target->mQueuedInputs : nullptr;
                    target->mQueuedInputs = add;
                    target->mQueuedInputsRun = mDSPQueueRuns;
                }
            }
            break;
        case DSPCMD_SET_INDEX_IN_CHAIN:
        case DSPCMD_REMOVE_FROM_CHAIN:
            mDSPQueueRewires++;
            break;
        default:
            break;
        }
    }
    if (unlock && mCrit[ZEVO_CRIT_DSP] && tQueueBatch != this) {
        ZEVO_RESULT leave = leaveCrit(ZEVO_CRIT_DSP);
        if (leave != ZEVO_OK && result == ZEVO_OK) {
            traceResult(leave, ZEVO_SRC, __LINE__);
            result = leave;
        }
    }
    return result;
}

bool SystemI::beginDSPQueueBatch()
{
    if (!mCrit[ZEVO_CRIT_DSP] || tQueueBatch || enterCrit(ZEVO_CRIT_DSP) != ZEVO_OK)
        return false;
    tQueueBatch = this;
    return true;
}

void SystemI::endDSPQueueBatch()
{
    tQueueBatch = nullptr;
    leaveCrit(ZEVO_CRIT_DSP);
}

namespace {

void executeDSPCommand(SystemI* system, DSPQueueCommand* p)
{
    DSPI* unit = (DSPI*)p->mTarget;
    switch (p->type()) {
    case DSPCMD_ADD_INPUT:
    case DSPCMD_ADD_INPUT_FLAGGED: {
        DSPCmdAddInput* cmd = (DSPCmdAddInput*)p;
        unit->addInputInternal(cmd->mInput, cmd->mConnection, cmd->mConnectionType);
        break;
    }
    case DSPCMD_SET_INDEX_IN_CHAIN: {
        DSPCmdSetIndexInChain* cmd = (DSPCmdSetIndexInChain*)p;
        unit->setIndexInChainInternal(unit, cmd->mUnit, cmd->mOldIndex, cmd->mNewIndex, cmd->mGroupSize);
        break;
    }
    case DSPCMD_DISCONNECT_CONNECTION: {
        DSPConnectionI* c = (DSPConnectionI*)p->mTarget;
        if (c->mOutputUnit)
            c->mOutputUnit->disconnectFromInternal(c->mInputUnit, c, true);
        else
            system->freeConnection(c);
        break;
    }
    case DSPCMD_DISCONNECT_FROM: {
        DSPCmdDisconnectFrom* cmd = (DSPCmdDisconnectFrom*)p;
        unit->disconnectFromInternal(cmd->mInput, cmd->mConnection, true);
        break;
    }
    case DSPCMD_DISCONNECT_ALL: {
        DSPCmdDisconnectAll* cmd = (DSPCmdDisconnectAll*)p;
        unit->disconnectAllInternal(cmd->mInputs != 0, cmd->mOutputs != 0);
        if (cmd->mRelease) {
            if ((unit->mClass.mHookMask & DSP_HOOK_PENDING_RELEASE) && unit->mClass.mHook)
                unit->mClass.mHook(&unit->mState, DSP_HOOK_PENDING_RELEASE, nullptr, nullptr);
            const bool locked = system->mCrit[ZEVO_CRIT_PENDING_RELEASE] != nullptr;
            if (locked)
                system->enterCrit(ZEVO_CRIT_PENDING_RELEASE);
            system->mPendingReleaseHead.addTail(&unit->mPendingReleaseNode);
            if (locked)
                system->leaveCrit(ZEVO_CRIT_PENDING_RELEASE);
        }
        break;
    }
    case DSPCMD_REMOVE_FROM_CHAIN:
        unit->removeFromChainInternal(unit, ((DSPCmdRemoveFromChain*)p)->mBottom);
        break;
    case DSPCMD_UNIT_SPECIFIC:
        if ((unit->mClass.mHookMask & DSP_HOOK_COMMAND) && unit->mClass.mHook)
            unit->mClass.mHook(&unit->mState, DSP_HOOK_COMMAND, p, nullptr);
        break;
    case DSPCMD_SET_MATRIX: {
        DSPCmdSetMatrix* cmd = (DSPCmdSetMatrix*)p;
        cmd->mConnection->applyQueuedMatrix(cmd->gains(), (float*)cmd->mTarget, cmd->mNewCurrent, cmd->mNumIn,
                                            cmd->mNumOut, (unsigned int)cmd->mRampLength);
        break;
    }
    case DSPCMD_REMOVE_MATRIX:
        ((DSPConnectionI*)p->mTarget)->removeMixMatrix(((DSPCmdRemoveMatrix*)p)->mVolume, false);
        break;
    case DSPCMD_SET_POSITION:
        unit->setPositionInternal(((DSPCmdSetPosition*)p)->mPosition, true);
        break;
    case DSPCMD_SET_MIX: {
        DSPCmdSetMix* cmd = (DSPCmdSetMix*)p;
        ((DSPConnectionI*)p->mTarget)->setMixNow(cmd->mVolume, (unsigned int)cmd->mRampLength, cmd->mFromSilence != 0);
        break;
    }
    case DSPCMD_SET_ACTIVE:
        unit->setActiveInternal(((DSPCmdSetActive*)p)->mActive != 0, true);
        break;
    case DSPCMD_SET_DELAY: {
        DSPCmdSetDelay* cmd = (DSPCmdSetDelay*)p;
        unit->setDelayInternal(cmd->mStart, cmd->mEnd, cmd->mStopAtEnd != 0);
        break;
    }
    case DSPCMD_RESET:
        unit->resetInternal();
        break;
    case DSPCMD_SET_PITCH:
        unit->setPitch(p->mFloat, false);
        break;
    case DSPCMD_REGISTER_RETURN: {
        DSPReturn* ret = (DSPReturn*)unit;
        if (!ret)
            break;
        ZEVO_RESULT result = system->mReturnRegistry.add(ret->mReturnId, ret);
        if (result != ZEVO_OK)
            traceResult(result, ZEVO_SRC, __LINE__);
        break;
    }
    case DSPCMD_BIND_SEND:
        if (unit)
            ((DSPSend*)unit)->setReturn(((DSPCmdBindSend*)p)->mReturnId);
        break;
    default:
        // Fader commands belong to a unit this graph does not have.
        break;
    }
}

} // namespace

ZEVO_RESULT SystemI::flushDSPQueue(bool takeConnectionLock)
{
    const bool locked = mCrit[ZEVO_CRIT_DSP] != nullptr;
    if (locked)
        ZEVO_CHECK_RESULT(enterCrit(ZEVO_CRIT_DSP));
    if (!mDSPQueueCmdBusy && (mDSPQueueCmdOffset > 0 || mDSPQueueTail)) {
        mDSPQueueCmdBusy = 1;
        const bool connectionLock = takeConnectionLock && mCrit[ZEVO_CRIT_DSP_CONNECTION];
        if (connectionLock)
            enterCrit(ZEVO_CRIT_DSP_CONNECTION);
        // The buffer, then each chunk up to the tail. Ends and the tail are read anew before every packet:
        // packets appended while the queue runs run too.
        uint8_t* data = mDSPQueueCmd;
        const int* end = &mDSPQueueCmdOffset;
        DSPQueueChunk* chunk = nullptr;
        for (;;) {
            int position = 0;
            while (position < *end) {
                DSPQueueCommand* p = (DSPQueueCommand*)(data + position);
                const int size = p->size();
                // A header that cannot be walked over ends the walk of its buffer instead of looping on it.
                if (size < (int)sizeof(DSPQueueCommand) || position + size > *end)
                    break;
                executeDSPCommand(this, p);
                position += size;
            }
            if (!mDSPQueueTail || chunk == mDSPQueueTail)
                break;
            chunk = chunk ? chunk->mNext : mDSPQueueChunks;
            data = chunk->mData;
            end = &chunk->mUsed;
        }
        for (DSPQueueChunk* c = mDSPQueueChunks; c; c = c->mNext)
            c->mUsed = 0;
        mDSPQueueTail = nullptr;
        // Every unit's list of queued connections is now out of date.
        mDSPQueueRuns++;
        mDSPQueueCmdOffset = 0;
        mDSPQueueRewires = 0;
        mDSPQueueCmdBusy = 0;
        if (connectionLock)
            leaveCrit(ZEVO_CRIT_DSP_CONNECTION);
    }
    if (!takeConnectionLock)
        __atomic_store_n(&mDSPQueueRunTick, mDSPQueueRunTick + 1, __ATOMIC_RELAXED);
    if (locked)
        leaveCrit(ZEVO_CRIT_DSP);
    return ZEVO_OK;
}

// ---- Unit creation ----

ZEVO_RESULT SystemI::createDSP(const ZEVO_DSP_DESCRIPTION* description, DSPI** dsp)
{
    if (!dsp)
        return ZEVO_ERR_INVALID_PARAM;
    *dsp = nullptr;
    if (!description)
        return ZEVO_ERR_INVALID_PARAM;
    if (!mPluginFactory)
        return ZEVO_ERR_NOT_STARTED;
    ZEVO_CHECK_RESULT(constructUnit(this, nullptr, description, dsp, false));
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::createDSPByPlugin(unsigned int handle, DSPI** dsp)
{
    if (!mPluginFactory)
        return ZEVO_ERR_NOT_STARTED;
    if (!dsp)
        return ZEVO_ERR_INVALID_PARAM;
    *dsp = nullptr;
    DSPNode* node = nullptr;
    ZEVO_CHECK_RESULT(mPluginFactory->getDSP(handle, &node));
    ZEVO_CHECK_RESULT(constructUnit(this, &node->mClass, nullptr, dsp, false));
    (*dsp)->setFlags(DSP_FLAG_FROM_PLUGIN);
    node->mUnitCount++;
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::createDSPByType(int type, DSPI** dsp)
{
    if (!mPluginFactory)
        return ZEVO_ERR_NOT_STARTED;
    if (!dsp)
        return ZEVO_ERR_INVALID_PARAM;
    *dsp = nullptr;
    if (type <= ZEVO_DSP_TYPE_UNKNOWN || type >= ZEVO_DSP_TYPE_MAX)
        return ZEVO_ERR_INVALID_PARAM;
    if (type == ZEVO_DSP_TYPE_MIXER) {
        DSPClassDescription mixer;
        memset(&mixer, 0, sizeof(mixer));
        mixer.mName = sMixerUnitName;
        mixer.mObjectSize = (int)sizeof(DSPI);
        mixer.mType = ZEVO_DSP_TYPE_MIXER;
        return createDSPInternal(&mixer, nullptr, dsp, true);
    }
    DSPNode* node = nullptr;
    ZEVO_CHECK_RESULT(mPluginFactory->getDSPByType(type, &node));
    ZEVO_CHECK_RESULT(constructUnit(this, &node->mClass, nullptr, dsp, false));
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::createDSPInternal(const DSPClassDescription* classDescription,
                                       const ZEVO_DSP_DESCRIPTION* description, DSPI** dsp, bool clear)
{
    if (!dsp)
        return ZEVO_ERR_INVALID_PARAM;
    if (clear)
        *dsp = nullptr;
    if (!classDescription)
        return ZEVO_ERR_INVALID_PARAM;
    ZEVO_CHECK_RESULT(constructUnit(this, classDescription, description, dsp, !clear && *dsp));
    return ZEVO_OK;
}

// ---- Connections, releases, channels ----

ZEVO_RESULT SystemI::allocConnection(DSPConnectionI** connection, bool lock)
{
    if (!mConnectionPool)
        return ZEVO_ERR_NOT_STARTED;
    return mConnectionPool->alloc(connection, lock);
}

ZEVO_RESULT SystemI::freeConnection(DSPConnectionI* connection)
{
    if (!mConnectionPool)
        return ZEVO_ERR_NOT_STARTED;
    // A handle the game kept is refused from here on, also once the connection is given out again.
    if (connection)
        connection->retireHandle();
    return mConnectionPool->free(connection, true);
}

namespace {

void prefetchBytes(const void* block, size_t bytes)
{
    const char* p = static_cast<const char*>(block);
    for (size_t at = 0; at < bytes; at += 64)
        __builtin_prefetch(p + at);
}

/// The steps in which a unit waiting for its release starts loading what its release reads, one level of
/// blocks a step (its list node first): each step reads only what the one before loaded.
const int kReleasePrefetchSteps = 5;

void prefetchForRelease(const LinkedListNode* node, int step)
{
    if (step == 0) {
        __builtin_prefetch(node);
        return;
    }
    const DSPI* unit = static_cast<const DSPI*>(node->getData());
    switch (step) {
    case 1:
        prefetchBytes(unit, sizeof(DSPI));
        break;
    case 2:
        if (unit->mClass.mObjectSize > (int)sizeof(DSPI))
            prefetchBytes(reinterpret_cast<const char*>(unit) + sizeof(DSPI),
                          (size_t)unit->mClass.mObjectSize - sizeof(DSPI));
        // The allocator reads the header in front of the block it frees.
        if (unit->mMemory)
            __builtin_prefetch((const void*)((uintptr_t)unit->mMemory - 16));
        if (unit->mBuffer.mData)
            __builtin_prefetch(unit->mBuffer.mData);
        break;
    default: {
        const DSPConnectionI* connection
            = DSPFader::isFaderClass(unit) ? static_cast<const DSPFader*>(unit)->mConnection : nullptr;
        if (!connection)
            break;
        if (step == 3)
            prefetchBytes(connection, sizeof(DSPConnectionI));
        else
            HandleTable<DSPConnectionI, 12u>::instance().prefetch(
                __atomic_load_n(&connection->mHandleEntry, __ATOMIC_ACQUIRE));
        break;
    }
    }
}

} // namespace

ZEVO_RESULT SystemI::releasePendingDSPs()
{
    ZEVO_RESULT first = ZEVO_OK;
    const bool locked = mCrit[ZEVO_CRIT_PENDING_RELEASE] != nullptr;
    for (;;) {
        if (locked)
            enterCrit(ZEVO_CRIT_PENDING_RELEASE);
        DSPI* unit = nullptr;
        if (!mPendingReleaseHead.isEmpty()) {
            LinkedListNode* node = mPendingReleaseHead.getNext();
            unit = (DSPI*)node->getData();
            // A crowd released at once waits here in a long list, each unit cold: the next ones start
            // loading while this one goes, the nearest the deepest (the list is read under its lock).
            const LinkedListNode* next = node->getNext();
            for (int step = kReleasePrefetchSteps - 1; step >= 0 && next != &mPendingReleaseHead; step--) {
                prefetchForRelease(next, step);
                next = next->getNext();
            }
            node->removeNode();
        }
        if (locked)
            leaveCrit(ZEVO_CRIT_PENDING_RELEASE);
        if (!unit)
            break;
        ZEVO_RESULT result = unit->releaseInternal();
        if (result != ZEVO_OK && first == ZEVO_OK) {
            traceResult(result, ZEVO_SRC, __LINE__);
            first = result;
        }
    }
    return first;
}

void SystemI::adoptMadeUnit(DSPI* unit)
{
    if (unit)
        mMadeUnitHead.addTail(&unit->mMadeNode);
}

ZEVO_RESULT SystemI::releaseMadeUnits()
{
    // Edits still queued (a group's removal of the unit, a connection to it) are carried out first, so that no
    // packet names a unit freed here.
    ZEVO_RESULT first = ZEVO_OK;
    if (mDSPQueueCmdOffset || mDSPQueueTail)
        first = flushDSPQueue(true);
    while (!mMadeUnitHead.isEmpty()) {
        DSPI* unit = (DSPI*)mMadeUnitHead.getNext()->getData();
        unit->mMadeNode.removeNode();
        unit->clearFlags(DSP_FLAG_ATTACHED | DSP_FLAG_RESERVED);
        // Before an init (or after a failed one) there are no graph locks, and nothing is connected.
        const bool locked = mCrit[ZEVO_CRIT_DSP] && mCrit[ZEVO_CRIT_DSP_CONNECTION];
        if (locked)
            lockDSPGraph();
        ZEVO_RESULT result = unit->disconnectAllInternal(true, true);
        if (locked)
            unlockDSPGraph();
        const ZEVO_RESULT released = unit->releaseInternal();
        if (result == ZEVO_OK)
            result = released;
        if (result != ZEVO_OK && first == ZEVO_OK) {
            traceResult(result, ZEVO_SRC, __LINE__);
            first = result;
        }
    }
    return first;
}

// ---- Set-up and tear-down ----

ZEVO_RESULT SystemI::initDSPGraph()
{
    mDSPQueueCmdOffset = 0;
    mDSPQueueRewires = 0;
    mDSPQueueCmdBusy = 0;
    if (!mConnectionPool) {
        mConnectionPool = ZEVO_NEW(ExpandingPool<DSPConnectionI>);
        if (!mConnectionPool)
            return ZEVO_ERR_MEMORY;
    }
    ZEVO_CHECK_RESULT(mConnectionPool->init(this, 1024, 512, ZEVO_CRIT_DSP, 16, true));
    ZEVO_CHECK_RESULT(mDSPJobList.init(this, 1024, 1024));
    mBuffersPerBlock = mAdvancedSettings.mixBufferPoolSize > 0 ? mAdvancedSettings.mixBufferPoolSize : 8;
    ZEVO_CHECK_RESULT(allocateBufferBlock());
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::releaseQueuedDSPs()
{
    ZEVO_RESULT result = ZEVO_OK;
    if (mDSPQueueCmdOffset || mDSPQueueTail)
        result = flushDSPQueue(true);
    ZEVO_RESULT released = releasePendingDSPs();
    return result == ZEVO_OK ? released : result;
}

ZEVO_RESULT SystemI::closeDSPGraph()
{
    ZEVO_RESULT result = releaseQueuedDSPs();
    while (DSPQueueChunk* chunk = mDSPQueueChunks) {
        mDSPQueueChunks = chunk->mNext;
        ZEVO_Memory_Free(chunk);
    }
    mDSPQueueTail = nullptr;
    mDSPQueueChunkCount = 0;
    mDSPJobList.close();
    freeBufferBlocks();
    freeFadePointBlocks();
    releaseObjects3D();
    if (mConnectionPool) {
        ZEVO_DELETE(mConnectionPool);
        mConnectionPool = nullptr;
    }
    return result;
}

} // namespace Zevo
