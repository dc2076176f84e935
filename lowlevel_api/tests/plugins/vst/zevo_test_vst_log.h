// The log the test VST effect keeps of what its host sent it, read by the host tests.
#pragma once

#include <stdint.h>

struct ZevoTestVSTLog
{
    int opcodes[4096];
    int numOpcodes;
    int lengths[1024];
    // For each logged length: the largest magnitude its output buffers held when the call began.
    float outputPeaks[1024];
    int numLengths;
    float sampleRate;
    intptr_t blockSize;
    int mainsOn;
    int editorOpen;
};
