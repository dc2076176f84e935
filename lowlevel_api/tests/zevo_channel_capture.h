// Records the frames a channel plays, at the head of its chain (before its fader): only the blocks it plays,
// not those it holds over silence while its stream starves, nor those after its end.
#pragma once

#include "zevo.h"

#include <string.h>

#include <mutex>
#include <vector>

namespace ZevoTest {

struct ChannelCapture
{
    std::mutex lock;
    std::vector<float> frames;

    /// A unit at the tail of `channel`'s chain (a channel's or a group's) that records into `capture`; null when it
    /// cannot be made.
    static Zevo::DSP* add(Zevo::System* system, Zevo::ChannelControl* channel, ChannelCapture* capture)
    {
        ZEVO_DSP_DESCRIPTION d;
        memset(&d, 0, sizeof(d));
        d.sdkversion = 110;
        strcpy(d.name, "Test Capture");
        d.numinputbuffers = 1;
        d.numoutputbuffers = 1;
        d.create = create;
        d.read = read;
        d.shouldiprocess = whenPlaying;
        Zevo::DSP* dsp = nullptr;
        made() = capture;
        const ZEVO_RESULT result = system->createDSP(&d, &dsp);
        made() = nullptr;
        if (result != ZEVO_OK)
            return nullptr;
        if (channel->addDSP(Zevo::ZEVO_CHANNELCONTROL_DSP_TAIL, dsp) != ZEVO_OK) {
            dsp->release();
            return nullptr;
        }
        return dsp;
    }

private:
    // The capture the unit being made records into: its create callback runs inside createDSP.
    static ChannelCapture*& made()
    {
        thread_local ChannelCapture* capture = nullptr;
        return capture;
    }
    static ZEVO_RESULT create(ZEVO_DSP_STATE* state)
    {
        state->plugindata = made();
        return ZEVO_OK;
    }
    static ZEVO_RESULT read(ZEVO_DSP_STATE* state, float* in, float* out, unsigned int length, int channels, int* outChannels)
    {
        ChannelCapture* capture = (ChannelCapture*)state->plugindata;
        const size_t n = (size_t)length * (size_t)channels;
        memcpy(out, in, n * sizeof(float));
        *outChannels = channels;
        std::lock_guard<std::mutex> hold(capture->lock);
        capture->frames.insert(capture->frames.end(), in, in + n);
        return ZEVO_OK;
    }
    static ZEVO_RESULT whenPlaying(ZEVO_DSP_STATE*, int inputsIdle, unsigned int, unsigned int, int, int)
    {
        return inputsIdle ? ZEVO_ERR_DSP_DONTPROCESS : ZEVO_OK;
    }
};

} // namespace ZevoTest
