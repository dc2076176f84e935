// Channel group: a node of the mixing hierarchy. Its chain's tail gathers child groups and voices; volume,
// pause, mute, pitch, occlusion and reverb sends set on a group act on everything below it.
#pragma once

#include "zevo_channelcontroli.h"

namespace Zevo {

class ChannelGroup;
class ChannelI;
struct OcclusionRequest;

/// Check words of live and released groups.
#define ZEVO_CHANNELGROUP_CHECK 0xCA5CADE5u
#define ZEVO_CHANNELGROUP_DEAD 0xDEADBA11u

/// Mode bit that only groups keep (never shown by getMode).
#define CHANNELGROUP_MODE_INTERNAL 0x1000000u

/// DSP types the group looks for in its chain.
enum
{
    CHANNELGROUP_DSP_TYPE_FADER = 7,
    CHANNELGROUP_DSP_TYPE_RETURN = 25,
    CHANNELGROUP_DSP_TYPE_OBJECTPAN = 35
};

class ChannelGroupI final : public ChannelControlI
{
public:
    ChannelGroupI();
    ~ChannelGroupI();

    /// Finds the live group of a public handle (see publicHandle) in the handle table, never reading the memory
    /// of a released group; with a holder takes the API lock and checks again under it.
    static ZEVO_RESULT validate(const void* handle, ChannelGroupI** group, AutoUpdateLock* lock);
    /// The handle the public API gives out for this group: bit 1 set, bits 2-31 its slot in the handle table,
    /// bits 32-63 the slot's generation, which moves on when the group is freed.
    ChannelGroup* publicHandle() const;
    uint64_t ownerHandle() const override { return (uint64_t)(uintptr_t)publicHandle(); }
    /// getDSPClock of the public API (clocks in output samples) without the API lock, for the runtime thread
    /// that owns the group and reads many group clocks in one update.
    static ZEVO_RESULT readPublicDSPClock(const void* handle, unsigned long long* clock,
                                          unsigned long long* parentClock);
    /// The same read on a group its owner holds and knows alive (checked once when it got the handle): no
    /// handle check and no virtual call, for an owner that reads one clock per instance each update.
    ZEVO_RESULT readOwnPublicDSPClock(unsigned long long* clock, unsigned long long* parentClock) const;

    /// Creates a group of `system` with its "ChanGroup Fader" (a copy of `name` kept when given). The
    /// group is not placed under any parent; the caller does that.
    static ZEVO_RESULT create(SystemI* system, const char* name, ChannelGroupI** group);

    // ---- Overrides. ----
    ZEVO_RESULT getSystemObject(SystemI** system) override;
    ZEVO_RESULT stop() override;
    ZEVO_RESULT setPaused(bool paused) override;
    ZEVO_RESULT getPaused(bool* paused) override;
    ZEVO_RESULT setVolume(float volume, bool force) override;
    ZEVO_RESULT getVolume(float* volume) override;
    ZEVO_RESULT getAudibility(float* audibility) override;
    ZEVO_RESULT setPitch(float pitch) override;
    ZEVO_RESULT setReverbProperties(int instance, float wet) override;
    ZEVO_RESULT updateReverbInstance(int instance) override;
    ZEVO_RESULT setMode(unsigned int mode) override;
    ZEVO_RESULT getMode(unsigned int* mode) override;
    ZEVO_RESULT isPlaying(bool* playing) override;
    ZEVO_RESULT setOutputLevels(float fl, float fr, float c, float lfe, float sl, float sr, float bl, float br,
                                bool store) override;
    ZEVO_RESULT setMixMatrix(const float* matrix, int outputs, int inputs, int inHop, bool store) override;
    ZEVO_RESULT getDSPClock(unsigned long long* clock, unsigned long long* parentClock) override;
    ZEVO_RESULT addDSP(int index, DSPI* unit) override;
    ZEVO_RESULT removeDSP(DSPI* unit) override;
    ZEVO_RESULT setDSPIndex(DSPI* unit, int index) override;
    /// The system while this is its master group (whose chain changes under the graph lock), else null.
    SystemI* masterChainSystem();
    ZEVO_RESULT setOcclusion(float direct, float reverb) override;
    ZEVO_RESULT setGeometryOcclusion(float direct, float reverb, bool setTargets) override;
    ZEVO_RESULT getOcclusion(float* direct, float* reverb) override;
    ZEVO_RESULT setDSPHeadTail(DSPI* head, DSPI* tail) override;
    ZEVO_RESULT isVirtual(bool* isVirtual) override;
    ZEVO_RESULT getNumSourceChannels(int* count) override;
    ZEVO_RESULT updateAudibility() override;
    ZEVO_RESULT addToUpdateList() override;
    ZEVO_RESULT checkUpdateList() override;

    // ---- Group operations. ----
    ZEVO_RESULT addGroup(ChannelGroupI* child, bool propagateClock, DSPConnectionI** connection);
    ZEVO_RESULT getNumGroups(int* count);
    ZEVO_RESULT getGroup(int index, ChannelGroupI** group);
    ZEVO_RESULT getNumChannels(int* count);
    ZEVO_RESULT getChannel(int index, ChannelI** channel);
    ZEVO_RESULT getParentGroup(ChannelGroupI** group);
    ZEVO_RESULT getName(char* name, int length);
    /// The master group refuses (30); any other group gives its voices and children to the master.
    ZEVO_RESULT release();
    ZEVO_RESULT releaseInternal(bool recursive = false);
    /// Per-update step of a group in the update list.
    ZEVO_RESULT update(int elapsedMs, bool flag);
    ZEVO_RESULT updateReverbInstanceTree(int instance);
    ZEVO_RESULT propagatePause(bool parentPaused);
    ZEVO_RESULT propagatePitch();
    /// A voice or a live child group joins (+1) or leaves (-1) the group.
    ZEVO_RESULT countLive(int delta);
    /// addGroup's move, the clock given being the parent tail's.
    ZEVO_RESULT attachGroup(ChannelGroupI* child, bool propagateClock, DSPConnectionI** connection,
                            unsigned long long clock, unsigned long long clockEnd);
    /// Weighs the group's liveness again (after its chain or mode changed): a change reaches the parent, and
    /// a group that comes to life takes its gains afresh and goes back on the update list.
    ZEVO_RESULT refreshLive();

    LinkedListNode mGroupHead;
    LinkedListNode mChannelHead;
    LinkedListNode mUpdateNode;
    uint32_t mCheck;
    /// Held by its maker (zevo_held.h): the public calls that would free or move it refuse it.
    bool mHeld = false;
    int mNumChannels;
    /// Its name: in `mShortName` when it fits (a crowd's groups then cost no block for it), else its own copy.
    char* mName;
    float mCombinedVolume;
    float mAudibility;
    float mDirectOcclusionFactor;
    float mReverbOcclusionFactor;
    float mCombinedPitch;
    int16_t mPortIndex;
    uint8_t mPortPassThrough;
    unsigned int mMode;
    ChannelGroupI* mGeometryQueryOwner;
    DSPI* mReturnUnit;
    /// Set once the group first joins a parent (API threads only): a group that has joined one may
    /// have units in the mixer's job list, whatever its connections say now.
    bool mJoinedOnce = false;
    /// The group's occlusion request record, made by the geometry manager on its first request.
    OcclusionRequest* mOcclusionRequest = nullptr;
    /// Voices in the group and live child groups. A group with none and no per-update work of its own (see
    /// hasOwnWork) plays nothing: its gains matter to no voice, so the update does not walk it.
    int mLiveCount = 0;
    /// Whether the group is live as its parent counts it.
    bool mLive = false;
    /// Whether a change asked for a walk while the group was idle: its gains are taken when it comes to life.
    bool mGainsStale = false;
    /// Membership in the instance's list of all groups.
    LinkedListNode mSystemNode;
    /// Last: read for the name only, apart from what the mixer's updates read.
    char mShortName[24];
    void freeName();

private:
    uint32_t mHandleSlot;
    uint32_t mHandleGeneration;

    bool isMaster() const;
    /// Per-update work that is the group's own, not its voices': the master, a return bus, 3D panning, an
    /// object panner fed the parent's volume.
    bool hasOwnWork();
    /// Takes the gains of a group that plays nothing, which the update does not walk, and first those of the
    /// groups above it that play nothing either.
    ZEVO_RESULT refreshIdleGains();
    /// Whether the group has per-update work while it is live (gain modifiers, fades, 3D, a return bus).
    bool wantsUpdates() const;
    ZEVO_RESULT applyVolume();
};

} // namespace Zevo
