// A VST 2 effect of our own for the host tests: it copies its inputs to its outputs (each output from the input
// of its number, or from the last input) and keeps a log of what the host sent it. Variants:
// 1 "Copy Through": 2 inputs, 2 outputs, 3 parameters, an editor; 2 nameless mono (1 in, 1 out);
// 3 a wrong magic; nameless 4 and 5 with 6 and 8 channels in and out, 6 and 7 with 2 in and 6 and 8 out. From
// variant 4 on, output o adds 100 * o to what it copies, so that each output channel is told apart.
#include "zevo_test_vst_log.h"
#include "zevo_vst2.h"

#include <string.h>

using namespace Zevo;

namespace {

Vst2Effect sEffect;
float sParameters[3] = {0.25f, 0.5f, 0.75f};
Vst2Rect sRect = {10, 20, 110, 320};

} // namespace

extern "C" __attribute__((visibility("default"))) ZevoTestVSTLog zevo_test_vst_log;
ZevoTestVSTLog zevo_test_vst_log;

namespace {

intptr_t dispatcher(Vst2Effect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    ZevoTestVSTLog& log = zevo_test_vst_log;
    if (log.numOpcodes < 4096)
        log.opcodes[log.numOpcodes++] = opcode;
    static const char* names[3] = {"Drive", "Tone", "Mix"};
    static const char* labels[3] = {"dB", "Hz", "%"};
    switch (opcode) {
    case VST2_GET_EFFECT_NAME:
        if (ZEVO_TEST_VST_VARIANT == 1)
            strcpy((char*)ptr, "Copy Through");
        return ZEVO_TEST_VST_VARIANT == 1;
    case VST2_GET_VENDOR_VERSION:
        return 0x10203;
    case VST2_GET_PARAM_NAME:
        strcpy((char*)ptr, names[index % 3]);
        return 0;
    case VST2_GET_PARAM_LABEL:
        strcpy((char*)ptr, labels[index % 3]);
        return 0;
    case VST2_GET_PARAM_DISPLAY:
        strcpy((char*)ptr, "shown");
        return 0;
    case VST2_SET_SAMPLE_RATE:
        log.sampleRate = opt;
        return 0;
    case VST2_SET_BLOCK_SIZE:
        log.blockSize = value;
        return 0;
    case VST2_MAINS_CHANGED:
        log.mainsOn = (int)value;
        return 0;
    case VST2_EDIT_GET_RECT:
        *(Vst2Rect**)ptr = &sRect;
        return 1;
    case VST2_EDIT_OPEN:
        log.editorOpen = 1;
        return 1;
    case VST2_EDIT_CLOSE:
        log.editorOpen = 0;
        return 0;
    default:
        return 0;
    }
}

void setParameter(Vst2Effect*, int32_t index, float value) { sParameters[index] = value; }
float getParameter(Vst2Effect*, int32_t index) { return sParameters[index]; }

void processReplacing(Vst2Effect* effect, float** inputs, float** outputs, int32_t frames)
{
    ZevoTestVSTLog& log = zevo_test_vst_log;
    if (log.numLengths < 1024) {
        float peak = 0.0f;
        for (int o = 0; o < effect->numOutputs; o++)
            for (int32_t f = 0; f < frames; f++)
                peak = outputs[o][f] > peak ? outputs[o][f] : -outputs[o][f] > peak ? -outputs[o][f] : peak;
        log.outputPeaks[log.numLengths] = peak;
        log.lengths[log.numLengths++] = frames;
    }
    for (int o = 0; o < effect->numOutputs; o++) {
        const int i = o < effect->numInputs ? o : effect->numInputs - 1;
        memcpy(outputs[o], inputs[i], sizeof(float) * (size_t)frames);
        if (ZEVO_TEST_VST_VARIANT >= 4)
            for (int32_t f = 0; f < frames; f++)
                outputs[o][f] += 100.0f * (float)o;
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) Vst2Effect* VSTPluginMain(Vst2HostCallback host)
{
    memset(&sEffect, 0, sizeof(sEffect));
    sEffect.magic = ZEVO_TEST_VST_VARIANT == 3 ? 0x12345678 : ZEVO_VST2_MAGIC;
    sEffect.dispatcher = dispatcher;
    sEffect.setParameter = setParameter;
    sEffect.getParameter = getParameter;
    sEffect.processReplacing = processReplacing;
    const bool mono = ZEVO_TEST_VST_VARIANT == 2;
    const int variant = ZEVO_TEST_VST_VARIANT;
    sEffect.numInputs = mono ? 1 : variant == 4 ? 6 : variant == 5 ? 8 : 2;
    sEffect.numOutputs = mono ? 1 : variant == 4 || variant == 6 ? 6 : variant == 5 || variant == 7 ? 8 : 2;
    sEffect.numParams = mono ? 0 : 3;
    sEffect.flags = mono ? 0 : ZEVO_VST2_FLAG_HAS_EDITOR;
    // The host answers its version.
    if (host(nullptr, VST2_HOST_VERSION, 0, 0, nullptr, 0.0f) != 2400)
        sEffect.magic = 0;
    return &sEffect;
}
