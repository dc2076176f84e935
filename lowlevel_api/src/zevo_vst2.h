// The VST 2 effect interface as the host unit uses it: the effect record the entry point returns, with its fields
// at the offsets of the published 2.4 binary layout (64-bit), and the dispatcher opcodes the host sends.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace Zevo {

struct Vst2Effect;

typedef intptr_t (*Vst2Dispatcher)(Vst2Effect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                   float opt);
typedef intptr_t (*Vst2HostCallback)(Vst2Effect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                     float opt);
typedef void (*Vst2Process)(Vst2Effect* effect, float** inputs, float** outputs, int32_t frames);
typedef void (*Vst2SetParameter)(Vst2Effect* effect, int32_t index, float value);
typedef float (*Vst2GetParameter)(Vst2Effect* effect, int32_t index);
/// The library's entry point ("VSTPluginMain", else "main").
typedef Vst2Effect* (*Vst2Entry)(Vst2HostCallback host);

/// 'VstP'
#define ZEVO_VST2_MAGIC 0x56737450
#define ZEVO_VST2_FLAG_HAS_EDITOR 0x1

struct Vst2Effect
{
    int32_t magic;
    Vst2Dispatcher dispatcher;
    Vst2Process reservedProcess;
    Vst2SetParameter setParameter;
    Vst2GetParameter getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    uint8_t reserved1[60];
    Vst2Process processReplacing;
    uint8_t reserved2[64];
};

static_assert(offsetof(Vst2Effect, dispatcher) == 8, "effect layout");
static_assert(offsetof(Vst2Effect, setParameter) == 24, "effect layout");
static_assert(offsetof(Vst2Effect, getParameter) == 32, "effect layout");
static_assert(offsetof(Vst2Effect, numParams) == 44, "effect layout");
static_assert(offsetof(Vst2Effect, numInputs) == 48, "effect layout");
static_assert(offsetof(Vst2Effect, numOutputs) == 52, "effect layout");
static_assert(offsetof(Vst2Effect, flags) == 56, "effect layout");
static_assert(offsetof(Vst2Effect, processReplacing) == 120, "effect layout");

/// The editor rectangle (opcode 13), in 16-bit screen units.
struct Vst2Rect
{
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

enum Vst2Opcode
{
    VST2_OPEN = 0,
    VST2_HOST_VERSION = 1, // host callback
    VST2_GET_PARAM_LABEL = 6,
    VST2_GET_PARAM_DISPLAY = 7,
    VST2_GET_PARAM_NAME = 8,
    VST2_SET_SAMPLE_RATE = 10,
    VST2_SET_BLOCK_SIZE = 11,
    VST2_MAINS_CHANGED = 12,
    VST2_EDIT_GET_RECT = 13,
    VST2_EDIT_OPEN = 14,
    VST2_EDIT_CLOSE = 15,
    VST2_EDIT_IDLE = 19,
    VST2_GET_EFFECT_NAME = 45,
    VST2_GET_VENDOR_VERSION = 49,
    VST2_START_PROCESS = 71,
    VST2_STOP_PROCESS = 72
};

} // namespace Zevo
