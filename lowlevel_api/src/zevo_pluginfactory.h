// Registry of what an engine instance can instantiate by description: DSP types, codecs and outputs.
#pragma once

#include "zevo_codec_description.h"
#include "zevo_dsp_description.h"
#include "zevo_linkedlist.h"
#include "zevo_output.h"

namespace Zevo {

class SystemI;

/// Handles registered together from one library description list; entry 0 is the library's handle.
struct PluginList
{
    int mCount;
    unsigned int* mHandles;
};

struct DSPNode
{
    DSPClassDescription mClass;
    bool mOwnsDescription;
    int mUnitCount;
    LinkedListNode mNode;
    LinkedListNode mMixHookNode;
    DSPNode* mInMixHook;
    PluginList* mPluginList;
};

struct CodecNode
{
    LinkedListNode mNode;
    unsigned int mPriority;
    ZEVO_CODEC_DESCRIPTION mDescription;
    PluginList* mPluginList;
};

struct OutputNode
{
    LinkedListNode mNode;
    ZEVO_OUTPUT_DESCRIPTION mDescription;
    PluginList* mPluginList;
};

#define ZEVO_DSP_TYPE_TABLE_SIZE 37

class PluginFactory
{
public:
    PluginFactory();
    ~PluginFactory();

    ZEVO_RESULT setSystem(SystemI* system);
    ZEVO_RESULT setPluginPath(const char* path);
    const char* getPluginPath() const { return mPluginPath; }
    /// Removes every description (codecs, DSPs, outputs) and frees the factory.
    ZEVO_RESULT release(bool force);

    ZEVO_RESULT registerCodec(const ZEVO_CODEC_DESCRIPTION* description, unsigned int* handle, unsigned int priority,
                              PluginList* list = nullptr);
    ZEVO_RESULT registerCodecEx(const ZEVO_CODEC_DESCRIPTION* description, unsigned int* handle,
                                unsigned int priority, PluginList* list = nullptr);
    ZEVO_RESULT registerDSP(const ZEVO_DSP_DESCRIPTION* description, unsigned int* handle, PluginList* list,
                            int type);
    ZEVO_RESULT registerDSPEx(const DSPClassDescription* classDescription, const ZEVO_DSP_DESCRIPTION* extra,
                              unsigned int* handle, PluginList* list = nullptr);
    ZEVO_RESULT registerOutput(const ZEVO_OUTPUT_DESCRIPTION* description, unsigned int* handle,
                               PluginList* list, int outputType);
    ZEVO_RESULT registerOutputEx(const ZEVO_OUTPUT_DESCRIPTION* description, unsigned int* handle,
                                 PluginList* list = nullptr);

    ZEVO_RESULT getNumCodecs(int* count);
    ZEVO_RESULT getNumDSPs(int* count);
    ZEVO_RESULT getNumOutputs(int* count);
    ZEVO_RESULT getCodecHandle(int index, unsigned int* handle);
    ZEVO_RESULT getDSPHandle(int index, unsigned int* handle);
    ZEVO_RESULT getOutputHandle(int index, unsigned int* handle);
    ZEVO_RESULT getCodec(unsigned int handle, CodecNode** node);
    ZEVO_RESULT getDSP(unsigned int handle, DSPNode** node);
    ZEVO_RESULT getOutput(unsigned int handle, OutputNode** node);
    ZEVO_RESULT getDSPByType(int type, DSPNode** node);
    PluginList* findPluginList(unsigned int handle);
    /// Whether a DSP, output or codec description is registered under the handle.
    bool isRegistered(unsigned int handle);
    ZEVO_RESULT getNumNestedPlugins(unsigned int handle, int* count);
    ZEVO_RESULT getNestedPlugin(unsigned int handle, int index, unsigned int* nested);

    /// Loads a plug-in library by file name (relative names against the plug-in path, then as given) and
    /// registers what its description getters offer; the first handle registered is written out.
    ZEVO_RESULT loadPlugin(const char* fileName, unsigned int* handle, unsigned int priority);
    /// Removes a description, or a whole library list when `handle` is its entry 0.
    ZEVO_RESULT unloadPlugin(unsigned int handle, bool force);

    /// Makes an output object from a registered description.
    ZEVO_RESULT createOutput(const ZEVO_OUTPUT_DESCRIPTION* description, Output** output);

    /// Registered DSP descriptions that want the per-block mix hook (sentinel; node data is the DSPNode).
    LinkedListNode& getMixHookList() { return mMixHookHead; }
    /// First registered output description of a type, in registration order.
    OutputNode* findOutputByType(int type);

private:
    ZEVO_RESULT unloadDescription(unsigned int handle, bool force);
    void fillRegisterState(ZEVO_DSP_STATE* state);

    char mPluginPath[256];
    LinkedListNode mDSPHead;
    LinkedListNode mMixHookHead;
    LinkedListNode mCodecHead;
    LinkedListNode mOutputHead;
    SystemI* mSystem;
    unsigned int mNextHandle;
    DSPNode* mTypeTable[ZEVO_DSP_TYPE_TABLE_SIZE];
};

/// Object size given to plain DSP descriptions; the DSP unit layer sets it to its unit's size.
extern int gDSPUnitObjectSize;
/// Object size given to plain codec descriptions; the codec layer sets it to its codec's size.
extern int gCodecObjectSize;

} // namespace Zevo
