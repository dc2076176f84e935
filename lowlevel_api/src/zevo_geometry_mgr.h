// Occlusion by geometry: the world tree of geometry objects, the segment test from a listener to a sound, and
// the occlusion thread that answers per-voice requests in the background.
#pragma once

#include "zevo_common.h"
#include "zevo_thread.h"

struct ZEVO_OS_CRITICALSECTION;

namespace Zevo {

class ChannelControlI;
class GeometryMgr;
class GeometryObject;
class GeometryTree;
class SystemI;

enum
{
    OCCLUSIONREQUEST_PENDING = 0,
    OCCLUSIONREQUEST_READY = 1,
    OCCLUSIONREQUEST_TAKEN = 2
};

/// One voice's (or group's) occlusion request; the results are written and read under the worker's lock. An
/// unread answer stays readable while a newer question waits for its own answer.
struct OcclusionRequest
{
    OcclusionRequest* mNext;
    bool mQueued;
    /// OCCLUSIONREQUEST_*: read without the lock (atomic).
    int mState;
    /// Questions asked and answered so far (atomic): equal when the newest question has its answer.
    unsigned int mAsked;
    unsigned int mAnswered;
    uint64_t mOwner;
    ZEVO_VECTOR mListener;
    ZEVO_VECTOR mPosition;
    float mDirect;
    float mReverb;
    /// One minus the reverb occlusion measured from the sound back to the listener.
    float mReverbBack;
    /// Group records: the manager's list of them, and whether the group they served is gone.
    OcclusionRequest* mNextOwned;
    bool mFree;
};

class OcclusionThread : public Thread
{
public:
    OcclusionRequest* mRequests = nullptr;
    OcclusionRequest* mListHead = nullptr;
    OcclusionRequest* mListTail = nullptr;
    ZEVO_OS_CRITICALSECTION* mCrit = nullptr;
    GeometryMgr* mManager = nullptr;

protected:
    ZEVO_RESULT threadFunc() override;
};

class GeometryMgr
{
public:
    GeometryMgr();
    ~GeometryMgr();

    /// Set up by the first geometry object: world tree, request records, locks and the occlusion thread.
    ZEVO_RESULT setup(SystemI* system);
    ZEVO_RESULT release();
    bool hasGeometry() const { return mWorldTree != nullptr && __atomic_load_n(&mNumObjects, __ATOMIC_RELAXED) > 0; }

    /// Occlusion along the segment, 0 (none) to 1; 0 and 0 without geometry.
    ZEVO_RESULT lineTestAll(const ZEVO_VECTOR* start, const ZEVO_VECTOR* end, float* direct, float* reverb);
    /// Queues a background request for `control` (its handle `owner`) at `position`.
    void queueOcclusion(ChannelControlI* control, uint64_t owner, const ZEVO_VECTOR& position);
    /// The newest answer for `control` when one is ready and still its own; false otherwise.
    bool takeOcclusion(ChannelControlI* control, uint64_t owner, float* direct, float* reverb);
    /// One pass of the occlusion thread: answers every queued request.
    void serviceRequests();

    /// Keeps a released object's world entry until the manager goes (its spare node may be in the tree).
    void adoptWorldNode(struct GeometryWorldNode* node);
    /// Forgets a group's request record (the group is going away).
    void releaseRequest(OcclusionRequest* request);
    void lock();
    void unlock();

    SystemI* mSystem;
    bool mChanged;
    OcclusionThread mOcclusionThread;
    ZEVO_OS_CRITICALSECTION* mCrit;
    bool mThreadStarted;
    GeometryTree* mWorldTree;
    int mNumObjects;
    GeometryObject* mPendingObjects;
    /// Every object of the manager (released with it).
    GeometryObject* mObjects = nullptr;
    float mMaxWorldSize;
    int mNumRequests;
    struct GeometryWorldNode* mRetiredNodes;
    /// Request records of groups, made on their first request and reused after the group goes.
    OcclusionRequest* mGroupRequests;

private:
    OcclusionRequest* requestOf(ChannelControlI* control);
};

} // namespace Zevo
