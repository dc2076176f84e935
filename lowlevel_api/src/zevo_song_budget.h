// The bounds of a song (tracker or MIDI) created as a sample.
#pragma once

#include "zevo_common.h"

namespace Zevo {

class ChannelSoftware;

/// A song created as a sample is rendered whole at its open, inside createSound. What it holds and what
/// rendering it costs are both bounded, for tracker and MIDI songs alike: its length as stereo frames of its
/// format at most kMaxBytes, checked before anything is rendered; and the real channels that play times the
/// frames they play at most kMaxVoiceFrames (about a second of mixing), counted as it renders. Past either, the
/// open fails with ZEVO_ERR_MEMORY and an error telling to open the song as a stream, which has neither bound.
struct SongSampleBudget
{
    /// 64 MB: 2 min 54 s of stereo float at 48 kHz.
    static constexpr unsigned long long kMaxBytes = 64ull << 20;
    /// 2^25: a four-voice song of the longest length, or a 64-voice one of 11 s at 48 kHz.
    static constexpr unsigned long long kMaxVoiceFrames = 1ull << 25;

    /// Whether an open in `mode` renders the song into a sample.
    static bool rendersAsSample(unsigned int mode);
    /// The memory bound for a song of `lengthpcm` frames (0xFFFFFFFF: endless) in `format`; logs under `origin`.
    static ZEVO_RESULT checkLength(const char* origin, unsigned int lengthpcm, int format);
    /// After the memory bound held: the render at an open in `mode` is counted from here (one opened only is read
    /// by its caller, outside the open, and is not).
    void start(unsigned int mode);
    /// Counts `frames` mixed with those of `channels` (`count` of them) that play; past the bound, ZEVO_ERR_MEMORY.
    ZEVO_RESULT count(const char* origin, ChannelSoftware* channels, int count, unsigned int frames);

    /// Set by start when the open renders the song; nothing is counted otherwise.
    bool active = false;
    unsigned long long voiceFrames = 0;
};

} // namespace Zevo
