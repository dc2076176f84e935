// DSP unit: connections, chains and the graph reads of API threads.
#include "zevo_dspi.h"

#include "zevo_debug.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_dsp_graph.h"
#include "zevo_dsp_queue.h"
#include "zevo_systemi.h"

namespace Zevo {

namespace {

// Reads the connection that owns a list node. It must be given a node inside a list, not the
// list's own head, so loops stop at the head and direct calls first check that the list has
// entries.
DSPConnectionI* connectionOf(LinkedListNode* node)
{
    return (DSPConnectionI*)node->getData();
}

// Walks the circular input list until it is back at the head. linkConnection appends at the tail,
// so the result is the standard connection that has been in the list longest; sends and side
// chains are passed over.
DSPConnectionI* firstStandardInput(DSPI* unit)
{
    for (LinkedListNode* n = unit->mInputs.getNext(); n != &unit->mInputs; n = n->getNext())
        if (connectionOf(n)->isStandard())
            return connectionOf(n);
    return nullptr;
}

DSPConnectionI* firstStandardOutput(DSPI* unit)
{
    for (LinkedListNode* n = unit->mOutputs.getNext(); n != &unit->mOutputs; n = n->getNext())
        if (connectionOf(n)->isStandard())
            return connectionOf(n);
    return nullptr;
}

void markGraphDirty(SystemI* system)
{
    // The relaxed store raises a flag and orders no other memory, so a reader can't conclude from
    // it alone that the list edits are visible.
    if (system)
        __atomic_store_n(&system->mDSPJobList.mDirty, 1, __ATOMIC_RELAXED);
}

// Links `c` as the edge input -> output at the end of both lists and counts it.
void linkConnection(DSPConnectionI* c, DSPI* input, DSPI* output)
{
    // Joining at the tail keeps both lists in the order of linking, which is the order that
    // getInput and getOutput count indices in.
    output->mInputs.addTail(&c->mNodeInOutputUnit);
    input->mOutputs.addTail(&c->mNodeInInputUnit);
    c->mInputUnit = input;
    c->mOutputUnit = output;
    output->mNumInputs++;
    input->mNumOutputs++;
    // The type must be final before this point. unlinkConnection asks the same questions to decide
    // which counts to lower, so a type changed while linked would leave the counts wrong for good.
    if (c->isStandard()) {
        output->mNumStandardInputs++;
        input->mNumStandardOutputs++;
    }
    if (c->isSideChain()) {
        output->mNumSideChainInputs++;
        input->mNumSideChainOutputs++;
    }
    if (input->mNumOutputs > 1)
        input->setFlags(DSP_FLAG_MULTIPLE_OUTPUTS);
    // Comes after the count, the list entry and mInputUnit are set, because the recompute reads
    // these three.
    output->recomputeSingleInput();
    markGraphDirty(output->mSystem);
}

// Takes `c` out of both lists and uncounts it; the record stays usable.
void unlinkConnection(DSPConnectionI* c)
{
    // Both ends are read before resetLinks detaches the record, since their counts and flags still
    // have to be corrected afterwards.
    DSPI* input = c->mInputUnit;
    DSPI* output = c->mOutputUnit;
    c->resetLinks();
    if (output) {
        output->mNumInputs--;
        if (c->isStandard())
            output->mNumStandardInputs--;
        if (c->isSideChain())
            output->mNumSideChainInputs--;
        // Runs once the list and the count agree again. Going from two inputs to one makes the
        // remaining unit the single input.
        output->recomputeSingleInput();
        markGraphDirty(output->mSystem);
    }
    if (input) {
        input->mNumOutputs--;
        if (c->isStandard())
            input->mNumStandardOutputs--;
        if (c->isSideChain())
            input->mNumSideChainOutputs--;
        if (input->mNumOutputs <= 1)
            input->clearFlags(DSP_FLAG_MULTIPLE_OUTPUTS);
    }
}

void freeConnection(SystemI* system, DSPConnectionI* c)
{
    if (system)
        system->freeConnection(c);
}

// Connects `input` to `output` through a fresh standard connection from the pool.
ZEVO_RESULT connectNew(DSPI* input, DSPI* output)
{
    DSPConnectionI* c = nullptr;
    ZEVO_CHECK_RESULT(output->mSystem->allocConnection(&c, false));
    c->reset(true, true);
    return output->addInputInternal(input, c, ZEVO_DSPCONNECTION_TYPE_STANDARD);
}

} // namespace

// Rebuilds the shortcut to a sole input from the list. It stays null with no inputs, with two or
// more, and when the one connection is a send. For example, with A as the only standard input it
// is A, and linking B as well makes the count 2 and the shortcut null.
void DSPI::recomputeSingleInput()
{
    mSingleInput = nullptr;
    if (mNumInputs == 1 && !mInputs.isEmpty()) {
        DSPConnectionI* c = connectionOf(mInputs.getNext());
        if (!c->isSend())
            mSingleInput = c->mInputUnit;
    }
}

// Searches depth first from this unit towards its sources, through connections of every type, and
// tells whether target feeds it. If A feeds B and B feeds C, C->reaches(A) goes from C to B to A
// and returns true. The caller must hold the graph still and pass a mark not used by an earlier
// search.
bool DSPI::reaches(DSPI* target, unsigned int mark)
{
    if (this == target)
        return true;
    // A unit carrying this mark has been entered before in the same search, so going in again
    // can't find anything new. This keeps units with shared sources from being walked repeatedly
    // and ends the recursion if there is a loop.
    if (mCycleMark == mark)
        return false;
    mCycleMark = mark;
    for (LinkedListNode* n = mInputs.getNext(); n != &mInputs; n = n->getNext()) {
        DSPI* source = connectionOf(n)->mInputUnit;
        if (source && source->reaches(target, mark))
            return true;
    }
    return false;
}

// Does the walk of reaches and also follows connections that are still queued. The answer leans
// towards true: a path it finds may be cut by a queued removal, so true calls for a second look
// while false lets addInput go on without running the queue.
bool DSPI::mayReach(DSPI* target, unsigned int mark)
{
    if (this == target)
        return true;
    if (mCycleMark == mark)
        return false;
    mCycleMark = mark;
    for (LinkedListNode* n = mInputs.getNext(); n != &mInputs; n = n->getNext()) {
        DSPI* source = connectionOf(n)->mInputUnit;
        if (source && source->mayReach(target, mark))
            return true;
    }
    // Queued removals only cut paths; queued connections add some only into units that wait for them.
    if (mQueuedInputsRun == mSystem->mDSPQueueRuns) {
        for (const DSPCmdAddInput* p = mQueuedInputs; p; p = p->mConnection->mQueuedEarlier)
            if (p->mInput && p->mInput->mayReach(target, mark))
                return true;
    }
    return false;
}

// Rejects a target described with 0 input buffers or a source described with 0 output buffers. A
// unit without a description passes, since there is nothing to check it against.
ZEVO_RESULT DSPI::checkConnectable(DSPI* input, const char* function)
{
    if (mClass.mDescription && mClass.mDescription->numinputbuffers == 0) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, function,
                 "ERROR - Tried to connect a unit (%s) to a unit with 0 input buffers (%s)\n", input->getName(),
                 getName());
        return ZEVO_ERR_DSP_CONNECTION;
    }
    if (input->mClass.mDescription && input->mClass.mDescription->numoutputbuffers == 0) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, function,
                 "ERROR - Tried to connect a unit (%s) with 0 output buffers to another unit (%s)\n",
                 input->getName(), getName());
        return ZEVO_ERR_DSP_CONNECTION;
    }
    return ZEVO_OK;
}

// Checks the edge, takes a connection from the pool, then links it directly or queues the link for
// the mixer. The chosen connection is handed back even when the link is still waiting in the
// queue, so its units may not be set yet when the caller receives it.
ZEVO_RESULT DSPI::addInput(DSPI* input, DSPConnectionI** connection, int type, bool flag,
                           const DSPConnectionI* templateConnection)
{
    if (!input)
        return ZEVO_ERR_INVALID_PARAM;
    if (!mSystem)
        return ZEVO_ERR_NOT_STARTED;
    ZEVO_CHECK_RESULT(checkConnectable(input, "DSPI::addInput"));

    // A unit that reads itself, directly or through others, would have no order to run in: refuse it
    // on the graph as it stands once the queued edits have run. That is judged without running the queue
    // (which waits for the mixer's whole block) where no path can form; only a path found, which a queued
    // removal may still cut, or a queued chain edit runs the queue and looks again.
    ZEVO_CHECK_RESULT(mSystem->enterCrit(ZEVO_CRIT_DSP));
    // From here to leaveCrit errors are carried in result instead of being returned, because an
    // early return would leave the DSP lock held and could lose the connection.
    ZEVO_RESULT result = ZEVO_OK;
    // With a queued chain edit the mayReach search is skipped, as it doesn't model such edits, and
    // the queue is run straight away.
    const bool check = mSystem->mDSPQueueRewires != 0 || input->mayReach(this, ++mSystem->mDSPCycleMark);
    if (check)
        result = mSystem->flushDSPQueue(true);
    // The second search needs its own mark. With the one mayReach used, units it had visited would
    // look finished and reaches could miss a real cycle.
    if (result == ZEVO_OK && check && input->reaches(this, ++mSystem->mDSPCycleMark)) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "DSPI::addInput",
                 "ERROR - Tried to connect a unit (%s) to a unit (%s) that it is fed by\n", input->getName(),
                 getName());
        result = ZEVO_ERR_DSP_CONNECTION;
    }

    DSPConnectionI* c = nullptr;
    if (result == ZEVO_OK)
        result = mSystem->allocConnection(&c, true);
    if (result == ZEVO_OK) {
        if (templateConnection) {
            c->reset(true, true);
            result = c->copyFrom(templateConnection, true);
        } else {
            c->reset(true, true);
        }
        // Applied after the template copy, so the type the caller asked for decides over the flags
        // that came with the template.
        c->setFlagsFromType(type);
    }
    if (result == ZEVO_OK) {
        // If either unit is mixer-owned the edge is made now; otherwise the lists are left alone
        // and a command carries the edit.
        if (isMixerOwned() || input->isMixerOwned()) {
            result = addInputInternal(input, c, type);
        } else {
            DSPQueueCommand* packet = nullptr;
            result = mSystem->lockDSPQueueCmd(&packet, (int)sizeof(DSPCmdAddInput), true);
            if (result == ZEVO_OK) {
                // The command is filled in completely before unlockDSPQueueCmd hands it over.
                DSPCmdAddInput* cmd = (DSPCmdAddInput*)packet;
                cmd->setType(flag ? DSPCMD_ADD_INPUT_FLAGGED : DSPCMD_ADD_INPUT);
                cmd->mTarget = this;
                cmd->mInput = input;
                cmd->mConnection = c;
                cmd->mConnectionType = type;
                result = mSystem->unlockDSPQueueCmd(packet, true);
            }
        }
    }
    // On failure the connection was neither linked nor queued, so it goes back to the pool here
    // and the caller's pointer is left untouched.
    if (result != ZEVO_OK && c)
        mSystem->freeConnection(c);
    mSystem->leaveCrit(ZEVO_CRIT_DSP);
    ZEVO_CHECK_RESULT(result);
    if (connection)
        *connection = c;
    return ZEVO_OK;
}

// Makes the edge immediately. The type is set before linking because linkConnection counts by it.
// Cycles aren't looked for here; that is the work of addInput, or of the chain edit that calls
// this.
ZEVO_RESULT DSPI::addInputInternal(DSPI* input, DSPConnectionI* connection, int type)
{
    if (!input || !connection)
        return ZEVO_ERR_INVALID_PARAM;
    connection->setFlagsFromType(type);
    linkConnection(connection, input, this);
    return ZEVO_OK;
}

// Places a group of units in the chain headed by this unit. Index 0 is the head, the output end,
// and higher indices lie further towards the inputs. A negative oldIndex marks a group that is new
// to the chain.
ZEVO_RESULT DSPI::addInputChainAt(DSPI* unit, int oldIndex, int newIndex, int groupSize, bool)
{
    if (!unit)
        return ZEVO_ERR_INVALID_PARAM;
    if (!mSystem)
        return ZEVO_ERR_NOT_STARTED;
    ZEVO_CHECK_RESULT(checkConnectable(unit, "DSPI::addInputChainAt"));
    if (isMixerOwned())
        return setIndexInChainInternal(this, unit, oldIndex, newIndex, groupSize);
    DSPQueueCommand* packet = nullptr;
    ZEVO_CHECK_RESULT(mSystem->lockDSPQueueCmd(&packet, (int)sizeof(DSPCmdSetIndexInChain), true));
    DSPCmdSetIndexInChain* cmd = (DSPCmdSetIndexInChain*)packet;
    cmd->setType(DSPCMD_SET_INDEX_IN_CHAIN);
    cmd->mTarget = this;
    cmd->mUnit = unit;
    cmd->mOldIndex = oldIndex;
    cmd->mNewIndex = newIndex;
    cmd->mGroupSize = groupSize;
    ZEVO_CHECK_RESULT(mSystem->unlockDSPQueueCmd(packet, true));
    return ZEVO_OK;
}

// A null input means every connection on both sides of this unit, and a null connection means the
// first one found from input. On the queued path the result tells whether the command was queued,
// so a missing connection isn't reported to the caller.
ZEVO_RESULT DSPI::disconnectFrom(DSPI* input, DSPConnectionI* connection)
{
    if (!mSystem)
        return ZEVO_OK;
    if (isMixerOwned())
        return disconnectFromInternal(input, connection, true);
    DSPQueueCommand* packet = nullptr;
    ZEVO_CHECK_RESULT(mSystem->lockDSPQueueCmd(&packet, (int)sizeof(DSPCmdDisconnectFrom), true));
    DSPCmdDisconnectFrom* cmd = (DSPCmdDisconnectFrom*)packet;
    cmd->setType(DSPCMD_DISCONNECT_FROM);
    cmd->mTarget = this;
    cmd->mInput = input;
    cmd->mConnection = connection;
    ZEVO_CHECK_RESULT(mSystem->unlockDSPQueueCmd(packet, true));
    return ZEVO_OK;
}

ZEVO_RESULT DSPI::disconnectFromInternal(DSPI* input, DSPConnectionI* connection, bool free)
{
    if (!input) {
        // Takes the first entry again on each pass, because the call unlinks the node just read
        // and stepping on from it would leave the list.
        while (!mInputs.isEmpty()) {
            DSPConnectionI* c = connectionOf(mInputs.getNext());
            ZEVO_CHECK_RESULT(disconnectFromInternal(c->mInputUnit, c, free));
        }
        while (!mOutputs.isEmpty()) {
            DSPConnectionI* c = connectionOf(mOutputs.getNext());
            // An edge is removed by the unit that reads it, so outputs are cut by calling the
            // reader with this unit as its input.
            ZEVO_CHECK_RESULT(c->mOutputUnit->disconnectFromInternal(this, c, free));
        }
        return ZEVO_OK;
    }
    // Cleared while the edge is in doubt; the exits below restore it from the list.
    mSingleInput = nullptr;
    // If either list is empty there can't be an edge between the two, and that counts as success.
    // A miss with entries on both sides gives ZEVO_ERR_DSP_NOTFOUND instead.
    if (mInputs.isEmpty() || input->mOutputs.isEmpty()) {
        recomputeSingleInput();
        return ZEVO_OK;
    }
    DSPConnectionI* c = connection;
    if (!c) {
        for (LinkedListNode* n = mInputs.getNext(); n != &mInputs; n = n->getNext()) {
            if (connectionOf(n)->mInputUnit == input) {
                c = connectionOf(n);
                break;
            }
        }
        if (!c) {
            recomputeSingleInput();
            return ZEVO_ERR_DSP_NOTFOUND;
        }
    }
    // A connection passed in must join exactly these two units. Unlinking another one would change
    // the counts of units the caller didn't name.
    if (c->mInputUnit != input || c->mOutputUnit != this) {
        recomputeSingleInput();
        return ZEVO_ERR_DSP_NOTFOUND;
    }
    unlinkConnection(c);
    // With free false the record is unlinked but not returned to the pool, and the caller remains
    // responsible for it.
    if (free)
        freeConnection(mSystem, c);
    recomputeSingleInput();
    return ZEVO_OK;
}

ZEVO_RESULT DSPI::disconnectAll(bool inputs, bool outputs)
{
    if (!inputs && !outputs)
        return ZEVO_OK;
    if (!mSystem)
        return ZEVO_OK;
    if (isMixerOwned())
        return disconnectAllInternal(inputs, outputs);
    DSPQueueCommand* packet = nullptr;
    ZEVO_CHECK_RESULT(mSystem->lockDSPQueueCmd(&packet, (int)sizeof(DSPCmdDisconnectAll), true));
    DSPCmdDisconnectAll* cmd = (DSPCmdDisconnectAll*)packet;
    cmd->setType(DSPCMD_DISCONNECT_ALL);
    cmd->mTarget = this;
    cmd->mInputs = inputs ? 1 : 0;
    cmd->mOutputs = outputs ? 1 : 0;
    cmd->mRelease = 0;
    ZEVO_CHECK_RESULT(mSystem->unlockDSPQueueCmd(packet, true));
    return ZEVO_OK;
}

// Cuts the chosen sides now and returns the connections to the pool. The hook comes last, so the
// unit sees its lists after the cut, and it is also called when there was nothing to cut. A failed
// disconnect returns before the hook.
ZEVO_RESULT DSPI::disconnectAllInternal(bool inputs, bool outputs)
{
    if (inputs) {
        while (!mInputs.isEmpty()) {
            DSPConnectionI* c = connectionOf(mInputs.getNext());
            ZEVO_CHECK_RESULT(disconnectFromInternal(c->mInputUnit, c, true));
        }
    }
    if (outputs) {
        while (!mOutputs.isEmpty()) {
            DSPConnectionI* c = connectionOf(mOutputs.getNext());
            ZEVO_CHECK_RESULT(c->mOutputUnit->disconnectFromInternal(this, c, true));
        }
    }
    if ((mClass.mHookMask & DSP_HOOK_DISCONNECT_ALL) && mClass.mHook)
        mClass.mHook(&mState, DSP_HOOK_DISCONNECT_ALL, nullptr, nullptr);
    return ZEVO_OK;
}

// This unit is the group's top, the end that others read, and bottom is the end that takes input.
// For a single unit both are the same.
ZEVO_RESULT DSPI::removeFromChain(DSPI* bottom, bool)
{
    if (!bottom)
        return ZEVO_ERR_INVALID_PARAM;
    if (!mSystem)
        return ZEVO_OK;
    if (isMixerOwned())
        return removeFromChainInternal(this, bottom);
    DSPQueueCommand* packet = nullptr;
    ZEVO_CHECK_RESULT(mSystem->lockDSPQueueCmd(&packet, (int)sizeof(DSPCmdRemoveFromChain), true));
    DSPCmdRemoveFromChain* cmd = (DSPCmdRemoveFromChain*)packet;
    cmd->setType(DSPCMD_REMOVE_FROM_CHAIN);
    cmd->mTarget = this;
    cmd->mBottom = bottom;
    ZEVO_CHECK_RESULT(mSystem->unlockDSPQueueCmd(packet, true));
    return ZEVO_OK;
}

// Takes the group out and joins its neighbours, moving existing connections instead of making new
// ones. Sound runs from source to bottom to top to reader. Links within the group stay, and sends
// and side chains aren't touched.
ZEVO_RESULT DSPI::removeFromChainInternal(DSPI* top, DSPI* bottom)
{
    const int outputs = top->mNumStandardOutputs;
    const int inputs = bottom->mNumStandardInputs;
    // One side must have at most one standard connection. With 2 inputs and 2 outputs the bypass
    // would need 4 edges, more than moving the records of one side can give.
    if (inputs > 1 && outputs > 1) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "DSPI::removeFromChainInternal",
                 "ERROR! Function was called on DSP (%s) with multiple outputs (%d) AND inputs (%d).\n", top->getName(),
                 outputs, inputs);
        return ZEVO_ERR_INTERNAL;
    }
    if (inputs == 0 && outputs == 0)
        return ZEVO_OK;
    // Keeps the input records when there are several inputs, or one input and no reader. With
    // inputs from A and B and one reader R, the edge from top to R is freed and the two input
    // records become A to R and B to R. Without a reader they are freed.
    if (inputs > 1 || (inputs == 1 && outputs == 0)) {
        DSPI* reader = nullptr;
        DSPConnectionI* out = firstStandardOutput(top);
        if (out) {
            reader = out->mOutputUnit;
            ZEVO_CHECK_RESULT(reader->disconnectFromInternal(top, out, true));
        }
        // Every input of the group's bottom now feeds the unit that read the group.
        DSPConnectionI* c = nullptr;
        // Each pass removes the connection it found from bottom's list, so the first standard
        // input is looked up anew until there is none.
        while ((c = firstStandardInput(bottom)) != nullptr) {
            DSPI* source = c->mInputUnit;
            unlinkConnection(c);
            if (reader)
                reader->addInputInternal(source, c, ZEVO_DSPCONNECTION_TYPE_STANDARD);
            else
                freeConnection(mSystem, c);
        }
        return ZEVO_OK;
    }
    // Here there is at most one input, so the output records are kept. With source S and readers
    // R1 and R2, the edge from S to bottom is freed and the two output records become S to R1 and
    // S to R2.
    DSPI* source = nullptr;
    DSPConnectionI* in = firstStandardInput(bottom);
    if (in) {
        source = in->mInputUnit;
        ZEVO_CHECK_RESULT(bottom->disconnectFromInternal(source, in, true));
    }
    // Every unit that read the group's top now reads the group's former input.
    DSPConnectionI* c = nullptr;
    while ((c = firstStandardOutput(top)) != nullptr) {
        DSPI* reader = c->mOutputUnit;
        unlinkConnection(c);
        if (source)
            reader->addInputInternal(source, c, ZEVO_DSPCONNECTION_TYPE_STANDARD);
        else
            freeConnection(mSystem, c);
    }
    return ZEVO_OK;
}

// Lifts the group out, finds its new neighbours in what remains, and links it in there. It edits
// the lists directly, so it must run where the graph may be changed at once.
ZEVO_RESULT DSPI::setIndexInChainInternal(DSPI* head, DSPI* unit, int oldIndex, int newIndex, int groupSize)
{
    if (!head || !unit)
        return ZEVO_ERR_INVALID_PARAM;
    DSPI* bottom = unit;
    // Finds the group's lower end by following first standard inputs while they are flagged as
    // attached. groupSize is an upper limit: 3 allows two steps, and the walk ends sooner at a
    // unit that isn't attached.
    for (int k = 1; k < groupSize; k++) {
        DSPConnectionI* c = firstStandardInput(bottom);
        if (!c || !(c->mInputUnit->flags() & DSP_FLAG_ATTACHED))
            break;
        bottom = c->mInputUnit;
    }
    // Index 0 and being the head must go together. Other wrong values of oldIndex aren't noticed.
    if ((oldIndex == 0) != (unit == head)) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "DSPI::setIndexInChainInternal",
                 "ERROR! Function was called on DSP (%s) with incorrect old index.\n", unit->getName());
        return ZEVO_ERR_INTERNAL;
    }
    DSPI* start = head;
    if (unit == head) {
        DSPConnectionI* c = firstStandardInput(head);
        if (!c)
            return ZEVO_ERR_INTERNAL;
        start = c->mInputUnit;
    }
    // Removal comes first, so newIndex is counted in the chain without the group. Moving A to 2 in
    // head, A, B leaves head, B; the anchor moves one step to B, and A is linked behind it, giving
    // head, B, A.
    ZEVO_CHECK_RESULT(removeFromChainInternal(unit, bottom));

    DSPI* anchor = start;
    if (newIndex == 0) {
        // The group becomes the chain's head: the old head's readers read the group's top.
        DSPConnectionI* c = nullptr;
        while ((c = firstStandardOutput(start)) != nullptr) {
            DSPI* reader = c->mOutputUnit;
            unlinkConnection(c);
            reader->addInputInternal(unit, c, ZEVO_DSPCONNECTION_TYPE_STANDARD);
        }
        // Must follow the loop above. Made earlier, this edge would be one of start's outputs, and
        // the loop would turn it into an edge from the group's top to its own bottom.
        ZEVO_CHECK_RESULT(connectNew(start, bottom));
        unit->takeClockOf(start);
    } else {
        // Stops at the unit directly in front of the new place: index 1 takes no step and 3 takes
        // two. An index past the end stops at the last unit, and the group goes behind it.
        for (int k = 1; k < newIndex; k++) {
            DSPConnectionI* c = firstStandardInput(anchor);
            if (!c)
                break;
            anchor = c->mInputUnit;
        }
        // Whatever fed the anchor now feeds the group's bottom; the group feeds the anchor.
        DSPConnectionI* c = nullptr;
        while ((c = firstStandardInput(anchor)) != nullptr) {
            DSPI* source = c->mInputUnit;
            unlinkConnection(c);
            bottom->addInputInternal(source, c, ZEVO_DSPCONNECTION_TYPE_STANDARD);
        }
        // Linked after the anchor's inputs have moved, since the loop would otherwise move this
        // edge too and feed the group from itself.
        ZEVO_CHECK_RESULT(connectNew(unit, anchor));
    }
    // A new group takes its clock from the chain unit by unit, from top to bottom. The walk has to
    // end at bottom, because beyond it lie units that were already in the chain.
    if (oldIndex < 0) {
        DSPI* member = unit;
        for (int k = 0; k < groupSize && member; k++) {
            member->takeClockOf(anchor);
            if (member == bottom)
                break;
            DSPConnectionI* c = firstStandardInput(member);
            member = c ? c->mInputUnit : nullptr;
        }
    }
    return ZEVO_OK;
}

// ---- Reads from API threads ----

namespace {

// Executes the queue so the caller sees its own edits, then holds the DSP lock for the read.
class GraphReadLock
{
public:
    GraphReadLock(SystemI* system, bool lock) : mSystem(nullptr)
    {
        // Without a lock request, a system or a created lock, the guard does nothing and the read
        // sees the graph as it stands, without queued edits.
        if (lock && system && system->mCrit[ZEVO_CRIT_DSP]) {
            system->flushDSPQueue(true);
            if (system->enterCrit(ZEVO_CRIT_DSP) == ZEVO_OK)
                mSystem = system;
        }
    }
    ~GraphReadLock()
    {
        if (mSystem)
            mSystem->leaveCrit(ZEVO_CRIT_DSP);
    }
    // A copy would leave the same lock a second time.
    GraphReadLock(const GraphReadLock&) = delete;
    GraphReadLock& operator=(const GraphReadLock&) = delete;

private:
    SystemI* mSystem;
};

// Finds the connection at an index and returns it with the unit at its far end; either output may
// be null. An index outside the count gives ZEVO_ERR_DSP_NOTFOUND, while ZEVO_ERR_INTERNAL means
// that the count and the list disagree.
ZEVO_RESULT findConnection(LinkedListNode& head, int count, int index, bool standardOnly, bool inputSide,
                           DSPI** unit, DSPConnectionI** connection)
{
    if (unit)
        *unit = nullptr;
    if (connection)
        *connection = nullptr;
    if (index < 0 || index >= count)
        return ZEVO_ERR_DSP_NOTFOUND;
    if (head.isEmpty())
        return ZEVO_ERR_INTERNAL;
    int k = 0;
    for (LinkedListNode* n = head.getNext(); n != &head; n = n->getNext()) {
        DSPConnectionI* c = connectionOf(n);
        if (standardOnly && !c->isStandard())
            continue;
        // Counts only entries that passed the filter. In a list of standard A, side chain B,
        // standard C, index 1 is C with standardOnly and B without it.
        if (k++ == index) {
            if (unit)
                *unit = inputSide ? c->mInputUnit : c->mOutputUnit;
            if (connection)
                *connection = c;
            return ZEVO_OK;
        }
    }
    return ZEVO_ERR_INTERNAL;
}

} // namespace

ZEVO_RESULT DSPI::getNumInputs(int* count, bool standardOnly, bool lock)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    // Taken before the count is read, so the caller's queued edits are included.
    GraphReadLock guard(mSystem, lock);
    *count = standardOnly ? mNumStandardInputs : mNumInputs;
    return ZEVO_OK;
}

ZEVO_RESULT DSPI::getNumOutputs(int* count, bool standardOnly, bool lock)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    GraphReadLock guard(mSystem, lock);
    *count = standardOnly ? mNumStandardOutputs : mNumOutputs;
    return ZEVO_OK;
}

ZEVO_RESULT DSPI::getInput(int index, DSPI** unit, DSPConnectionI** connection, bool standardOnly, bool lock)
{
    // Covers both the count and the list walk, so the two match. It ends with the call, and the
    // returned pointers describe the graph at that moment.
    GraphReadLock guard(mSystem, lock);
    return findConnection(mInputs, standardOnly ? mNumStandardInputs : mNumInputs, index, standardOnly, true, unit,
                          connection);
}

ZEVO_RESULT DSPI::getOutput(int index, DSPI** unit, DSPConnectionI** connection, bool standardOnly, bool lock)
{
    GraphReadLock guard(mSystem, lock);
    return findConnection(mOutputs, standardOnly ? mNumStandardOutputs : mNumOutputs, index, standardOnly, false,
                          unit, connection);
}

} // namespace Zevo
