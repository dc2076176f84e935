#include "zevo_pluginfactory.h"

#include "zevo_autocleanup.h"
#include "zevo_debug.h"
#include "zevo_os_misc.h"
#include "zevo_string.h"
#include "zevo_systemi.h"

#include <new>
#include <string.h>

namespace Zevo {

int gDSPUnitObjectSize = 0;
int gCodecObjectSize = 0;

namespace {

const int PARAMETER_COPY_SIZE = 104; // pointer table entry + 96-byte record

template <typename T> T* nodeData(LinkedListNode* node) { return static_cast<T*>(node->getData()); }

// Copies a DSP description with its parameter records into one owned block.
ZEVO_DSP_DESCRIPTION* copyDescription(const ZEVO_DSP_DESCRIPTION* source, bool whole)
{
    int numParams = source->numparameters > 0 ? source->numparameters : 0;
    char* block = (char*)ZEVO_Memory_Calloc((size_t)216 + (size_t)PARAMETER_COPY_SIZE * (size_t)numParams);
    if (!block)
        return nullptr;
    ZEVO_DSP_DESCRIPTION* copy = (ZEVO_DSP_DESCRIPTION*)block;
    memcpy(copy, source, whole ? 216 : 192);
    ZEVO_DSP_PARAMETER_DESC** table = (ZEVO_DSP_PARAMETER_DESC**)(block + 216);
    ZEVO_DSP_PARAMETER_DESC* records = (ZEVO_DSP_PARAMETER_DESC*)(block + 216 + sizeof(void*) * (size_t)numParams);
    for (int i = 0; i < numParams; i++) {
        if (source->paramdesc && source->paramdesc[i])
            memcpy(&records[i], source->paramdesc[i], sizeof(ZEVO_DSP_PARAMETER_DESC));
        table[i] = &records[i];
    }
    copy->paramdesc = numParams ? table : nullptr;
    copy->numparameters = numParams;
    return copy;
}

} // namespace

PluginFactory::PluginFactory() : mPluginPath(), mSystem(nullptr), mNextHandle(1), mTypeTable() { }

PluginFactory::~PluginFactory() { }

ZEVO_RESULT PluginFactory::setSystem(SystemI* system)
{
    mSystem = system;
    return ZEVO_OK;
}

ZEVO_RESULT PluginFactory::setPluginPath(const char* path)
{
    if (!path)
        return ZEVO_ERR_INVALID_PARAM;
    if (stringLength(path) >= (int)sizeof(mPluginPath))
        return ZEVO_ERR_INVALID_PARAM;
    stringCopy(mPluginPath, path, sizeof(mPluginPath));
    return ZEVO_OK;
}

void PluginFactory::fillRegisterState(ZEVO_DSP_STATE* state)
{
    memset(state, 0, sizeof(*state));
    if (mSystem) {
        state->functions = &mSystem->mDSPStateFunctions;
        state->systemobject = mSystem->mIndex;
    }
}

ZEVO_RESULT PluginFactory::release(bool force)
{
    LinkedListNode* heads[] = { &mCodecHead, &mDSPHead, &mOutputHead };
    for (LinkedListNode* head : heads) {
        while (!head->isEmpty()) {
            LinkedListNode* node = head->getNext();
            unsigned int handle = 0;
            PluginList* list = nullptr;
            if (head == &mCodecHead) {
                CodecNode* codec = nodeData<CodecNode>(node);
                if (!ZEVO_ASSERT(codec))
                    return ZEVO_ERR_INTERNAL;
                handle = codec->mDescription.pluginhandle;
                list = codec->mPluginList;
            } else if (head == &mDSPHead) {
                DSPNode* dsp = nodeData<DSPNode>(node);
                if (!ZEVO_ASSERT(dsp))
                    return ZEVO_ERR_INTERNAL;
                handle = dsp->mClass.mPluginHandle;
                list = dsp->mPluginList;
            } else {
                OutputNode* output = nodeData<OutputNode>(node);
                if (!ZEVO_ASSERT(output))
                    return ZEVO_ERR_INTERNAL;
                handle = output->mDescription.pluginhandle;
                list = output->mPluginList;
            }
            ZEVO_RESULT result = unloadPlugin(list && list->mHandles[0] ? list->mHandles[0] : handle, force);
            if (result == ZEVO_OK && head->getNext() == node)
                result = unloadDescription(handle, force); // its list no longer names it
            if (result == ZEVO_OK && head->getNext() == node)
                result = ZEVO_ERR_INTERNAL;
            if (result != ZEVO_OK) {
                traceResult(result, ZEVO_SRC, __LINE__);
                return result;
            }
        }
    }
    this->~PluginFactory();
    ZEVO_Memory_Free(this);
    return ZEVO_OK;
}

ZEVO_RESULT PluginFactory::registerCodec(const ZEVO_CODEC_DESCRIPTION* description, unsigned int* handle,
                                         unsigned int priority, PluginList* list)
{
    if (!description)
        return ZEVO_ERR_INVALID_PARAM;
    ZEVO_CODEC_DESCRIPTION full;
    memset(&full, 0, sizeof(full));
    memcpy(&full, description, ZEVO_CODEC_DESCRIPTION_PLAIN_SIZE);
    full.size = gCodecObjectSize;
    full.type = 0;
    full.library = nullptr;
    return registerCodecEx(&full, handle, priority, list);
}

ZEVO_RESULT PluginFactory::registerCodecEx(const ZEVO_CODEC_DESCRIPTION* description, unsigned int* handle,
                                           unsigned int priority, PluginList* list)
{
    if (!description)
        return ZEVO_ERR_INVALID_PARAM;
    CodecNode* node = (CodecNode*)ZEVO_Memory_Calloc(sizeof(CodecNode));
    if (!node)
        return ZEVO_ERR_MEMORY;
    new (&node->mNode) LinkedListNode();
    node->mNode.setData(node);
    node->mPriority = priority;
    memcpy(&node->mDescription, description, sizeof(ZEVO_CODEC_DESCRIPTION));
    node->mPluginList = list;
    node->mDescription.pluginhandle = mNextHandle++;

    // Before the first codec of higher priority: equal priorities keep registration order.
    LinkedListNode* pos = mCodecHead.getNext();
    while (pos != &mCodecHead && nodeData<CodecNode>(pos)->mPriority <= priority)
        pos = pos->getNext();
    pos->addBefore(&node->mNode);

    if (handle)
        *handle = node->mDescription.pluginhandle;
    return ZEVO_OK;
}

ZEVO_RESULT PluginFactory::registerDSP(const ZEVO_DSP_DESCRIPTION* description, unsigned int* handle,
                                       PluginList* list, int type)
{
    if (!description)
        return ZEVO_ERR_INVALID_PARAM;
    DSPClassDescription wrapper;
    memset(&wrapper, 0, sizeof(wrapper));
    wrapper.mObjectSize = gDSPUnitObjectSize;
    wrapper.mType = type;
    return registerDSPEx(&wrapper, description, handle, list);
}

ZEVO_RESULT PluginFactory::registerDSPEx(const DSPClassDescription* classDescription,
                                         const ZEVO_DSP_DESCRIPTION* extra, unsigned int* handle,
                                         PluginList* list)
{
    if (!classDescription)
        return ZEVO_ERR_INVALID_PARAM;
    if ((classDescription->mDescription && classDescription->mDescription->sdkversion > ZEVO_PLUGIN_SDK_VERSION)
        || (extra && extra->sdkversion > ZEVO_PLUGIN_SDK_VERSION)) {
        traceResult(ZEVO_ERR_PLUGIN_VERSION, ZEVO_SRC, __LINE__);
        return ZEVO_ERR_PLUGIN_VERSION;
    }

    DSPNode* node = (DSPNode*)ZEVO_Memory_Calloc(sizeof(DSPNode));
    if (!node)
        return ZEVO_ERR_MEMORY;
    new (&node->mNode) LinkedListNode();
    new (&node->mMixHookNode) LinkedListNode();
    node->mNode.setData(node);
    node->mMixHookNode.setData(node);
    memcpy(&node->mClass, classDescription, sizeof(DSPClassDescription));

    if (extra) {
        ZEVO_DSP_DESCRIPTION* copy = copyDescription(extra, extra->sdkversion > 105);
        if (!copy) {
            ZEVO_Memory_Free(node);
            return ZEVO_ERR_MEMORY;
        }
        node->mClass.mDescription = copy;
        node->mOwnsDescription = true;
    }

    ZEVO_DSP_DESCRIPTION* description = node->mClass.mDescription;
    // Descriptions of version 105 or below end at userdata: they have no system callbacks.
    bool hasSystemCallbacks = description && description->sdkversion > 105;
    if (hasSystemCallbacks && description->sys_register) {
        ZEVO_DSP_STATE state;
        fillRegisterState(&state);
        ZEVO_RESULT result = description->sys_register(&state);
        if (result != ZEVO_OK) {
            traceResult(result, ZEVO_SRC, __LINE__);
            if (node->mOwnsDescription)
                ZEVO_Memory_Free(description);
            ZEVO_Memory_Free(node);
            return result;
        }
    }
    if (hasSystemCallbacks && description->sys_mix) {
        bool locked = mSystem && mSystem->mCrit[ZEVO_CRIT_DSP_CONNECTION];
        if (locked)
            mSystem->enterCrit(ZEVO_CRIT_DSP_CONNECTION);
        mMixHookHead.addTail(&node->mMixHookNode);
        node->mInMixHook = node;
        if (locked)
            mSystem->leaveCrit(ZEVO_CRIT_DSP_CONNECTION);
    }

    node->mPluginList = list;
    node->mClass.mPluginHandle = mNextHandle++;
    mDSPHead.addTail(&node->mNode);
    if (node->mClass.mType >= 1 && node->mClass.mType < ZEVO_DSP_TYPE_TABLE_SIZE)
        mTypeTable[node->mClass.mType] = node;
    if (handle)
        *handle = node->mClass.mPluginHandle;
    return ZEVO_OK;
}

ZEVO_RESULT PluginFactory::registerOutput(const ZEVO_OUTPUT_DESCRIPTION* description, unsigned int* handle,
                                          PluginList* list, int outputType)
{
    if (!description)
        return ZEVO_ERR_INVALID_PARAM;
    if (description->apiversion != ZEVO_OUTPUT_PLUGIN_VERSION)
        return ZEVO_ERR_PLUGIN_VERSION;
    ZEVO_OUTPUT_DESCRIPTION full;
    memset(&full, 0, sizeof(full));
    memcpy(&full, description, ZEVO_OUTPUT_DESCRIPTION_PLAIN_SIZE);
    full.type = outputType;
    full.objectsize = (int)sizeof(Output);
    return registerOutputEx(&full, handle, list);
}

ZEVO_RESULT PluginFactory::registerOutputEx(const ZEVO_OUTPUT_DESCRIPTION* description, unsigned int* handle,
                                            PluginList* list)
{
    if (!description)
        return ZEVO_ERR_INVALID_PARAM;
    if (description->apiversion != ZEVO_OUTPUT_PLUGIN_VERSION)
        return ZEVO_ERR_PLUGIN_VERSION;
    OutputNode* node = (OutputNode*)ZEVO_Memory_Calloc(sizeof(OutputNode));
    if (!node)
        return ZEVO_ERR_MEMORY;
    new (&node->mNode) LinkedListNode();
    node->mNode.setData(node);
    memcpy(&node->mDescription, description, sizeof(ZEVO_OUTPUT_DESCRIPTION));
    node->mPluginList = list;
    node->mDescription.pluginhandle = mNextHandle++;
    mOutputHead.addTail(&node->mNode);
    if (handle)
        *handle = node->mDescription.pluginhandle;
    return ZEVO_OK;
}

ZEVO_RESULT PluginFactory::getNumCodecs(int* count)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    *count = mCodecHead.count();
    return ZEVO_OK;
}

ZEVO_RESULT PluginFactory::getNumDSPs(int* count)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    *count = mDSPHead.count();
    return ZEVO_OK;
}

ZEVO_RESULT PluginFactory::getNumOutputs(int* count)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    *count = mOutputHead.count();
    return ZEVO_OK;
}

ZEVO_RESULT PluginFactory::getCodecHandle(int index, unsigned int* handle)
{
    if (!handle || index < 0)
        return ZEVO_ERR_INVALID_PARAM;
    LinkedListNode* node = mCodecHead.getNodeAt(index);
    if (!node)
        return ZEVO_ERR_INVALID_PARAM;
    *handle = nodeData<CodecNode>(node)->mDescription.pluginhandle;
    return ZEVO_OK;
}

ZEVO_RESULT PluginFactory::getDSPHandle(int index, unsigned int* handle)
{
    if (!handle || index < 0)
        return ZEVO_ERR_INVALID_PARAM;
    LinkedListNode* node = mDSPHead.getNodeAt(index);
    if (!node)
        return ZEVO_ERR_INVALID_PARAM;
    *handle = nodeData<DSPNode>(node)->mClass.mPluginHandle;
    return ZEVO_OK;
}

ZEVO_RESULT PluginFactory::getOutputHandle(int index, unsigned int* handle)
{
    if (!handle || index < 0)
        return ZEVO_ERR_INVALID_PARAM;
    LinkedListNode* node = mOutputHead.getNodeAt(index);
    if (!node)
        return ZEVO_ERR_INVALID_PARAM;
    *handle = nodeData<OutputNode>(node)->mDescription.pluginhandle;
    return ZEVO_OK;
}

ZEVO_RESULT PluginFactory::getCodec(unsigned int handle, CodecNode** out)
{
    if (!out)
        return ZEVO_ERR_INVALID_PARAM;
    for (LinkedListNode* n = mCodecHead.getNext(); n != &mCodecHead; n = n->getNext()) {
        if (nodeData<CodecNode>(n)->mDescription.pluginhandle == handle) {
            *out = nodeData<CodecNode>(n);
            return ZEVO_OK;
        }
    }
    return ZEVO_ERR_PLUGIN_UNAVAILABLE;
}

ZEVO_RESULT PluginFactory::getDSP(unsigned int handle, DSPNode** out)
{
    if (!out)
        return ZEVO_ERR_INVALID_PARAM;
    for (LinkedListNode* n = mDSPHead.getNext(); n != &mDSPHead; n = n->getNext()) {
        if (nodeData<DSPNode>(n)->mClass.mPluginHandle == handle) {
            *out = nodeData<DSPNode>(n);
            return ZEVO_OK;
        }
    }
    return ZEVO_ERR_PLUGIN_UNAVAILABLE;
}

ZEVO_RESULT PluginFactory::getOutput(unsigned int handle, OutputNode** out)
{
    if (!out)
        return ZEVO_ERR_INVALID_PARAM;
    for (LinkedListNode* n = mOutputHead.getNext(); n != &mOutputHead; n = n->getNext()) {
        if (nodeData<OutputNode>(n)->mDescription.pluginhandle == handle) {
            *out = nodeData<OutputNode>(n);
            return ZEVO_OK;
        }
    }
    return ZEVO_ERR_PLUGIN_UNAVAILABLE;
}

OutputNode* PluginFactory::findOutputByType(int type)
{
    for (LinkedListNode* n = mOutputHead.getNext(); n != &mOutputHead; n = n->getNext()) {
        if (nodeData<OutputNode>(n)->mDescription.type == type)
            return nodeData<OutputNode>(n);
    }
    return nullptr;
}

ZEVO_RESULT PluginFactory::getDSPByType(int type, DSPNode** out)
{
    if (!out || type < 0 || type >= ZEVO_DSP_TYPE_TABLE_SIZE)
        return ZEVO_ERR_INVALID_PARAM;
    if (!mTypeTable[type])
        return ZEVO_ERR_PLUGIN_UNAVAILABLE;
    *out = mTypeTable[type];
    return ZEVO_OK;
}

PluginList* PluginFactory::findPluginList(unsigned int handle)
{
    DSPNode* dsp = nullptr;
    if (getDSP(handle, &dsp) == ZEVO_OK)
        return dsp->mPluginList;
    OutputNode* output = nullptr;
    if (getOutput(handle, &output) == ZEVO_OK)
        return output->mPluginList;
    CodecNode* codec = nullptr;
    if (getCodec(handle, &codec) == ZEVO_OK)
        return codec->mPluginList;
    return nullptr;
}

bool PluginFactory::isRegistered(unsigned int handle)
{
    DSPNode* dsp = nullptr;
    OutputNode* output = nullptr;
    CodecNode* codec = nullptr;
    return getDSP(handle, &dsp) == ZEVO_OK || getOutput(handle, &output) == ZEVO_OK
        || getCodec(handle, &codec) == ZEVO_OK;
}

ZEVO_RESULT PluginFactory::getNumNestedPlugins(unsigned int handle, int* count)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    PluginList* list = findPluginList(handle);
    // A handle that names no plug-in has nothing nested in it.
    if (!list && !isRegistered(handle))
        return ZEVO_ERR_PLUGIN_UNAVAILABLE;
    *count = list ? list->mCount : 1;
    return ZEVO_OK;
}

ZEVO_RESULT PluginFactory::getNestedPlugin(unsigned int handle, int index, unsigned int* nested)
{
    if (!nested)
        return ZEVO_ERR_INVALID_PARAM;
    PluginList* info = findPluginList(handle);
    if (!info && !isRegistered(handle))
        return ZEVO_ERR_PLUGIN_UNAVAILABLE;
    if (!info) {
        if (!ZEVO_ASSERT(index == 0))
            return ZEVO_ERR_INVALID_PARAM;
        *nested = handle;
        return ZEVO_OK;
    }
    if (!ZEVO_ASSERT(index >= 0))
        return ZEVO_ERR_INVALID_PARAM;
    if (!ZEVO_ASSERT(index < info->mCount))
        return ZEVO_ERR_INVALID_PARAM;
    *nested = info->mHandles[index];
    return ZEVO_OK;
}

ZEVO_RESULT PluginFactory::unloadPlugin(unsigned int handle, bool force)
{
    PluginList* list = findPluginList(handle);
    if (!list) {
        ZEVO_RESULT result = unloadDescription(handle, force);
        if (result != ZEVO_OK)
            traceResult(result, ZEVO_SRC, __LINE__);
        return result;
    }
    if (list->mHandles[0] != handle)
        return ZEVO_OK;
    for (int i = list->mCount - 1; i >= 0; i--) {
        if (!list->mHandles[i])
            continue;
        ZEVO_RESULT result = unloadDescription(list->mHandles[i], force);
        if (result != ZEVO_OK) {
            traceResult(result, ZEVO_SRC, __LINE__);
            return result;
        }
        list->mHandles[i] = 0;
    }
    ZEVO_Memory_Free(list);
    return ZEVO_OK;
}

ZEVO_RESULT PluginFactory::unloadDescription(unsigned int handle, bool force)
{
    OutputNode* output = nullptr;
    if (getOutput(handle, &output) == ZEVO_OK) {
        if (output->mDescription.library)
            ZEVO_OS_Library_Free(output->mDescription.library);
        output->mNode.removeNode();
        ZEVO_Memory_Free(output);
        return ZEVO_OK;
    }
    CodecNode* codec = nullptr;
    if (getCodec(handle, &codec) == ZEVO_OK) {
        if (codec->mDescription.library)
            ZEVO_OS_Library_Free(codec->mDescription.library);
        codec->mNode.removeNode();
        ZEVO_Memory_Free(codec);
        return ZEVO_OK;
    }
    DSPNode* dsp = nullptr;
    if (getDSP(handle, &dsp) == ZEVO_OK) {
        if (dsp->mUnitCount != 0 && !force)
            return ZEVO_ERR_DSP_IN_GRAPH;
        ZEVO_DSP_DESCRIPTION* description = dsp->mClass.mDescription;
        if (description && description->sdkversion > 105 && description->sys_deregister) {
            ZEVO_DSP_STATE state;
            fillRegisterState(&state);
            ZEVO_RESULT result = description->sys_deregister(&state);
            if (result != ZEVO_OK) {
                traceResult(result, ZEVO_SRC, __LINE__);
                return result;
            }
        }
        if (dsp->mInMixHook) {
            bool locked = mSystem && mSystem->mCrit[ZEVO_CRIT_DSP_CONNECTION];
            if (locked)
                mSystem->enterCrit(ZEVO_CRIT_DSP_CONNECTION);
            dsp->mMixHookNode.removeNode();
            dsp->mInMixHook = nullptr;
            if (locked)
                mSystem->leaveCrit(ZEVO_CRIT_DSP_CONNECTION);
        }
        int type = dsp->mClass.mType;
        if (type >= 1 && type < ZEVO_DSP_TYPE_TABLE_SIZE && mTypeTable[type] == dsp)
            mTypeTable[type] = nullptr;
        if (dsp->mClass.mLibrary)
            ZEVO_OS_Library_Free(dsp->mClass.mLibrary);
        dsp->mNode.removeNode();
        if (dsp->mOwnsDescription)
            ZEVO_Memory_Free(dsp->mClass.mDescription);
        ZEVO_Memory_Free(dsp);
        return ZEVO_OK;
    }
    return ZEVO_OK;
}

ZEVO_RESULT PluginFactory::createOutput(const ZEVO_OUTPUT_DESCRIPTION* description, Output** out)
{
    if (!ZEVO_ASSERT(description))
        return ZEVO_ERR_INVALID_PARAM;
    if (!ZEVO_ASSERT(out))
        return ZEVO_ERR_INVALID_PARAM;
    int size = description->objectsize > (int)sizeof(Output) ? description->objectsize : (int)sizeof(Output);
    void* raw = ZEVO_Memory_Calloc((size_t)size + 16);
    if (!raw) {
        *out = nullptr;
        return ZEVO_ERR_MEMORY;
    }
    void* aligned = (void*)(((uintptr_t)raw + 15) & ~(uintptr_t)15);
    Output* output = new (aligned) Output();
    output->mRawMemory = raw;
    memcpy(&output->mDescription, description, sizeof(ZEVO_OUTPUT_DESCRIPTION));
    output->mSystem = mSystem;
    output->mState.log = (ZEVO_OUTPUT_LOG)debugLog;
    *out = output;
    return ZEVO_OK;
}

} // namespace Zevo
