// DSP graph execution: the job list built by a depth-first walk from a head unit, re-clocked while the
// graph is unchanged, and run in order once per mixer block; CPU meters.
#pragma once

#include "zevo_common.h"

namespace Zevo {

class DSPBufferHandle;
class DSPI;
class SystemI;

/// Jobs of one graph, in processing order (every unit after all units it reads from; the head last).
struct DSPJobList
{
    SystemI* mSystem;
    int mCapacity;
    int mCount;
    int mGrowBy;
    void* mMemory;
    DSPI** mJobs;
    int mDirty;
    int mRebuilt;
    int mUsedCount;
    /// Mark that units listed by the current build carry: a new build forgets the old list without touching
    /// its units, which may have left the graph and been freed since.
    unsigned int mGeneration;
    /// The jobs executeJobList runs, in order: every job after a build; after a re-clock, all but the faders
    /// without inputs, whose whole (empty) block the re-clock did while it had them at hand. Points into
    /// `mJobs`, or into `mRunMemory` (`mRunCapacity` entries).
    DSPI** mRun;
    int mRunCount;
    int mRunCapacity;
    DSPI** mRunMemory;
    /// Set for a build whose walk does the whole block of a fader without inputs where it reaches it (its
    /// lines and its output connection are at hand there): such faders are listed for the re-clocks and kept
    /// out of the run list, which the build fills in `mRunMemory`. `mRunOverflow` tells that it ran out of
    /// room, and the executor runs every job.
    bool mWalkDoesEmptyBlocks;
    bool mRunOverflow;

    /// Allocates room for `capacity` jobs; `growBy` 0 makes a list that cannot grow.
    ZEVO_RESULT init(SystemI* system, int capacity, int growBy);
    void close();
    /// Lists `unit`; with `run` (and a walk that fills the run list) the executor runs it too.
    ZEVO_RESULT addJob(DSPI* unit, bool run = true);
};

/// Rebuilds the list from `head` for a block of `length` samples.
ZEVO_RESULT buildJobList(DSPJobList* list, DSPI* head, unsigned int length, int pass);
/// Advances the clocks of the jobs already listed (graph unchanged).
ZEVO_RESULT reclockJobList(DSPJobList* list, unsigned int length, int pass);
/// Runs the jobs; `result` receives the head's block converted to `channels` channels.
ZEVO_RESULT executeJobList(DSPJobList* list, unsigned int length, int speakerMode, int channels,
                           DSPBufferHandle* result);
/// One traversal step; reports whether the unit is active.
ZEVO_RESULT visit(DSPI* unit, DSPJobList* list, DSPI* parent, unsigned int offset, unsigned int length, int pass,
                  bool* active);
ZEVO_RESULT visitSend(DSPI* unit, DSPJobList* list, bool* active);

/// Rebuilds the instance's job list from `head` when the graph changed, else re-clocks it. The caller holds
/// locks 0 and 3 and has run the command queue (flushDSPQueue(false)) before it entered lock 3: a thread
/// that holds lock 3 must not wait for lock 1, which API threads hold while they wait for lock 3.
ZEVO_RESULT prepareJobList(SystemI* system, DSPI* head, unsigned int length, int pass);

/// The graph part of the output's mixing step: locks 0, 2 and 3, command queue, description mix hooks,
/// prepareJobList and executeJobList. `result` receives the block of `head` in the instance's speaker mode
/// and channel count; the output converts it to the device format.
ZEVO_RESULT mixDSPGraph(SystemI* system, DSPI* head, unsigned int length, int pass, DSPBufferHandle* result);

/// Time spent in one activity, smoothed, in percent of the time between two `end` calls.
struct CpuMeter
{
    unsigned int mStart;
    unsigned int mEnd;
    unsigned int mElapsed;
    unsigned int mPauseStart;
    unsigned int mPauseEnd;
    unsigned int mLastEnd;
    float mUsage;
    float mPeriod;
    float mUsagePublished;
    unsigned int mExcluded;
    int mPauseDepth;
    uint8_t mRunning;

    void init();
    void begin();
    /// Brackets a part that does not count (nestable).
    void exclude(bool enter);
    void end(float smoothingPercent);
    ZEVO_RESULT getUsage(float* usage) const;
};

} // namespace Zevo
