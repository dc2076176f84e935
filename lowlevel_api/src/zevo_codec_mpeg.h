// MPEG audio codec: plain layer II and III files, MPEG data in RIFF/WAVE files and in sample-bank containers,
// decoded to 16-bit PCM by the engine's own frame decoder; Xing lengths and seek tables, frame tables for
// accurate time, one decoder state per channel pair.
#pragma once

#include "zevo_codec_wav.h"

namespace Zevo {

struct MPEGDecoderState;
struct MPEGDecodeContext;

class CodecMPEG : public CodecWav
{
public:
    static ZEVO_CODEC_DESCRIPTION* getDescription();

    ZEVO_RESULT openInternal(unsigned int mode);
    ZEVO_RESULT closeInternal();
    ZEVO_RESULT readInternal(void* buffer, unsigned int samples, unsigned int* samplesRead);
    ZEVO_RESULT setPositionInternal(int subsound, unsigned int position, unsigned int timeunit);
    ZEVO_RESULT resetInternal();
    static ZEVO_RESULT getContextInfo(ZEVO_CODEC_STATE* state, int channels, unsigned int* memory,
        unsigned int* blocksize, unsigned int* memorytype, void* reserved);
    ZEVO_RESULT initFromParent(int channels, int frequency, void* memory, Codec* parent);
    /// Clears every decoder state of the codec's memory.
    void resetDecoderStates();
    ZEVO_RESULT buildFrameTable(unsigned int dataLength, unsigned int* lengthPcm);
    /// Reads the Xing tag of a first frame (whole, with its header): 0, or ZEVO_ERR_FORMAT when there is
    /// none.
    ZEVO_RESULT parseXing(const unsigned char* frame, unsigned int frameBytes);

    MPEGDecoderState* mDecoderStates;
    int mSamplesPerFrame;
    int mChannels;
    unsigned int* mFrameTable;
    unsigned int mFrameCount;
    unsigned int mFrameTableCapacity;
    unsigned char mXingTOC[100];
    bool mHasXingFrames;
    bool mHasXingTOC;
    /// States the codec made itself when nobody gave it decoder memory before the first read.
    void* mOwnStatesRaw;
    int mOwnStatesPairs;
    unsigned char mFrame[2048];

private:
    ZEVO_RESULT ensureStates();
    /// Decodes the header of container data at byte `at` of the sub-sound into the first decoder state (which
    /// a seek resets afterwards); `valid` says whether it is one.
    ZEVO_RESULT containerHeaderAt(unsigned int at, int* readSize, bool* valid);
    /// Sub-sounds of a container may hold MPEG-1 frames of 1152 samples or MPEG-2 and 2.5 layer III frames of
    /// 576: the frame at the sub-sound's data start sets `mSamplesPerFrame`.
    ZEVO_RESULT learnContainerFrameSamples();
    /// Container frames of one or two channels carry no table and differ in size (padding bits, bit rates):
    /// the byte offset of a frame comes from walking the headers from the sub-sound's start.
    ZEVO_RESULT containerFrameOffset(unsigned int frame, unsigned long long* offset);
    void decodeContext(MPEGDecodeContext* context) const;
    ZEVO_RESULT findFirstFrame(MPEGDecoderState* state, unsigned int length, unsigned int mode, int* rate,
        int* channels, int* frameBytes);
};

} // namespace Zevo
