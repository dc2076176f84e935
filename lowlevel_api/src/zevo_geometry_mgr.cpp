/*
 * Works out how much geometry blocks the segment between a listener and a sound, on the caller's
 * thread or through a worker. A question is posted into the record of a channel or group, the
 * worker takes it from a linked queue, tests the segment in both directions through the world
 * tree, and the asker collects the answer later. Two locks split the state: mCrit covers the tree
 * and the object lists, the worker's own lock covers the queue and the answers. Edited objects are
 * only marked, and lineTestAll rebuilds them before it walks the tree. Creating an object needs a
 * finished setup, because it registers with the world tree.
 */
#include "zevo_geometry_mgr.h"

#include "zevo_channelgroupi.h"
#include "zevo_channeli.h"
#include "zevo_debug.h"
#include "zevo_geometry_object.h"
#include "zevo_memory.h"
#include "zevo_systemi.h"

#include <new>

namespace Zevo {

namespace {

// Starting value of mMaxWorldSize; the trees take its reciprocal, so 1000 units give a scale of
// 0.001.
const float kWorldSize = 1000.0f;

// Called for world entries the segment may touch. The cast needs mNode to sit at the very start of
// GeometryWorldNode, and the result passes on whether the walk should continue after this object.
bool objectCallback(GeometryTreeNode* node, void* data)
{
    OcclusionQuery* query = (OcclusionQuery*)data;
    GeometryObject* object = ((GeometryWorldNode*)node)->mObject;
    query->mCurrent = object;
    return object->lineTest(query);
}

} // namespace

ZEVO_RESULT OcclusionThread::threadFunc()
{
    if (mManager)
        mManager->serviceRequests();
    return ZEVO_OK;
}

GeometryMgr::GeometryMgr()
    : mSystem(nullptr), mChanged(true), mCrit(nullptr), mThreadStarted(false), mWorldTree(nullptr), mNumObjects(0),
      mPendingObjects(nullptr), mMaxWorldSize(kWorldSize), mNumRequests(0), mRetiredNodes(nullptr),
      mGroupRequests(nullptr)
{
}

GeometryMgr::~GeometryMgr() { release(); }

ZEVO_RESULT GeometryMgr::setup(SystemI* system)
{
    // The tree is stored as the last step below, so its presence marks a finished setup and
    // repeated calls do nothing.
    if (mWorldTree)
        return ZEVO_OK;
    if (!system)
        return ZEVO_ERR_INVALID_PARAM;
    // Has to be set before the thread starts, as serviceRequests uses mSystem without a check.
    mSystem = system;
    ZEVO_CHECK_RESULT(ZEVO_OS_CriticalSection_Create(&mCrit, false));
    ZEVO_CHECK_RESULT(ZEVO_OS_CriticalSection_Create(&mOcclusionThread.mCrit, false));
    mNumRequests = system->mNumChannels;
    if (mNumRequests > 0) {
        // Zeroed records hold no READY state and have equal question counts, so nothing can be
        // taken from them before a question is answered.
        mOcclusionThread.mRequests
            = (OcclusionRequest*)ZEVO_Memory_Calloc(sizeof(OcclusionRequest) * (size_t)mNumRequests);
        if (!mOcclusionThread.mRequests)
            return ZEVO_ERR_MEMORY;
    }
    GeometryTree* tree = (GeometryTree*)ZEVO_Memory_Calloc(sizeof(GeometryTree));
    if (!tree)
        return ZEVO_ERR_MEMORY;
    // The memory comes from the engine's allocator, so the constructor is run in place; release
    // frees the block without calling a destructor.
    new (tree) GeometryTree();
    tree->setOrigin(0.0f, 0.0f, 0.0f, 1.0f / mMaxWorldSize);
    mOcclusionThread.mManager = this;
    ZEVO_CHECK_RESULT(mOcclusionThread.initThread("Zevo geometry thread", nullptr, nullptr, 0,
                                                  ZEVO_THREAD_PRIORITY_NORMAL, 0, true, 0, system, true));
    mThreadStarted = true;
    mWorldTree = tree;
    return ZEVO_OK;
}

ZEVO_RESULT GeometryMgr::release()
{
    ZEVO_RESULT result = ZEVO_OK;
    // The worker reads the tree, the objects and the records freed below, so it is stopped before
    // any of them goes.
    if (mThreadStarted) {
        result = mOcclusionThread.closeThread();
        mThreadStarted = false;
    }
    // Each object unlinks itself from mObjects, which ends the loop. This needs the lock and the
    // world tree still in place, and it hands each world node to mRetiredNodes, so that list is
    // freed afterwards.
    while (mObjects)
        mObjects->release();
    if (mOcclusionThread.mCrit) {
        ZEVO_OS_CriticalSection_Free(mOcclusionThread.mCrit, false);
        mOcclusionThread.mCrit = nullptr;
    }
    if (mOcclusionThread.mRequests)
        ZEVO_Memory_Free(mOcclusionThread.mRequests);
    mOcclusionThread.mRequests = nullptr;
    mOcclusionThread.mListHead = mOcclusionThread.mListTail = nullptr;
    while (mGroupRequests) {
        OcclusionRequest* next = mGroupRequests->mNextOwned;
        ZEVO_Memory_Free(mGroupRequests);
        mGroupRequests = next;
    }
    while (mRetiredNodes) {
        GeometryWorldNode* next = mRetiredNodes->mNextRetired;
        ZEVO_Memory_Free(mRetiredNodes);
        mRetiredNodes = next;
    }
    if (mWorldTree)
        ZEVO_Memory_Free(mWorldTree);
    mWorldTree = nullptr;
    if (mCrit) {
        ZEVO_OS_CriticalSection_Free(mCrit, false);
        mCrit = nullptr;
    }
    mPendingObjects = nullptr;
    return result;
}

void GeometryMgr::lock()
{
    if (mCrit)
        ZEVO_OS_CriticalSection_Enter(mCrit);
}

void GeometryMgr::unlock()
{
    if (mCrit)
        ZEVO_OS_CriticalSection_Leave(mCrit);
}

void GeometryMgr::adoptWorldNode(GeometryWorldNode* node)
{
    // Takes the lock itself, so GeometryObject::release calls it only after giving up its own
    // hold.
    lock();
    node->mObject = nullptr;
    node->mNextRetired = mRetiredNodes;
    mRetiredNodes = node;
    unlock();
}

ZEVO_RESULT GeometryMgr::lineTestAll(const ZEVO_VECTOR* start, const ZEVO_VECTOR* end, float* direct,
                                     float* reverb)
{
    // Both outputs are optional. The worker passes null for the direct value when it only needs
    // reverb.
    if (!hasGeometry() || !start || !end) {
        if (direct)
            *direct = 0.0f;
        if (reverb)
            *reverb = 0.0f;
        return ZEVO_OK;
    }
    // Held for the rebuilds and the whole walk, so no object can be changed or released while the
    // segment is tested.
    lock();
    GeometryObject* pending = mPendingObjects;
    mPendingObjects = nullptr;
    while (pending) {
        GeometryObject* object = pending;
        pending = object->mNextPending;
        // The link and the flag are cleared before the rebuild, so a later change can queue the
        // object again.
        object->mNextPending = nullptr;
        object->mQueued = false;
        object->rebuild();
    }
    OcclusionQuery query;
    query.mStart[0] = start->x, query.mStart[1] = start->y, query.mStart[2] = start->z;
    query.mEnd[0] = end->x, query.mEnd[1] = end->y, query.mEnd[2] = end->z;
    // These hold what still gets through, not what is blocked. Two polygons of direct occlusion
    // 0.5 leave 1 * 0.5 * 0.5 = 0.25, returned as 0.75; with mStrongestOnly they leave 0.5,
    // returned as 0.5.
    query.mDirect = 1.0f;
    query.mReverb = 1.0f;
    query.mCurrent = nullptr;
    query.mStrongestOnly = mSystem && (mSystem->mFlags & ZEVO_INIT_GEOMETRY_USECLOSEST);
    mWorldTree->walkSegment(objectCallback, &query, query.mStart, query.mEnd);
    unlock();
    if (direct)
        *direct = 1.0f - query.mDirect;
    if (reverb)
        *reverb = 1.0f - query.mReverb;
    return ZEVO_OK;
}

OcclusionRequest* GeometryMgr::requestOf(ChannelControlI* control)
{
    // An odd handle marks a channel, whose record is found by index; an even one marks a group,
    // whose record is made on demand. The result is null for an index out of range or when memory
    // runs out.
    if (control->ownerHandle() & 1) {
        const int index = static_cast<ChannelI*>(control)->mIndex;
        return index >= 0 && index < mNumRequests && mOcclusionThread.mRequests ? &mOcclusionThread.mRequests[index]
                                                                                 : nullptr;
    }
    ChannelGroupI* group = static_cast<ChannelGroupI*>(control);
    if (group->mOcclusionRequest)
        return group->mOcclusionRequest;
    // A record of a group that went is reused; otherwise a new one (under the worker's lock: it walks them).
    OcclusionRequest* record = nullptr;
    ZEVO_OS_CriticalSection_Enter(mOcclusionThread.mCrit);
    for (OcclusionRequest* r = mGroupRequests; r; r = r->mNextOwned)
        if (r->mFree && !r->mQueued) {
            record = r;
            break;
        }
    if (!record) {
        record = (OcclusionRequest*)ZEVO_Memory_Calloc(sizeof(OcclusionRequest));
        if (record) {
            record->mNextOwned = mGroupRequests;
            mGroupRequests = record;
        }
    }
    if (record) {
        record->mFree = false;
        // Clears a READY state left by the previous group, so its answer is not offered to the new
        // one.
        __atomic_store_n(&record->mState, (int)OCCLUSIONREQUEST_TAKEN, __ATOMIC_RELAXED);
    }
    ZEVO_OS_CriticalSection_Leave(mOcclusionThread.mCrit);
    group->mOcclusionRequest = record;
    return record;
}

void GeometryMgr::releaseRequest(OcclusionRequest* request)
{
    if (!request || !mOcclusionThread.mCrit)
        return;
    ZEVO_OS_CriticalSection_Enter(mOcclusionThread.mCrit);
    request->mFree = true;
    // An answer being computed for the departing group no longer matches the owner and is dropped.
    request->mOwner = 0;
    ZEVO_OS_CriticalSection_Leave(mOcclusionThread.mCrit);
}

void GeometryMgr::queueOcclusion(ChannelControlI* control, uint64_t owner, const ZEVO_VECTOR& position)
{
    if (!mThreadStarted || !mSystem)
        return;
    OcclusionRequest* request = requestOf(control);
    if (!request)
        return;
    OcclusionThread& worker = mOcclusionThread;
    ZEVO_OS_CriticalSection_Enter(worker.mCrit);
    // An unread answer stays readable; the new question is answered after it.
    if (__atomic_load_n(&request->mState, __ATOMIC_RELAXED) != OCCLUSIONREQUEST_READY)
        __atomic_store_n(&request->mState, (int)OCCLUSIONREQUEST_PENDING, __ATOMIC_RELEASE);
    // Counts every question, also when the record is already queued. The newest positions replace
    // the older ones, so several questions asked before the worker gets there cost one test.
    __atomic_add_fetch(&request->mAsked, 1u, __ATOMIC_RELEASE);
    request->mOwner = owner;
    request->mPosition = position;
    request->mListener = mSystem->mListener[0].mPosition;
    bool wake = false;
    // A record stands in the queue at most once. The worker clears the flag under this lock when
    // it unlinks the record, so a question asked during a test queues it again and wakes the
    // thread.
    if (!request->mQueued) {
        request->mQueued = true;
        request->mNext = nullptr;
        if (worker.mListTail)
            worker.mListTail->mNext = request;
        else
            worker.mListHead = request;
        worker.mListTail = request;
        wake = true;
    }
    ZEVO_OS_CriticalSection_Leave(worker.mCrit);
    if (wake)
        worker.wake();
}

bool GeometryMgr::takeOcclusion(ChannelControlI* control, uint64_t owner, float* direct, float* reverb)
{
    if (!mOcclusionThread.mRequests && !mGroupRequests)
        return false;
    // Asked before requestOf, which would otherwise create a record for a group that never posted
    // a question.
    if (!(control->ownerHandle() & 1) && !static_cast<ChannelGroupI*>(control)->mOcclusionRequest)
        return false;
    OcclusionRequest* request = requestOf(control);
    if (!request || __atomic_load_n(&request->mState, __ATOMIC_ACQUIRE) != OCCLUSIONREQUEST_READY)
        return false;
    bool taken = false;
    ZEVO_OS_CriticalSection_Enter(mOcclusionThread.mCrit);
    // The state is checked again under the lock, along with the owner: a channel's record stays
    // with its index, so the answer in it may belong to an earlier handle.
    if (__atomic_load_n(&request->mState, __ATOMIC_RELAXED) == OCCLUSIONREQUEST_READY && request->mOwner == owner) {
        *direct = request->mDirect;
        *reverb = request->mReverb;
        __atomic_store_n(&request->mState, (int)OCCLUSIONREQUEST_TAKEN, __ATOMIC_RELEASE);
        taken = true;
    }
    ZEVO_OS_CriticalSection_Leave(mOcclusionThread.mCrit);
    return taken;
}

void GeometryMgr::serviceRequests()
{
    OcclusionThread& worker = mOcclusionThread;
    // Every step (a request answered or dropped, or none left) is timed on the engine's geometry meter.
    CpuMeter& meter = mSystem->mGeometryTimeMeter;
    for (;;) {
        meter.begin();
        ZEVO_OS_CriticalSection_Enter(worker.mCrit);
        OcclusionRequest* request = worker.mListHead;
        if (request) {
            worker.mListHead = request->mNext;
            if (!worker.mListHead)
                worker.mListTail = nullptr;
            request->mNext = nullptr;
            request->mQueued = false;
        }
        // Copies the question while locked so that the slow test runs without this lock. With
        // mAsked at 3 and mAnswered at 2 there is work to do; equal counts mean the record is
        // dropped.
        const unsigned int question = request ? __atomic_load_n(&request->mAsked, __ATOMIC_RELAXED) : 0;
        const bool pending = request && question != __atomic_load_n(&request->mAnswered, __ATOMIC_RELAXED);
        const ZEVO_VECTOR listener = request ? request->mListener : ZEVO_VECTOR{ 0, 0, 0 };
        const ZEVO_VECTOR position = request ? request->mPosition : ZEVO_VECTOR{ 0, 0, 0 };
        const uint64_t owner = request ? request->mOwner : 0;
        ZEVO_OS_CriticalSection_Leave(worker.mCrit);
        if (!request || !pending) {
            meter.end(95.0f);
            if (!request)
                return;
            continue;
        }
        float direct = 0.0f, reverb = 0.0f, reverbFromSound = 0.0f;
        lineTestAll(&listener, &position, &direct, &reverb);
        // The way back can differ, because a single-sided polygon blocks in one direction only.
        lineTestAll(&position, &listener, nullptr, &reverbFromSound);
        ZEVO_OS_CriticalSection_Enter(worker.mCrit);
        // A question asked meanwhile is answered in its own turn; this answer is still newer than any before.
        if (request->mOwner == owner) {
            request->mDirect = direct;
            request->mReverb = reverb;
            request->mReverbBack = 1.0f - reverbFromSound;
            // Stores the count copied at the start, not the current one. If mAsked went from 3 to
            // 4 during the test, 3 is stored and the queued record still counts as pending.
            __atomic_store_n(&request->mAnswered, question, __ATOMIC_RELEASE);
            __atomic_store_n(&request->mState, (int)OCCLUSIONREQUEST_READY, __ATOMIC_RELEASE);
        }
        ZEVO_OS_CriticalSection_Leave(worker.mCrit);
        meter.end(95.0f);
    }
}

} // namespace Zevo
