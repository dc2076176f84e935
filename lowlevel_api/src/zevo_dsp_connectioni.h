// DSP connection: the edge between two units with its volume, optional mix matrix and ramps. Units,
// the graph execution and the output also own private connections to move blocks through a matrix.
#pragma once

#include "zevo_common.h"
#include "zevo_dsp.h"
#include "zevo_handle_table.h"
#include "zevo_linkedlist.h"

namespace Zevo {

class AutoUpdateLock;
class DSPI;
struct DSPCmdAddInput;
class SystemI;

/// Connection flag bits (from the type).
enum
{
    DSPCONNECTION_FLAG_SIDECHAIN = 0x1,
    DSPCONNECTION_FLAG_SEND = 0x4
};

/// Engine-wide channel limit and the side of the working matrices.
#define ZEVO_MIX_MATRIX_SIZE 32

/// Gains from input channel i to output channel o at data[o * numin + i]; null data means no matrix.
struct MixMatrix
{
    int16_t mNumIn;
    int16_t mNumOut;
    /// The data is storage of the matrix's owner (see useStorage), which free leaves alone.
    uint8_t mInline;
    float* mData;

    int16_t numin() const { return mNumIn; }
    int16_t numout() const { return mNumOut; }
    /// Allocates numout x numin zeroed floats (38 when memory runs out); the old data is freed.
    ZEVO_RESULT alloc(int numout, int numin);
    /// Takes numout x numin floats of the owner's own storage, zeroed; the old data is freed.
    void useStorage(float* storage, int numout, int numin);
    /// Frees the data; the shape stays.
    void free();
    /// Copies shape and data of `other`, reallocating when the element count differs.
    ZEVO_RESULT copy(const MixMatrix& other);
    /// Fills from a caller's array (rows `hop` floats apart), zero outside its rows and columns.
    void set(const float* matrix, int outchannels, int inchannels, int hop);
};

/// Default channel mask of a buffer of `channels` channels (bit s = speaker s).
unsigned int defaultChannelMask(int channels);

/// Fills a 32 x 32 working matrix (row = output channel) with the default routing at gain `gain`.
void buildDefaultMixMatrix(float* matrix, float gain, bool raw, int outchannels, int inchannels,
                           unsigned int inMask);
/// The same for a mix kernel, which reads only the `outchannels` x `inchannels` corner: the rest is left as it
/// was. Both counts are 1 to 32.
void buildDefaultMixCorner(float* matrix, float gain, bool raw, int outchannels, int inchannels,
                           unsigned int inMask);

class DSPConnectionI
{
public:
    /// Matrices of at most this many floats are kept inside the connection.
    static const int kInlineMatrix = 4;

    DSPConnectionI();
    ~DSPConnectionI();
    DSPConnectionI(const DSPConnectionI&) = delete;
    DSPConnectionI& operator=(const DSPConnectionI&) = delete;

    // Lifecycle.
    ZEVO_RESULT init(SystemI* system, float volume);
    ZEVO_RESULT reset(bool resetMix, bool resetApi);
    ZEVO_RESULT copyFrom(const DSPConnectionI* source, bool copyMatrices);
    ZEVO_RESULT release();
    /// Takes the connection out of both units' lists and attaches it to nothing, keeping its matrices and volume
    /// for reuse; the units' connection counts are the caller's.
    ZEVO_RESULT resetLinks();
    /// Finds the live connection of a public handle in the handle table, never reading a freed one (a
    /// connection freed, or gone with its engine instance, is refused with ZEVO_ERR_INVALID_HANDLE).
    static ZEVO_RESULT validate(const void* handle, DSPConnectionI** connection, AutoUpdateLock* lock);
    /// The handle a game is given: a slot and a generation in the pointer.
    static DSPConnection* publicHandle(const DSPConnectionI* connection)
    {
        return connection ? (DSPConnection*)HandleTable<DSPConnectionI, 12u>::handleOf(connection->mHandleEntry)
                          : nullptr;
    }
    /// Ends the connection's handle as it goes back to its pool.
    void retireHandle();
    /// Hooks of the instance's connection pool.
    ZEVO_RESULT poolInit(SystemI* system) { return init(system, 1.0f); }
    void poolRelease() { release(); }

    // Queries.
    ZEVO_RESULT getUserData(void** userData);
    ZEVO_RESULT getInput(DSPI** input);
    ZEVO_RESULT getOutput(DSPI** output);
    ZEVO_RESULT getType(int* type);
    ZEVO_RESULT getMix(float* volume);
    ZEVO_RESULT getMixMatrix(float* matrix, int* outchannels, int* inchannels, int inchannelHop);
    bool isStandard() const { return (mFlags & (DSPCONNECTION_FLAG_SIDECHAIN | DSPCONNECTION_FLAG_SEND)) == 0; }
    bool isSideChain() const { return (mFlags & DSPCONNECTION_FLAG_SIDECHAIN) != 0; }
    bool isSend() const { return (mFlags & DSPCONNECTION_FLAG_SEND) != 0; }
    void setFlagsFromType(int type);

    // Volume and matrix; `queued` is the API side, which goes through the DSP command queue.
    ZEVO_RESULT setMix(float volume, unsigned int rampLength, bool queued, bool fromSilence);
    ZEVO_RESULT setMixNow(float volume, unsigned int rampLength, bool fromSilence);
    ZEVO_RESULT setMixMatrix(const float* matrix, int outchannels, int inchannels, int inchannelHop,
                             unsigned int rampLength, bool queued);
    ZEVO_RESULT removeMixMatrix(float volume, bool queued);
    /// Mixer side of a queued matrix: installs the new buffers made for a larger shape (no ramp), or ramps to
    /// `gains` (numout x numin, carried in the packet).
    ZEVO_RESULT applyQueuedMatrix(const float* gains, float* newTarget, float* newCurrent, int numin, int numout,
                                  unsigned int rampLength);
    ZEVO_RESULT startRamp(unsigned int length);
    ZEVO_RESULT applyNow();
    /// Fresh zeroed mixer-side matrices (target and current) of the shape, in the connection's own storage
    /// when they fit; the old ones are freed. 38 when memory runs out.
    ZEVO_RESULT newMixerMatrices(int numout, int numin);

    /// ZEVO_OK when a square matrix (rows 32 floats apart) has no cross term above 2e-5, else
    /// ZEVO_ERR_DSP_NOTFOUND. Eight channels test each row's sum of cross terms, other counts each entry alone.
    static ZEVO_RESULT checkMatrixDiagonal(int outchannels, int inchannels, const float* matrix) noexcept;

    /// Mixes `length` interleaved frames of `in` into `out` (replace writes, else adds). Mixer thread.
    ZEVO_RESULT mix(float* out, const float* in, bool raw, int outchannels, int inchannels, unsigned int inMask,
                    unsigned int length, bool replace) noexcept;

    // What an API thread reads and writes to queue a volume or matrix change comes first, then what the mixer
    // reads on every block, each group together: a 3D voice changes both on every update.
    SystemI* mSystem;
    HandleTable<DSPConnectionI, 12u>::Entry mHandleEntry;
    float mApiVolume;
    unsigned int mApiRampLength;
    MixMatrix mApiMixMatrix;
    /// The three matrices of a shape up to kInlineMatrix floats (a mono or stereo source into stereo) live
    /// here instead of in blocks of their own: API side, mixer target, mixer current.
    float mApiMatrixStorage[kInlineMatrix];
    MixMatrix mMixMatrix;
    MixMatrix mMixMatrixCurrent;
    float mMatrixStorage[2][kInlineMatrix];
    float mVolume;
    float mVolumeCurrent;
    unsigned int mRampCount;
    unsigned int mRampPending;
    float mGain;
    float mGainTarget;
    unsigned int mGainRampCount;
    unsigned int mFlags;
    DSPI* mOutputUnit;
    DSPI* mInputUnit;
    /// While the connection waits in the command queue: the packet queued before its own into the same unit
    /// (`DSPI::mQueuedInputs`), or null.
    DSPCmdAddInput* mQueuedEarlier = nullptr;
    LinkedListNode mNodeInInputUnit;
    LinkedListNode mNodeInOutputUnit;
    void* mUserData;

private:
    void rampedMix(float* out, const float* in, bool raw, int outchannels, int inchannels, unsigned int inMask,
                   unsigned int length, bool replace, float previous, float target) noexcept;
};

/// The channel-mix unit's connection-mix routine: mixes `in` through `connection` into `out` (overwrite replaces,
/// else adds), with every input channel and no one-to-one mapping. Mixer thread.
ZEVO_RESULT connectionMixCallback(DSPConnectionI* connection, float* out, const float* in, int outchannels,
                                  int inchannels, unsigned int length, bool overwrite) noexcept;
typedef ZEVO_RESULT (*ConnectionMixRoutine)(DSPConnectionI* connection, float* out, const float* in, int outchannels,
                                            int inchannels, unsigned int length, bool overwrite) noexcept;

} // namespace Zevo
