// Settings and queries of an engine instance.
#include "zevo_channeli.h"
#include "zevo_debug.h"
#include "zevo_os_misc.h"
#include "zevo_output.h"
#include "zevo_pluginfactory.h"
#include "zevo_string.h"
#include "zevo_systemi.h"

#include <math.h>
#include <string.h>

namespace Zevo {

// Holds the setters and getters of an engine instance: advanced settings, output format, file
// callbacks, 3D listeners, usage figures and plugin queries. Setters check the caller's values and
// store them in members of SystemI, and getters copy those members out. The advanced settings
// travel as a record whose cbSize tells how much of it the caller knows, so both directions copy
// just that many bytes and treat the pointers in it apart. The plugin calls run initPlugins first
// and then go through mPluginFactory.
ZEVO_RESULT SystemI::setAdvancedSettings(ZEVO_ADVANCEDSETTINGS* s)
{
    if (!s)
        return ZEVO_ERR_INVALID_PARAM;
    const int fullSize = (int)sizeof(ZEVO_ADVANCEDSETTINGS);
    // Three older record sizes are taken beside the current one. The size also sets how many bytes
    // are copied below, so an unknown value is refused before any other field is looked at.
    if (s->cbSize != 112 && s->cbSize != 116 && s->cbSize != 120 && s->cbSize != fullSize) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "SystemI::setAdvancedSettings",
                 "Advanced settings has invalid cbSize = %d. Must be set to sizeof(ZEVO_ADVANCEDSETTINGS).\n",
                 s->cbSize);
        return ZEVO_ERR_INVALID_PARAM;
    }
    const int pools[] = { s->adpcmCodecPoolSize, s->mpegCodecPoolSize, s->reservedCodecPoolSizeA,
                          s->pcmCodecPoolSize, s->vorbisCodecPoolSize, s->reservedCodecPoolSizeB,
                          s->zadpcmCodecPoolSize };
    // The cast turns a negative size into a huge one, so one comparison covers both ends: -1
    // becomes 4294967295 and is refused, while 0 and 65535 pass.
    for (int pool : pools)
        if ((unsigned int)pool > 65535u)
            return ZEVO_ERR_INVALID_PARAM;
    if (!isfinite(s->virtualVolumeThreshold))
        return ZEVO_ERR_INVALID_FLOAT;
    // 0 or a negative frequency asks for the value in force, which is also written into the
    // caller's record. A frequency of 5 is refused, 10 and 22050 pass.
    if (s->distanceFilterFrequency < 0.0001f)
        s->distanceFilterFrequency = mAdvancedSettings.distanceFilterFrequency;
    else if (s->distanceFilterFrequency < 10.0f || s->distanceFilterFrequency > 22050.0f)
        return ZEVO_ERR_INVALID_PARAM;
    // -1 is let through as a special value outside the range 0 to 1. The comparison is exact, so
    // -0.5 is refused.
    if (s->virtualVolumeThreshold != -1.0f && (s->virtualVolumeThreshold < 0.0f || s->virtualVolumeThreshold > 1.0f))
        return ZEVO_ERR_INVALID_PARAM;
    // The casts refuse negative values here too. The limit of 32 also bounds the copy of the
    // speaker map at the end.
    if ((unsigned int)s->asioChannelCount > 32u || (unsigned int)s->mixBufferPoolSize > 65535u
        || (unsigned int)s->defaultResampler > 4u || (unsigned int)s->reverb3DSlot > 3u)
        return ZEVO_ERR_INVALID_PARAM;
    // Only the full record carries the bind address; the engine stores it in a buffer of its own.
    const bool hasBindAddress = s->cbSize == fullSize;
    const char* bindAddress = hasBindAddress ? s->profilerBindAddress : nullptr;
    // The buffer must hold the closing zero as well, so a text exactly as long as the buffer is
    // already too long.
    if (bindAddress && strlen(bindAddress) >= sizeof(mProfilerBindAddress))
        return ZEVO_ERR_INVALID_PARAM;

    // From here on nothing is refused. Fields left at 0, and a decode buffer time out of range,
    // are filled in from the stored settings, so the copy below keeps the old values and the
    // caller can read back what applies.
    if (s->streamDecodeBufferMs < 1 || s->streamDecodeBufferMs > 30000)
        s->streamDecodeBufferMs = mAdvancedSettings.streamDecodeBufferMs;
    if (!s->streamThreadStackSize)
        s->streamThreadStackSize = mAdvancedSettings.streamThreadStackSize;
    if (!s->nonBlockingThreadStackSize)
        s->nonBlockingThreadStackSize = mAdvancedSettings.nonBlockingThreadStackSize;
    if (!s->mixerThreadStackSize)
        s->mixerThreadStackSize = mAdvancedSettings.mixerThreadStackSize;
    if (!s->mixBufferPoolSize)
        s->mixBufferPoolSize = mAdvancedSettings.mixBufferPoolSize;
    if (!s->defaultResampler)
        s->defaultResampler = mAdvancedSettings.defaultResampler;

    // Only the declared bytes are replaced: a record of 112 bytes leaves everything from offset
    // 112 on as it was stored before.
    memcpy(&mAdvancedSettings, s, (size_t)s->cbSize);
    // The stored record always knows its own full size.
    mAdvancedSettings.cbSize = (int)sizeof(ZEVO_ADVANCEDSETTINGS);
    if (hasBindAddress) {
        // The caller may hand back the text read from this instance: then it is already in place.
        if (bindAddress != mProfilerBindAddress)
            stringCopy(mProfilerBindAddress, bindAddress ? bindAddress : "", (int)sizeof(mProfilerBindAddress));
        // The copy has put the caller's pointer into the stored record. It is replaced by the
        // instance's own buffer, so the caller need not keep its text alive; an empty text is
        // stored as null.
        mAdvancedSettings.profilerBindAddress = mProfilerBindAddress[0] ? mProfilerBindAddress : nullptr;
    }
    // A null list keeps the map of an earlier call.
    if (s->asioSpeakerMap)
        memcpy(mASIOSpeakerMap, s->asioSpeakerMap, sizeof(int) * (size_t)s->asioChannelCount);
    return ZEVO_OK;
}

// Fills the caller's record up to its own cbSize, which must be set before the call.
// asioSpeakerMap and asioChannelCount are inputs too: they give a buffer for the map and the
// number of entries to write. Sizes down to 52 are taken here, smaller than setAdvancedSettings
// accepts.
ZEVO_RESULT SystemI::getAdvancedSettings(ZEVO_ADVANCEDSETTINGS* s)
{
    if (!s)
        return ZEVO_ERR_INVALID_PARAM;
    // 52 to 120 in steps of 4 (the older records), or the whole record; a size that would end inside the
    // bind address pointer is refused.
    const bool olderSize = s->cbSize >= 52 && s->cbSize <= 120 && (s->cbSize % 4) == 0;
    if (!olderSize && s->cbSize != (int)sizeof(ZEVO_ADVANCEDSETTINGS)) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "SystemI::getAdvancedSettings",
                 "Advanced settings has invalid cbSize = %d. Must be set to sizeof(ZEVO_ADVANCEDSETTINGS).\n",
                 s->cbSize);
        return ZEVO_ERR_INVALID_PARAM;
    }
    // This is still the count that the caller brought. It becomes the length of the copy into the
    // caller's list, so it is bounded first.
    if ((unsigned int)s->asioChannelCount > 32u)
        return ZEVO_ERR_INVALID_PARAM;
    // Both fields are overwritten by the copy below, so they are saved here.
    int size = s->cbSize;
    int count = s->asioChannelCount;
    // A short record may end before the list pointer: read and restore it only when it is there.
    bool hasMap = size >= (int)(offsetof(ZEVO_ADVANCEDSETTINGS, asioSpeakerMap) + sizeof(int*));
    int* map = hasMap ? s->asioSpeakerMap : nullptr;
    memcpy(s, &mAdvancedSettings, (size_t)size);
    // The stored cbSize is that of the full record; the caller gets its own size back.
    s->cbSize = size;
    if (hasMap)
        s->asioSpeakerMap = map;
    // After the copy this field holds the stored count. It is looked at only if the record reaches
    // that far.
    if (size > (int)offsetof(ZEVO_ADVANCEDSETTINGS, asioChannelCount) && s->asioChannelCount > 32)
        s->asioChannelCount = 32;
    // The caller's count rules here, not the stored one: a caller that brought 8 gets 8 entries,
    // even if 2 channels are set.
    if (map)
        memcpy(map, mASIOSpeakerMap, sizeof(int) * (size_t)count);
    return ZEVO_OK;
}

// Sets the format while the engine is not yet initialized. All checks come before the first write,
// so a refused call leaves the old format whole. A rate of 0 keeps the present one.
ZEVO_RESULT SystemI::setSoftwareFormat(int sampleRate, int speakerMode, int numRawSpeakers)
{
    if (mInitialized)
        return ZEVO_ERR_AFTER_INIT;
    if (sampleRate != 0 && (sampleRate < 8000 || sampleRate > 192000))
        return ZEVO_ERR_INVALID_PARAM;
    if (speakerMode < 0 || speakerMode >= ZEVO_SPEAKERMODE_MAX)
        return ZEVO_ERR_INVALID_PARAM;
    // No table knows the width of raw mode, so the caller has to give it.
    if (speakerMode == ZEVO_SPEAKERMODE_RAW && numRawSpeakers == 0)
        return ZEVO_ERR_INVALID_PARAM;
    if (numRawSpeakers > ZEVO_MAX_CHANNEL_WIDTH)
        return ZEVO_ERR_TOO_MANY_CHANNELS;
    if (numRawSpeakers < 0)
        return ZEVO_ERR_INVALID_PARAM;
    if (sampleRate)
        mSampleRate = sampleRate;
    mSpeakerMode = speakerMode;
    // The table gives 0 for the default mode; setSpeakerModeInternal takes the real count from the
    // output when it is given that mode.
    mSpeakerModeChannels = speakerMode == ZEVO_SPEAKERMODE_RAW ? numRawSpeakers : getChannelsFromSpeakerMode(speakerMode);
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::getDSPBufferSize(unsigned int* bufferLength, int* numBuffers)
{
    if (bufferLength)
        *bufferLength = mDSPBlockSize;
    // Number of whole blocks in the buffer: a length of 4096 with blocks of 1024 gives 4.
    if (numBuffers)
        *numBuffers = (int)(mDSPBufferLength / mDSPBlockSize);
    return ZEVO_OK;
}

// Installs the user's file callbacks as a set or not at all. Open and close are needed, plus one
// complete pair: read with seek, or async read with async cancel. Anything less clears the set and
// still returns ZEVO_OK, so passing nulls turns the user file system off.
ZEVO_RESULT SystemI::setFileSystem(void* userOpen, void* userClose, void* userRead, void* userSeek,
                                   void* userAsyncRead, void* userAsyncCancel, int blockAlign)
{
    bool syncPair = userRead && userSeek;
    bool asyncPair = userAsyncRead && userAsyncCancel;
    if (!userOpen || !userClose || (!syncPair && !asyncPair)) {
        memset(mUserFileCallbacks, 0, sizeof(mUserFileCallbacks));
        mUseUserFileSystem = false;
    } else {
        void* callbacks[6] = { userOpen, userClose, userRead, userSeek, userAsyncRead, userAsyncCancel };
        memcpy(mUserFileCallbacks, callbacks, sizeof(callbacks));
        mUseUserFileSystem = true;
    }
    // Applies on both branches. A negative value keeps the alignment in force, while 0 is stored.
    if (blockAlign >= 0)
        mFileBlockAlign = blockAlign;
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale)
{
    if (dopplerScale)
        *dopplerScale = mDopplerScale;
    if (distanceFactor)
        *distanceFactor = mDistanceFactor;
    if (rolloffScale)
        *rolloffScale = mRolloffScale;
    return ZEVO_OK;
}

// The count does not limit which listeners can be set: set3DListenerAttributes takes any index
// below ZEVO_MAX_LISTENERS.
ZEVO_RESULT SystemI::set3DNumListeners(int count)
{
    if (count < 1 || count > ZEVO_MAX_LISTENERS)
        return ZEVO_ERR_INVALID_PARAM;
    mNumListeners = count;
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::get3DNumListeners(int* count)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    *count = mNumListeners;
    return ZEVO_OK;
}

namespace {

bool finite3(const ZEVO_VECTOR& v) { return isfinite(v.x) && isfinite(v.y) && isfinite(v.z); }

bool same3(const ZEVO_VECTOR& a, const ZEVO_VECTOR& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool unitLength(const ZEVO_VECTOR& v)
{
    float sq = v.x * v.x + v.y * v.y + v.z * v.z;
    return sq >= 0.9f && sq <= 1.1f;
}

} // namespace

// Updates the vectors that are passed, leaves the others as they are, then derives mRight from the
// stored forward and up. mRotated and mMoved are raised on a change and not cleared here.
ZEVO_RESULT SystemI::set3DListenerAttributes(int listener, const ZEVO_VECTOR* position, const ZEVO_VECTOR* velocity,
                                             const ZEVO_VECTOR* forward, const ZEVO_VECTOR* up)
{
    if ((unsigned int)listener >= ZEVO_MAX_LISTENERS)
        return ZEVO_ERR_INVALID_PARAM;
    Listener& l = mListener[listener];
    if (forward) {
        // Tested before the length, because a NaN would fail that test too and be reported as a
        // bad vector instead of a bad float.
        if (!finite3(*forward))
            return ZEVO_ERR_INVALID_FLOAT;
        if (!unitLength(*forward))
            return ZEVO_ERR_INVALID_VECTOR;
        if (!same3(*forward, l.mForward))
            l.mRotated = 1;
        // The old direction must be saved before the next line overwrites it.
        l.mLastForward = l.mForward;
        l.mForward = *forward;
    }
    if (up) {
        if (!finite3(*up))
            return ZEVO_ERR_INVALID_FLOAT;
        if (!unitLength(*up))
            return ZEVO_ERR_INVALID_VECTOR;
        if (!same3(*up, l.mUp))
            l.mRotated = 1;
        l.mLastUp = l.mUp;
        l.mUp = *up;
    }
    if (position) {
        if (!finite3(*position))
            return ZEVO_ERR_INVALID_FLOAT;
        if (!same3(*position, l.mLastPosition))
            l.mMoved = 1;
        l.mPosition = *position;
        l.mLastPosition = *position;
    }
    if (velocity) {
        if (!finite3(*velocity))
            return ZEVO_ERR_INVALID_FLOAT;
        if (!same3(*velocity, l.mLastVelocity))
            l.mMoved = 1;
        l.mLastVelocity = l.mVelocity;
        l.mVelocity = *velocity;
    }

    // Copies, because the mirroring below must not reach the stored vectors:
    // get3DListenerAttributes returns them in the caller's own handedness.
    ZEVO_VECTOR f = l.mForward;
    ZEVO_VECTOR u = l.mUp;
    // Mirroring z brings right-handed input into the left-handed form used for mRight. A
    // right-handed forward of (0, 0, -1) becomes (0, 0, 1).
    if (mFlags & ZEVO_INIT_3D_RIGHTHANDED) {
        f.z = -f.z;
        u.z = -u.z;
    }
    // Measures the stored pair, so a single new vector is held against the other one from before:
    // forward (0, 1, 0) with up (0, 1, 0) gives 1 and is refused. To turn both, pass both in one
    // call. For unit vectors, 0.01 allows about 0.6 degrees off a right angle.
    float dot = f.x * u.x + f.y * u.y + f.z * u.z;
    if (fabsf(dot) > 0.01f)
        return ZEVO_ERR_INVALID_VECTOR;
    // Cross product of up and forward: up (0, 1, 0) and forward (0, 0, 1) give (1, 0, 0).
    l.mRight = { u.y * f.z - u.z * f.y, u.z * f.x - u.x * f.z, u.x * f.y - u.y * f.x };
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::get3DListenerAttributes(int listener, ZEVO_VECTOR* position, ZEVO_VECTOR* velocity,
                                             ZEVO_VECTOR* forward, ZEVO_VECTOR* up)
{
    if ((unsigned int)listener >= ZEVO_MAX_LISTENERS)
        return ZEVO_ERR_INVALID_PARAM;
    const Listener& l = mListener[listener];
    if (position)
        *position = l.mPosition;
    if (velocity)
        *velocity = l.mVelocity;
    if (forward)
        *forward = l.mForward;
    if (up)
        *up = l.mUp;
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::getCPUUsage(float* dsp, float* stream, float* geometry, float* update, float* total)
{
    // The results of the meters are not checked; a meter that writes nothing counts as 0.
    float usage[4] = {};
    mDSPTimeMeter.getUsage(&usage[0]);
    mStreamTimeMeter.getUsage(&usage[1]);
    mGeometryTimeMeter.getUsage(&usage[2]);
    mUpdateTimeMeter.getUsage(&usage[3]);
    if (dsp)
        *dsp = usage[0];
    if (stream)
        *stream = usage[1];
    if (geometry)
        *geometry = usage[2];
    if (update)
        *update = usage[3];
    // The sum covers all four meters, even those whose own pointer is null.
    if (total)
        *total = usage[0] + usage[1] + usage[2] + usage[3];
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::getFileUsage(long long* sampleBytesRead, long long* streamBytesRead, long long* otherBytesRead)
{
    // Counted by the threads that read (stream, file, loaders) while any thread asks, without a lock.
    if (sampleBytesRead)
        *sampleBytesRead = (long long)__atomic_load_n(&mFileUsage[0], __ATOMIC_RELAXED);
    if (streamBytesRead)
        *streamBytesRead = (long long)__atomic_load_n(&mFileUsage[1], __ATOMIC_RELAXED);
    if (otherBytesRead)
        *otherBytesRead = (long long)__atomic_load_n(&mFileUsage[2], __ATOMIC_RELAXED);
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::getVersion(unsigned int* version)
{
    if (!version)
        return ZEVO_ERR_INVALID_PARAM;
    *version = ZEVO_VERSION;
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::getMasterChannelGroup(ChannelGroupI** group)
{
    if (!group)
        return ZEVO_ERR_INVALID_PARAM;
    *group = mMasterChannelGroup;
    // Before the master group exists the caller gets null together with the error.
    return mMasterChannelGroup ? ZEVO_OK : ZEVO_ERR_NOT_STARTED;
}

ZEVO_RESULT SystemI::getNumPlugins(int type, int* count)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    // Has to come first, because mPluginFactory is used right after it without a test. The other
    // plugin calls keep the same order.
    ZEVO_CHECK_RESULT(initPlugins());
    switch (type) {
    case ZEVO_PLUGINTYPE_OUTPUT:
        return mPluginFactory->getNumOutputs(count);
    case ZEVO_PLUGINTYPE_CODEC:
        return mPluginFactory->getNumCodecs(count);
    case ZEVO_PLUGINTYPE_DSP:
        return mPluginFactory->getNumDSPs(count);
    default:
        return ZEVO_ERR_INVALID_PARAM;
    }
}

ZEVO_RESULT SystemI::getPluginHandle(int type, int index, unsigned int* handle)
{
    if (!handle)
        return ZEVO_ERR_INVALID_PARAM;
    ZEVO_CHECK_RESULT(initPlugins());
    switch (type) {
    case ZEVO_PLUGINTYPE_OUTPUT:
        return mPluginFactory->getOutputHandle(index, handle);
    case ZEVO_PLUGINTYPE_CODEC:
        return mPluginFactory->getCodecHandle(index, handle);
    case ZEVO_PLUGINTYPE_DSP:
        return mPluginFactory->getDSPHandle(index, handle);
    default:
        return ZEVO_ERR_INVALID_PARAM;
    }
}

// The caller does not say which kind of plugin the handle belongs to, so the factory is asked for
// an output, then a codec, then a DSP. Only ZEVO_ERR_PLUGIN_UNAVAILABLE moves the search on;
// another error ends it.
ZEVO_RESULT SystemI::getPluginInfo(unsigned int handle, int* type, char* name, int nameLength, unsigned int* version)
{
    ZEVO_CHECK_RESULT(initPlugins());
    const char* pluginName = nullptr;
    unsigned int pluginVersion = 0;
    int pluginType = 0;
    OutputNode* output = nullptr;
    ZEVO_RESULT result = mPluginFactory->getOutput(handle, &output);
    if (result == ZEVO_OK) {
        pluginType = ZEVO_PLUGINTYPE_OUTPUT;
        pluginName = output->mDescription.name;
        pluginVersion = output->mDescription.version;
    } else if (result == ZEVO_ERR_PLUGIN_UNAVAILABLE) {
        CodecNode* codec = nullptr;
        result = mPluginFactory->getCodec(handle, &codec);
        if (result == ZEVO_OK) {
            pluginType = ZEVO_PLUGINTYPE_CODEC;
            pluginName = codec->mDescription.name;
            pluginVersion = codec->mDescription.version;
        } else if (result == ZEVO_ERR_PLUGIN_UNAVAILABLE) {
            DSPNode* dsp = nullptr;
            result = mPluginFactory->getDSP(handle, &dsp);
            if (result == ZEVO_OK) {
                pluginType = ZEVO_PLUGINTYPE_DSP;
                // The class name wins over the name in the description. A class may have neither,
                // which gives an empty name and, without a description, version 0.
                pluginName = dsp->mClass.mName ? dsp->mClass.mName
                                               : (dsp->mClass.mDescription ? dsp->mClass.mDescription->name : "");
                pluginVersion = dsp->mClass.mDescription ? dsp->mClass.mDescription->version : 0;
            }
        }
    }
    // Nothing has been written to the caller yet, so a failed lookup leaves its variables
    // untouched.
    ZEVO_CHECK_RESULT(result);
    if (type)
        *type = pluginType;
    if (name && nameLength > 0)
        stringCopy(name, pluginName ? pluginName : "", nameLength);
    if (version)
        *version = pluginVersion;
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::getNestedPlugin(unsigned int handle, int index, unsigned int* nested)
{
    ZEVO_CHECK_RESULT(initPlugins());
    return mPluginFactory->getNestedPlugin(handle, index, nested);
}

ZEVO_RESULT SystemI::getNumNestedPlugins(unsigned int handle, int* count)
{
    ZEVO_CHECK_RESULT(initPlugins());
    return mPluginFactory->getNumNestedPlugins(handle, count);
}

ZEVO_RESULT SystemI::loadPlugin(const char* fileName, unsigned int* handle, unsigned int priority)
{
    // Cleared before anything can fail, so that an error from initPlugins leaves 0 rather than an
    // old handle.
    if (handle)
        *handle = 0;
    ZEVO_CHECK_RESULT(initPlugins());
    return mPluginFactory->loadPlugin(fileName, handle, priority);
}

ZEVO_RESULT SystemI::unloadPlugin(unsigned int handle)
{
    ZEVO_CHECK_RESULT(initPlugins());
    return mPluginFactory->unloadPlugin(handle, false);
}

// Registers a DSP from its description, unless one with the same name is already known to the
// factory; that case returns ZEVO_ERR_DSP_IN_GRAPH.
ZEVO_RESULT SystemI::registerDSP(const ZEVO_DSP_DESCRIPTION* description, unsigned int* handle)
{
    if (!description)
        return ZEVO_ERR_INVALID_PARAM;
    if (handle)
        *handle = 0;
    ZEVO_CHECK_RESULT(initPlugins());
    int count = 0;
    // If this fails, count stays 0 and the search for duplicates is skipped.
    mPluginFactory->getNumDSPs(&count);
    for (int i = 0; i < count; i++) {
        unsigned int existing = 0;
        DSPNode* node = nullptr;
        if (mPluginFactory->getDSPHandle(i, &existing) == ZEVO_OK && mPluginFactory->getDSP(existing, &node) == ZEVO_OK
            && node->mClass.mDescription && stringCompare(node->mClass.mDescription->name, description->name) == 0)
            return ZEVO_ERR_DSP_IN_GRAPH;
    }
    DSPClassDescription wrapper;
    // Only the object size is set; the rest of the wrapper must read as zero, not as stack
    // contents.
    memset(&wrapper, 0, sizeof(wrapper));
    wrapper.mObjectSize = gDSPUnitObjectSize;
    return mPluginFactory->registerDSPEx(&wrapper, description, handle);
}

// Hands out the pointer held by the plugin's node, not a copy. It can be null for a class without
// a description.
ZEVO_RESULT SystemI::getDSPInfoByPlugin(unsigned int handle, const ZEVO_DSP_DESCRIPTION** description)
{
    if (!description)
        return ZEVO_ERR_INVALID_PARAM;
    ZEVO_CHECK_RESULT(initPlugins());
    DSPNode* node = nullptr;
    ZEVO_CHECK_RESULT(mPluginFactory->getDSP(handle, &node));
    *description = node->mClass.mDescription;
    return ZEVO_OK;
}

} // namespace Zevo
