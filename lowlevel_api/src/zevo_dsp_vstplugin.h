// The VST host unit: runs a VST 2 effect inside the DSP graph. Every unit made from one loaded effect's
// description drives that one effect instance.
#pragma once

#include "zevo_dspi.h"
#include "zevo_vst2.h"

namespace Zevo {

class PluginFactory;

/// Processing buffers shared by the VST host units of one engine (its units all process on its mixer thread).
struct VSTHostEngineData
{
    enum
    {
        CHANNELS = 32,
        FRAMES = 256
    };
    int mUnitCount;
    LinkedListNode mUnits;
    float* mInputs[CHANNELS];
    float* mOutputs[CHANNELS];
    // The channel buffers, from its first 64-byte boundary on: a vector load or store of the split and join then
    // never spans two cache lines. The 32 input buffers come first, then the 32 output buffers, each right after
    // the one before, so that one clear covers the output buffers a block uses.
    float mStorage[2 * CHANNELS * FRAMES + 16];
    // One chunk of stereo frames: the downmix before it is split into the two input buffers.
    float mStereoFrames[2 * FRAMES];
};

class DSPVSTPlugin : public DSPI
{
public:
    /// The template the plug-in factory copies for each loaded effect.
    static const DSPClassDescription* getClassDescription();
    /// The host callback handed to an effect's entry point.
    static intptr_t hostCallback(Vst2Effect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                 float opt);
    /// Registers a loaded effect (entry point called, magic checked by the caller) as a DSP description of type
    /// 15; `libraryName` names it when the effect has no name of its own.
    static ZEVO_RESULT registerEffect(PluginFactory* factory, Vst2Effect* effect, void* library,
                                      const char* libraryName, unsigned int* handle);

    ZEVO_RESULT createInternal();
    ZEVO_RESULT releaseInternalVST();
    ZEVO_RESULT resetInternal();
    ZEVO_RESULT process(unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in, ZEVO_DSP_BUFFER_ARRAY* out,
                        ZEVO_DSP_PROCESS_OPERATION op);
    ZEVO_RESULT setParameterFloatVST(int index, float value);
    ZEVO_RESULT getParameterFloatVST(int index, float* value, char* text);
    ZEVO_RESULT hook(unsigned int event, void* first, void* second);

    bool mEditorOpen;
    Vst2Effect* mEffect;
    LinkedListNode mEngineNode;
    // The stereo fold of the last input with more than two channels: its channel count (0 before any) and the
    // mix kernels' gain rows.
    int mFoldChannels;
    float mFoldMatrix[2 * 32];
};

} // namespace Zevo
