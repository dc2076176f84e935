/*
 * Hosts VST 2 effects as units of the engine's DSP graph. Registration turns a loaded effect into
 * a description with its name and parameters; a unit created from that description opens the
 * effect, sets it up and switches it on. Processing takes interleaved frames, splits or folds them
 * into separate channel buffers, runs the effect in chunks of at most FRAMES frames and
 * interleaves the result again. The channel buffers belong to one block per system, which the
 * first unit allocates, all units share and the last one released frees. The vector helpers at the
 * top handle whole groups of frames, and their callers finish the remainder.
 */
#include "zevo_dsp_vstplugin.h"

#include "zevo_debug.h"
#include "zevo_dsp_systemunit.h"
#include "zevo_kernels.h"
#include "zevo_memory.h"
#include "zevo_pan.h"
#include "zevo_pluginfactory.h"
#include "zevo_string.h"
#include "zevo_systemi.h"

#include <new>
#include <immintrin.h>
#include <strings.h>
#include <string.h>

namespace Zevo {

namespace {

// The instance is held as a DSPI pointer, so the cast goes through DSPI to let the compiler adjust
// the address for the derived class.
DSPVSTPlugin* unitOf(ZEVO_DSP_STATE* state) { return (DSPVSTPlugin*)(DSPI*)state->instance; }

ZEVO_RESULT sCreate(ZEVO_DSP_STATE* state) { return unitOf(state)->createInternal(); }
// Release goes to the VST-specific method, which also leaves the unit list and the shared buffers.
ZEVO_RESULT sRelease(ZEVO_DSP_STATE* state) { return unitOf(state)->releaseInternalVST(); }
ZEVO_RESULT sReset(ZEVO_DSP_STATE* state) { return unitOf(state)->resetInternal(); }
ZEVO_RESULT sProcess(ZEVO_DSP_STATE* state, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in,
                     ZEVO_DSP_BUFFER_ARRAY* out, int, ZEVO_DSP_PROCESS_OPERATION op)
{
    return unitOf(state)->process(length, in, out, op);
}
ZEVO_RESULT sSetFloat(ZEVO_DSP_STATE* state, int index, float value)
{
    return unitOf(state)->setParameterFloatVST(index, value);
}
ZEVO_RESULT sGetFloat(ZEVO_DSP_STATE* state, int index, float* value, char* text)
{
    return unitOf(state)->getParameterFloatVST(index, value, text);
}
ZEVO_RESULT sHook(ZEVO_DSP_STATE* state, unsigned int event, void* first, void* second)
{
    return unitOf(state)->hook(event, first, second);
}

// Templates shared by all hosted effects. registerEffect changes copies of them, so values of one
// effect don't reach the next registration.
ZEVO_DSP_DESCRIPTION sDescription;
DSPClassDescription sClass;
bool sBuilt = false;

// Fills the templates on the first call and returns at once on later ones. Both
// getClassDescription and registerEffect call it, so neither depends on the other having run. No
// parameters are given here, since they differ from effect to effect and registerEffect adds them.
void buildDescription()
{
    if (sBuilt)
        return;
    describeSystemUnit(&sDescription, &sClass, "Zevo VST Host", 0x20000, nullptr, 0, (int)sizeof(DSPVSTPlugin),
                       ZEVO_DSP_TYPE_PLUGIN_HOST, DSP_HOOK_UPDATE | DSP_HOOK_EDITOR | DSP_HOOK_GET_INFO, sHook, 110);
    sDescription.create = sCreate;
    sDescription.release = sRelease;
    sDescription.reset = sReset;
    sDescription.process = sProcess;
    sDescription.setparameterfloat = sSetFloat;
    sDescription.getparameterfloat = sGetFloat;
    sBuilt = true;
}

// Calls the effect's dispatcher with defaults for the arguments an opcode doesn't use. An effect
// without a dispatcher yields 0, and a buffer passed in ptr then stays as the caller prepared it,
// which is why callers clear theirs first.
intptr_t send(Vst2Effect* effect, int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
              float opt = 0.0f)
{
    return effect->dispatcher ? effect->dispatcher(effect, opcode, index, value, ptr, opt) : 0;
}

/// The library's file name without its folder and a final ".dll" or ".so".
void fileNameOf(const char* path, char* out, int capacity)
{
    // Both separators count, so the name starts after the last slash or backslash, whichever comes
    // later. "/fx/Echo.DLL" becomes "Echo".
    const char* name = path;
    for (const char* p = path; *p; p++)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    stringCopy(out, name, capacity);
    const int length = stringLength(out);
    static const char* const suffixes[] = {".dll", ".so"};
    for (const char* suffix : suffixes) {
        const int n = (int)strlen(suffix);
        // The length test keeps the pointer from landing before the buffer for names shorter than
        // the suffix. Case is ignored, and the loop stops after one match, so "a.so.dll" becomes
        // "a.so" and not "a".
        if (length >= n && strcasecmp(out + length - n, suffix) == 0) {
            out[length - n] = 0;
            break;
        }
    }
}

/// Stereo frames into two channel buffers and back: the host's common case, sixteen frames at a time (two AVX
/// registers per channel where the processor has AVX), the last frames one by one.
__attribute__((target("avx"))) unsigned int splitStereoAvx(const float* src, float* left, float* right, unsigned int n)
{
    // Returns the number of frames converted, a multiple of 8, for the caller to continue from.
    // With n = 110, the first loop does 96 frames, the second 8, and 6 are left over.
    size_t f = 0;
    for (; f + 16 <= n; f += 16) {
        const __m256 a = _mm256_loadu_ps(src + 2 * f), b = _mm256_loadu_ps(src + 2 * f + 8);
        const __m256 c = _mm256_loadu_ps(src + 2 * f + 16), d = _mm256_loadu_ps(src + 2 * f + 24);
        // AVX shuffles work within 128-bit halves, so the halves are regrouped first: low holds
        // frames 0, 1, 4 and 5, high holds 2, 3, 6 and 7. Picking the even elements of both then
        // gives left samples 0 to 7 in order, and the odd ones give the right samples. Without the
        // regrouping, frames 2 and 3 would change places with 4 and 5.
        const __m256 low = _mm256_permute2f128_ps(a, b, 0x20), high = _mm256_permute2f128_ps(a, b, 0x31);
        const __m256 low2 = _mm256_permute2f128_ps(c, d, 0x20), high2 = _mm256_permute2f128_ps(c, d, 0x31);
        _mm256_storeu_ps(left + f, _mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm256_storeu_ps(right + f, _mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
        _mm256_storeu_ps(left + f + 8, _mm256_shuffle_ps(low2, high2, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm256_storeu_ps(right + f + 8, _mm256_shuffle_ps(low2, high2, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    for (; f + 8 <= n; f += 8) {
        const __m256 a = _mm256_loadu_ps(src + 2 * f), b = _mm256_loadu_ps(src + 2 * f + 8);
        const __m256 low = _mm256_permute2f128_ps(a, b, 0x20), high = _mm256_permute2f128_ps(a, b, 0x31);
        _mm256_storeu_ps(left + f, _mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm256_storeu_ps(right + f, _mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    return (unsigned int)f;
}

// The reverse of splitStereoAvx, with the same kind of return value. Here the half-register step
// comes last: the unpacks leave frames 0, 1, 4, 5 in low and 2, 3, 6, 7 in high, and the permutes
// put 0 to 3 in the first store and 4 to 7 in the second.
__attribute__((target("avx"))) unsigned int joinStereoAvx(const float* left, const float* right, float* dst,
                                                           unsigned int n)
{
    size_t f = 0;
    for (; f + 16 <= n; f += 16) {
        const __m256 l = _mm256_loadu_ps(left + f), r = _mm256_loadu_ps(right + f);
        const __m256 l2 = _mm256_loadu_ps(left + f + 8), r2 = _mm256_loadu_ps(right + f + 8);
        const __m256 low = _mm256_unpacklo_ps(l, r), high = _mm256_unpackhi_ps(l, r);
        const __m256 low2 = _mm256_unpacklo_ps(l2, r2), high2 = _mm256_unpackhi_ps(l2, r2);
        _mm256_storeu_ps(dst + 2 * f, _mm256_permute2f128_ps(low, high, 0x20));
        _mm256_storeu_ps(dst + 2 * f + 8, _mm256_permute2f128_ps(low, high, 0x31));
        _mm256_storeu_ps(dst + 2 * f + 16, _mm256_permute2f128_ps(low2, high2, 0x20));
        _mm256_storeu_ps(dst + 2 * f + 24, _mm256_permute2f128_ps(low2, high2, 0x31));
    }
    for (; f + 8 <= n; f += 8) {
        const __m256 l = _mm256_loadu_ps(left + f), r = _mm256_loadu_ps(right + f);
        const __m256 low = _mm256_unpacklo_ps(l, r), high = _mm256_unpackhi_ps(l, r);
        _mm256_storeu_ps(dst + 2 * f, _mm256_permute2f128_ps(low, high, 0x20));
        _mm256_storeu_ps(dst + 2 * f + 8, _mm256_permute2f128_ps(low, high, 0x31));
    }
    return (unsigned int)f;
}

// The same split for processors without AVX. Registers of 128 bits have no halves to regroup, so
// one shuffle puts four samples of a channel in order. It also returns a multiple of 8.
unsigned int splitStereoSse(const float* src, float* left, float* right, unsigned int n)
{
    size_t f = 0;
    for (; f + 8 <= n; f += 8) {
        const __m128 a = _mm_loadu_ps(src + 2 * f);
        const __m128 b = _mm_loadu_ps(src + 2 * f + 4);
        const __m128 c = _mm_loadu_ps(src + 2 * f + 8);
        const __m128 d = _mm_loadu_ps(src + 2 * f + 12);
        _mm_storeu_ps(left + f, _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm_storeu_ps(right + f, _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
        _mm_storeu_ps(left + f + 4, _mm_shuffle_ps(c, d, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm_storeu_ps(right + f + 4, _mm_shuffle_ps(c, d, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    return (unsigned int)f;
}

// Interleaves eight frames per round; the low unpack gives frames 0 and 1 of a group of four, the
// high one frames 2 and 3.
unsigned int joinStereoSse(const float* left, const float* right, float* dst, unsigned int n)
{
    size_t f = 0;
    for (; f + 8 <= n; f += 8) {
        const __m128 l = _mm_loadu_ps(left + f);
        const __m128 r = _mm_loadu_ps(right + f);
        const __m128 l2 = _mm_loadu_ps(left + f + 4);
        const __m128 r2 = _mm_loadu_ps(right + f + 4);
        _mm_storeu_ps(dst + 2 * f, _mm_unpacklo_ps(l, r));
        _mm_storeu_ps(dst + 2 * f + 4, _mm_unpackhi_ps(l, r));
        _mm_storeu_ps(dst + 2 * f + 8, _mm_unpacklo_ps(l2, r2));
        _mm_storeu_ps(dst + 2 * f + 12, _mm_unpackhi_ps(l2, r2));
    }
    return (unsigned int)f;
}

/// Six and eight channel buffers into interleaved frames, four frames at a time in SSE2 (the x86-64 baseline):
/// four channels of four frames are transposed at a time; the caller converts the last frames one by one.
unsigned int joinSixSse(float* const* channels, float* dst, unsigned int n)
{
    // After the transpose r0 to r3 each hold channels 0 to 3 of one frame, while s0 holds channels
    // 4 and 5 of frames 0 and 1, and s1 those of frames 2 and 3. Four frames of six samples fill
    // exactly six registers.
    size_t f = 0;
    for (; f + 4 <= n; f += 4) {
        __m128 r0 = _mm_loadu_ps(channels[0] + f), r1 = _mm_loadu_ps(channels[1] + f);
        __m128 r2 = _mm_loadu_ps(channels[2] + f), r3 = _mm_loadu_ps(channels[3] + f);
        const __m128 c4 = _mm_loadu_ps(channels[4] + f), c5 = _mm_loadu_ps(channels[5] + f);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        const __m128 s0 = _mm_unpacklo_ps(c4, c5), s1 = _mm_unpackhi_ps(c4, c5);
        float* d = dst + 6 * f;
        _mm_storeu_ps(d, r0);
        // This store straddles two frames: channels 4 and 5 of frame 0, then channels 0 and 1 of
        // frame 1. The next one completes frame 1 with its channels 2 to 5, and the pattern
        // repeats for frames 2 and 3.
        _mm_storeu_ps(d + 4, _mm_shuffle_ps(s0, r1, _MM_SHUFFLE(1, 0, 1, 0)));
        _mm_storeu_ps(d + 8, _mm_shuffle_ps(r1, s0, _MM_SHUFFLE(3, 2, 3, 2)));
        _mm_storeu_ps(d + 12, r2);
        _mm_storeu_ps(d + 16, _mm_shuffle_ps(s1, r3, _MM_SHUFFLE(1, 0, 1, 0)));
        _mm_storeu_ps(d + 20, _mm_shuffle_ps(r3, s1, _MM_SHUFFLE(3, 2, 3, 2)));
    }
    return (unsigned int)f;
}

unsigned int joinEightSse(float* const* channels, float* dst, unsigned int n)
{
    size_t f = 0;
    for (; f + 4 <= n; f += 4) {
        float* d = dst + 8 * f;
        // The first pass writes channels 0 to 3 of the four frames, the second channels 4 to 7.
        // Frames start 8 floats apart, and the second pass lands 4 floats further into each.
        for (int half = 0; half < 2; half++) {
            __m128 r0 = _mm_loadu_ps(channels[4 * half] + f), r1 = _mm_loadu_ps(channels[4 * half + 1] + f);
            __m128 r2 = _mm_loadu_ps(channels[4 * half + 2] + f), r3 = _mm_loadu_ps(channels[4 * half + 3] + f);
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            _mm_storeu_ps(d + 4 * half, r0);
            _mm_storeu_ps(d + 8 + 4 * half, r1);
            _mm_storeu_ps(d + 16 + 4 * half, r2);
            _mm_storeu_ps(d + 24 + 4 * half, r3);
        }
    }
    return (unsigned int)f;
}

// Tested once at start-up. The functions marked with the avx target may be called only when this
// is true, as their instructions fault on a processor that lacks them.
const bool sAvx = __builtin_cpu_supports("avx");

// Zeroes whole channel buffers (64-byte aligned, a multiple of 16 floats) with vector stores: the compiler's own
// inline fill of a constant size is a string store, which costs several times as much for a 1 KB buffer.
__attribute__((target("avx"))) void clearBufferAvx(float* buffer, unsigned int n)
{
    // The stores are the aligned kind and fault on an address that isn't a multiple of 32 bytes.
    // Sixteen floats are written per round, so a count that isn't a multiple of 16 would run past
    // the end.
    const __m256 zero = _mm256_setzero_ps();
    for (unsigned int f = 0; f < n; f += 16) {
        _mm256_store_ps(buffer + f, zero);
        _mm256_store_ps(buffer + f + 8, zero);
    }
}

void clearBufferSse(float* buffer, unsigned int n)
{
    // Needs 16-byte alignment for its stores and a count that is a multiple of 8.
    const __m128 zero = _mm_setzero_ps();
    for (unsigned int f = 0; f < n; f += 8) {
        _mm_store_ps(buffer + f, zero);
        _mm_store_ps(buffer + f + 4, zero);
    }
}

void splitStereo(const float* src, float* left, float* right, unsigned int n)
{
    // The vector routine runs in the loop's initialiser and returns where it stopped, so the body
    // handles just the leftover frames. Below 8 frames it returns 0 and the body does them all.
    for (unsigned int f = sAvx ? splitStereoAvx(src, left, right, n) : splitStereoSse(src, left, right, n); f < n;
         f++) {
        left[f] = src[2 * f];
        right[f] = src[2 * f + 1];
    }
}

void joinStereo(const float* left, const float* right, float* dst, unsigned int n)
{
    // Same scheme as splitStereo: the loop starts at the first frame the vector routine left.
    for (unsigned int f = sAvx ? joinStereoAvx(left, right, dst, n) : joinStereoSse(left, right, dst, n); f < n;
         f++) {
        dst[2 * f] = left[f];
        dst[2 * f + 1] = right[f];
    }
}

/// The effect's channel buffers back into interleaved frames: stereo, six and eight channels through the vector
/// loops above, one channel as a plain copy, other counts through the engine's kernels.
void joinFrames(float* const* buffers, float* dst, int channels, unsigned int n) noexcept
{
    // Stays the start of the scalar loop at the end, which only six and eight channels reach; the
    // other cases return earlier. The buffers are only read, so several entries may point to the
    // same one, as process arranges when it folds channels.
    unsigned int f = 0;
    if (channels == 1) {
        memcpy(dst, buffers[0], sizeof(float) * n);
        return;
    }
    if (channels == 2) {
        joinStereo(buffers[0], buffers[1], dst, n);
        return;
    }
    if (channels == 6)
        f = joinSixSse(buffers, dst, n);
    else if (channels == 8)
        f = joinEightSse(buffers, dst, n);
    else {
        gVectorKernels.interleaveChannels(buffers, dst, channels, n);
        return;
    }
    for (; f < n; f++)
        for (int c = 0; c < channels; c++)
            dst[(size_t)f * channels + c] = buffers[c][f];
}

} // namespace

// The returned pointer refers to a static object, so the caller doesn't free it.
const DSPClassDescription* DSPVSTPlugin::getClassDescription()
{
    buildDescription();
    return &sClass;
}

// Answers the version query with 2400, meaning VST 2.4, and replies 0, not supported, to all other
// requests. It uses none of its other arguments, so an effect can call it before a unit exists.
intptr_t DSPVSTPlugin::hostCallback(Vst2Effect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == VST2_HOST_VERSION ? 2400 : 0;
}

// Builds a description for one loaded effect and registers it. The effect pointer travels in
// mPluginData, where createInternal picks it up.
ZEVO_RESULT DSPVSTPlugin::registerEffect(PluginFactory* factory, Vst2Effect* effect, void* library,
                                         const char* libraryName, unsigned int* handle)
{
    buildDescription();
    DSPClassDescription cls = sClass;
    ZEVO_DSP_DESCRIPTION description = sDescription;
    cls.mPluginData = effect;
    cls.mLibrary = library;
    // A negative input count becomes 0 before the cast, which would otherwise turn -1 into 65535.
    cls.mChannels = (uint16_t)(effect->numInputs > 0 ? effect->numInputs : 0);
    cls.mName = nullptr; // the registered copy's own name
    description.version = (unsigned int)send(effect, VST2_GET_VENDOR_VERSION);
    char effectName[33];
    memset(effectName, 0, sizeof(effectName));
    send(effect, VST2_GET_EFFECT_NAME, 0, 0, effectName);
    // Ends the text even if the effect filled the whole buffer without a terminator.
    effectName[sizeof(effectName) - 1] = 0;
    char name[2100];
    // An effect that leaves its name empty is named after its library: "/fx/Echo.so" gives "VST
    // Echo".
    if (effectName[0]) {
        formatString(name, (int)sizeof(name), "VST %s", effectName);
    } else {
        char file[2048];
        fileNameOf(libraryName, file, (int)sizeof(file));
        formatString(name, (int)sizeof(name), "VST %s", file);
    }
    // Clears the template's name first, so none of it remains behind a shorter one.
    memset(description.name, 0, sizeof(description.name));
    stringCopy(description.name, name, (int)sizeof(description.name));

    const int count = effect->numParams > 0 ? effect->numParams : 0;
    ZEVO_DSP_PARAMETER_DESC* records = nullptr;
    ZEVO_DSP_PARAMETER_DESC** table = nullptr;
    // Without parameters both pointers stay null and the description carries a count of 0.
    if (count) {
        records = (ZEVO_DSP_PARAMETER_DESC*)ZEVO_Memory_Calloc(sizeof(ZEVO_DSP_PARAMETER_DESC) * (size_t)count);
        table = (ZEVO_DSP_PARAMETER_DESC**)ZEVO_Memory_Calloc(sizeof(void*) * (size_t)count);
        // Either allocation can fail alone, so the one that succeeded is freed before returning.
        if (!records || !table) {
            if (records)
                ZEVO_Memory_Free(records);
            if (table)
                ZEVO_Memory_Free(table);
            return ZEVO_ERR_MEMORY;
        }
    }
    for (int i = 0; i < count; i++) {
        ZEVO_DSP_PARAMETER_DESC* p = &records[i];
        p->type = ZEVO_DSP_PARAMETER_TYPE_FLOAT;
        // Effects write up to 8 characters and a terminator; room for more is given.
        char text[64];
        // Cleared before each query: an effect that ignores the request then leaves an empty
        // string, not the text of the previous query.
        memset(text, 0, sizeof(text));
        send(effect, VST2_GET_PARAM_NAME, i, 0, text);
        stringCopy(p->name, text, (int)sizeof(p->name));
        memset(text, 0, sizeof(text));
        send(effect, VST2_GET_PARAM_LABEL, i, 0, text);
        stringCopy(p->label, text, (int)sizeof(p->label));
        p->floatdesc.min = 0.0f;
        p->floatdesc.max = 1.0f;
        // VST 2 parameters run from 0 to 1, and the protocol has no query for a default, so the
        // value the effect holds at registration is used.
        p->floatdesc.defaultval = effect->getParameter ? effect->getParameter(effect, i) : 0.0f;
        table[i] = p;
    }
    description.numparameters = count;
    description.paramdesc = table;
    ZEVO_RESULT result = factory->registerDSPEx(&cls, &description, handle);
    // The records and their pointer table are freed whether registration succeeded or failed.
    if (records)
        ZEVO_Memory_Free(records);
    if (table)
        ZEVO_Memory_Free(table);
    return result;
}

// Checks the effect, joins the system's shared buffer block, creating it if needed, and then
// starts the effect. The magic number is checked before anything is sent through the effect's
// function pointers.
ZEVO_RESULT DSPVSTPlugin::createInternal()
{
    Vst2Effect* effect = (Vst2Effect*)mClass.mPluginData;
    if (!effect || effect->magic != ZEVO_VST2_MAGIC)
        return ZEVO_ERR_PLUGIN;
    mEffect = effect;
    VSTHostEngineData* shared = (VSTHostEngineData*)mSystem->mVSTHost;
    if (!shared) {
        void* memory = ZEVO_Memory_Calloc(sizeof(VSTHostEngineData));
        if (!memory)
            return ZEVO_ERR_MEMORY;
        shared = (VSTHostEngineData*)memory;
        // The memory comes from a zeroing allocation, which runs no constructors, so the list head
        // is constructed in place. The unit count needs nothing more, as it starts at 0.
        new (&shared->mUnits) LinkedListNode();
        // Rounds the start up to the next multiple of 64, so an address ending in 0x10 moves to
        // 0x40. The aligned stores that clear the output buffers depend on this.
        float* storage = (float*)(((uintptr_t)shared->mStorage + 63) & ~(uintptr_t)63);
        for (int c = 0; c < VSTHostEngineData::CHANNELS; c++) {
            shared->mInputs[c] = storage + (size_t)c * VSTHostEngineData::FRAMES;
            // All input buffers come first and the outputs follow without gaps. Since process
            // clears several outputs as one run from mOutputs[0], this layout must stay
            // contiguous.
            shared->mOutputs[c] = storage + (size_t)(VSTHostEngineData::CHANNELS + c) * VSTHostEngineData::FRAMES;
        }
        mSystem->mVSTHost = shared;
    }
    new (&mEngineNode) LinkedListNode();
    // Stored as a DSPI pointer, so code walking the list must read it back as that type.
    mEngineNode.setData((DSPI*)this);
    shared->mUnits.addBefore(&mEngineNode);
    shared->mUnitCount++;
    // The order matters: VST 2 expects the sample rate and block size to be set while the effect
    // is switched off, so turning it on comes last.
    send(effect, VST2_OPEN);
    send(effect, VST2_SET_SAMPLE_RATE, 0, 0, nullptr, (float)mSystem->mSampleRate);
    send(effect, VST2_SET_BLOCK_SIZE, 0, (intptr_t)mSystem->mDSPBlockSize);
    send(effect, VST2_MAINS_CHANGED, 0, 1);
    mEditorOpen = false;
    // Zero matches no channel count that needs a stereo fold, so the first such block works out
    // the matrix.
    mFoldChannels = 0;
    return ZEVO_OK;
}

// Switches the effect off, takes the unit out of the list and gives up its share of the buffers;
// the effect itself is neither closed nor freed here. Clearing mEffect at the end makes a second
// call return at once, so the count drops once per unit.
ZEVO_RESULT DSPVSTPlugin::releaseInternalVST()
{
    if (!mEffect)
        return ZEVO_OK;
    send(mEffect, VST2_MAINS_CHANGED, 0, 0);
    mEngineNode.removeNode();
    VSTHostEngineData* shared = (VSTHostEngineData*)mSystem->mVSTHost;
    if (shared && --shared->mUnitCount == 0) {
        ZEVO_Memory_Free(shared);
        mSystem->mVSTHost = nullptr;
    }
    mEffect = nullptr;
    return ZEVO_OK;
}

// Switching the effect off and on again is the usual VST 2 way to make it drop its running state,
// such as delay lines.
ZEVO_RESULT DSPVSTPlugin::resetInternal()
{
    if (mEffect) {
        send(mEffect, VST2_MAINS_CHANGED, 0, 0);
        send(mEffect, VST2_MAINS_CHANGED, 0, 1);
    }
    return ZEVO_OK;
}

ZEVO_RESULT DSPVSTPlugin::setParameterFloatVST(int index, float value)
{
    if (!mEffect || index < 0 || index >= mEffect->numParams)
        return ZEVO_ERR_INVALID_PARAM;
    // Never in the middle of a process call.
    ZEVO_CHECK_RESULT(mSystem->enterCrit(ZEVO_CRIT_DSP));
    // The second lock is taken inside the first and released before it. If taking it fails, the
    // effect isn't touched, the first lock is still released and the error is returned.
    ZEVO_RESULT result = mSystem->enterCrit(ZEVO_CRIT_DSP_CONNECTION);
    if (result == ZEVO_OK) {
        if (mEffect->setParameter)
            mEffect->setParameter(mEffect, index, value);
        mSystem->leaveCrit(ZEVO_CRIT_DSP_CONNECTION);
    }
    mSystem->leaveCrit(ZEVO_CRIT_DSP);
    return result;
}

// Either output pointer may be null to skip that part. The text buffer must have room for 32
// characters, the limit given to the copy, although the effect gets 64 to write into.
ZEVO_RESULT DSPVSTPlugin::getParameterFloatVST(int index, float* value, char* text)
{
    if (!mEffect || index < 0 || index >= mEffect->numParams)
        return ZEVO_ERR_INVALID_PARAM;
    if (value)
        *value = mEffect->getParameter ? mEffect->getParameter(mEffect, index) : 0.0f;
    if (text) {
        char display[64];
        memset(display, 0, sizeof(display));
        send(mEffect, VST2_GET_PARAM_DISPLAY, index, 0, display);
        stringCopy(text, display, 32);
    }
    return ZEVO_OK;
}

// The meaning of first and second depends on the event: for the editor, first is handed to the
// effect as the parent window and a non-null second means show; for the size query, both point to
// integers that receive width and height.
ZEVO_RESULT DSPVSTPlugin::hook(unsigned int event, void* first, void* second)
{
    if (!mEffect)
        return ZEVO_OK;
    switch (event) {
    case DSP_HOOK_EDITOR: {
        // An effect without an editor returns here with mEditorOpen unchanged, so it doesn't get
        // idle calls for a window it never opened.
        if (!(mEffect->flags & ZEVO_VST2_FLAG_HAS_EDITOR))
            return ZEVO_OK;
        const bool show = second != nullptr;
        if (show)
            send(mEffect, VST2_EDIT_OPEN, 0, 0, first);
        else
            send(mEffect, VST2_EDIT_CLOSE);
        mEditorOpen = show;
        return ZEVO_OK;
    }
    case DSP_HOOK_GET_INFO: {
        // The effect returns a pointer to its own rectangle, so nothing is freed here. If it gives
        // none, the caller's values stay as they were.
        Vst2Rect* rect = nullptr;
        send(mEffect, VST2_EDIT_GET_RECT, 0, 0, &rect);
        if (rect) {
            if (first)
                *(int*)first = rect->right - rect->left;
            if (second)
                *(int*)second = rect->bottom - rect->top;
        }
        return ZEVO_OK;
    }
    case DSP_HOOK_UPDATE:
        // Idle calls let an open editor redraw, and they stop once it is closed.
        if (mEditorOpen)
            send(mEffect, VST2_EDIT_IDLE);
        return ZEVO_OK;
    default:
        return ZEVO_OK;
    }
}

ZEVO_RESULT DSPVSTPlugin::process(unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in, ZEVO_DSP_BUFFER_ARRAY* out,
                                  ZEVO_DSP_PROCESS_OPERATION op)
{
    Vst2Effect* effect = mEffect;
    // A query produces no audio. It reports the effect's output count as the unit's channel count,
    // and leaves the format alone when the effect has no outputs.
    if (op == ZEVO_DSP_PROCESS_QUERY) {
        if (out && effect && effect->numOutputs > 0) {
            out->buffernumchannels[0] = effect->numOutputs;
            out->bufferchannelmask[0] = 0;
            out->speakermode = getSpeakerModeFromChannels(effect->numOutputs);
        }
        return ZEVO_OK;
    }
    if (!in || !in->buffers || !in->buffers[0] || !out || !out->buffers || !effect)
        return ZEVO_OK;
    const int I = in->buffernumchannels[0];
    const int O = out->buffernumchannels[0];
    const float* input = in->buffers[0];
    float* output = out->buffers[0];
    // The counts index the shared buffer arrays and firstOutput below, all limited to CHANNELS
    // entries.
    if (I < 1 || O < 1 || I > VSTHostEngineData::CHANNELS || O > VSTHostEngineData::CHANNELS)
        return ZEVO_ERR_FORMAT;
    const bool downmix = (I > 1 && effect->numInputs == 1) || I > 2;
    if (!downmix && (I != effect->numInputs || O != effect->numOutputs)) {
        // Nothing the effect can take: the signal passes unchanged, channel by channel.
        for (unsigned int f = 0; f < length; f++)
            for (int c = 0; c < O; c++)
                output[(size_t)f * O + c] = input[(size_t)f * I + (c % I)];
        return ZEVO_ERR_FORMAT;
    }
    VSTHostEngineData* shared = (VSTHostEngineData*)mSystem->mVSTHost;
    if (!shared)
        return ZEVO_ERR_INTERNAL;
    const int effectInputs = downmix ? (effect->numInputs == 1 ? 1 : 2) : I;
    // Stereo downmix through the engine's default conversion from the input's layout, as rows of the mix kernels'
    // matrix (one row of 32 gains per output channel). The layouts are fixed once the engine runs, so the gains
    // are worked out again only when the input's channel count changes.
    float* matrix = mFoldMatrix;
    if (downmix && effectInputs == 2 && mFoldChannels != I) {
        memset(matrix, 0, sizeof(mFoldMatrix));
        Pan* from = nullptr;
        Pan* stereo = nullptr;
        if (!(mSystem->getChannelLayout(getSpeakerModeFromChannels(I), &from) == ZEVO_OK
              && mSystem->getChannelLayout(ZEVO_SPEAKERMODE_STEREO, &stereo) == ZEVO_OK && from && stereo
              && from->getChannels() == I && from->getMatrix(stereo, 1.0f, 32, matrix) == ZEVO_OK)) {
            // Fallback when the engine offers no usable conversion: even channels go left and odd
            // ones right at full gain. With four channels, entries 0 and 2 of the first row and 33
            // and 35, in the second row, become 1.
            for (int c = 0; c < I; c++)
                matrix[(c & 1) * 32 + c] = 1.0f;
        }
        // Also set after the fallback, so a failed conversion isn't tried again for each block.
        mFoldChannels = I;
    }
    // In downmix mode every output channel carries the effect's first output.
    float* firstOutput[VSTHostEngineData::CHANNELS];
    if (downmix)
        for (int c = 0; c < O; c++)
            firstOutput[c] = shared->mOutputs[0];
    float* const* channels = downmix ? firstOutput : shared->mOutputs;
    // The output buffers lie one after the other: one clear covers them.
    int clearCount = O < effect->numOutputs ? effect->numOutputs : O;
    // Covers the larger of the two counts, up to the number of buffers: O = 2 with four effect
    // outputs clears four. Whatever the effect doesn't write is then silence and not sound left by
    // another unit sharing these buffers.
    clearCount = clearCount < VSTHostEngineData::CHANNELS ? clearCount : VSTHostEngineData::CHANNELS;
    if (sAvx)
        clearBufferAvx(shared->mOutputs[0], (unsigned int)clearCount * VSTHostEngineData::FRAMES);
    else
        clearBufferSse(shared->mOutputs[0], (unsigned int)clearCount * VSTHostEngineData::FRAMES);
    // A single input channel is already the effect's buffer: the effect reads it where it lies.
    float* direct[1];
    float** inputs = !downmix && I == 1 ? direct : shared->mInputs;
    for (unsigned int done = 0; done < length;) {
        const unsigned int n = length - done < (unsigned int)VSTHostEngineData::FRAMES
                                   ? length - done
                                   : (unsigned int)VSTHostEngineData::FRAMES;
        const float* src = input + (size_t)done * I;
        if (!downmix && I == 1) {
            // The effect's interface takes non-const pointers, hence the cast. The pointer is set
            // again for each chunk, as src moves on.
            direct[0] = const_cast<float*>(src);
        } else if (!downmix) {
            splitStereo(src, shared->mInputs[0], shared->mInputs[1], n);
        } else if (effectInputs == 1) {
            // Averages the channels, so the result can't exceed the loudest input: 0.5 and 0.1
            // give 0.3.
            const float scale = 1.0f / (float)I;
            for (unsigned int f = 0; f < n; f++) {
                float sum = 0.0f;
                for (int c = 0; c < I; c++)
                    sum += src[(size_t)f * I + c];
                shared->mInputs[0][f] = sum * scale;
            }
        } else {
            // The engine's mix kernel sums each output over the inputs in order, then the frames are split.
            gVectorKernels.mixMatrix(src, shared->mStereoFrames, n, matrix, I, 2, 1);
            splitStereo(shared->mStereoFrames, shared->mInputs[0], shared->mInputs[1], n);
        }
        send(effect, VST2_START_PROCESS);
        // An effect without this function leaves the cleared buffers as they are, and the output
        // is silent.
        if (effect->processReplacing)
            effect->processReplacing(effect, inputs, shared->mOutputs, (int32_t)n);
        send(effect, VST2_STOP_PROCESS);
        joinFrames(channels, output + (size_t)done * O, O, n);
        done += n;
    }
    return ZEVO_OK;
}

} // namespace Zevo
