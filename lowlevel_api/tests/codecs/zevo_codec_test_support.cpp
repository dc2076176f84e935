/*
 * Builds test input as little-endian RIFF/WAVE bytes and runs codecs over it without creating a
 * sound. Small writers append to a byte vector, chunk() wraps a body with its header, and
 * riffWave() joins finished chunks. OpenedCodec puts such bytes in a memory file, or takes a disk
 * file, and both ways meet in openOn(), which creates the codec, hands it the file, calls its open
 * callback and sets up the block buffer. CodecGlobals must be alive around all of this. The
 * remaining functions collect decoded output for comparison.
 */
#include "zevo_codec_test_support.h"

#include "zevo.h"

#include "zevo_autocleanup.h"
#include "zevo_file.h"
#include "zevo_globals.h"
#include "zevo_memory.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

namespace ZevoTest {

// Writes the low byte first by shifting, whatever the host's byte order: 0x1234 becomes 34 12.
// Bits above the sixteenth are dropped.
void putLE16(Bytes& b, unsigned int v)
{
    b.push_back((uint8_t)(v & 0xFF));
    b.push_back((uint8_t)((v >> 8) & 0xFF));
}

void putLE32(Bytes& b, unsigned int v)
{
    putLE16(b, v & 0xFFFF);
    putLE16(b, v >> 16);
}

void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

Bytes chunk(const char* id, const Bytes& body, long long sizeOverride)
{
    // Takes exactly four characters, so a shorter id needs its own trailing space, as in "fmt ".
    Bytes b(id, id + 4);
    // Any override from 0 up is written as given, so a test can store a size that does not match
    // the body; only a negative one means the real size.
    putLE32(b, sizeOverride >= 0 ? (unsigned int)sizeOverride : (unsigned int)body.size());
    append(b, body);
    // Padding follows the real body and is not counted in the size: a body of 3 bytes gives 12 in
    // all, with 3 stored.
    if (body.size() & 1)
        b.push_back(0);
    return b;
}

Bytes riffWave(const std::vector<Bytes>& chunks, long long sizeOverride)
{
    Bytes body = { 'W', 'A', 'V', 'E' };
    for (const Bytes& c : chunks)
        append(body, c);
    Bytes b = { 'R', 'I', 'F', 'F' };
    // The size covers "WAVE" and the chunks but not the first 8 bytes: a single chunk of 26 bytes
    // gives 30.
    putLE32(b, sizeOverride >= 0 ? (unsigned int)sizeOverride : (unsigned int)body.size());
    append(b, body);
    return b;
}

Bytes fmtChunk(unsigned int tag, unsigned int channels, unsigned int rate, unsigned int bits,
               unsigned int blockAlign, const Bytes& extra, bool withCbSize)
{
    // Two channels of 16 bits give 4 bytes. Mono at 4 bits would come out as 0, so fmtImaAdpcm
    // passes its own block size.
    if (!blockAlign)
        blockAlign = channels * bits / 8;
    Bytes body;
    putLE16(body, tag);
    putLE16(body, channels);
    putLE32(body, rate);
    putLE32(body, rate * blockAlign);
    putLE16(body, blockAlign);
    putLE16(body, bits);
    // Without cbSize the extra bytes are left out as well, and the body is the plain 16 bytes.
    if (withCbSize) {
        putLE16(body, (unsigned int)extra.size());
        append(body, extra);
    }
    return chunk("fmt ", body);
}

Bytes fmtExtensible(unsigned int channels, unsigned int rate, unsigned int bits, unsigned int channelMask,
                    const uint8_t* subFormat)
{
    Bytes extra;
    putLE16(extra, bits);
    putLE32(extra, channelMask);
    // The caller must supply 16 readable bytes; with the 6 before them the extension is 22 bytes
    // long.
    extra.insert(extra.end(), subFormat, subFormat + 16);
    return fmtChunk(0xFFFE, channels, rate, bits, channels * bits / 8, extra);
}

Bytes fmtImaAdpcm(unsigned int channels, unsigned int rate, unsigned int blockAlign, unsigned int samplesPerBlock)
{
    Bytes extra;
    putLE16(extra, samplesPerBlock);
    return fmtChunk(0x11, channels, rate, 4, blockAlign, extra);
}

Bytes smplChunk(unsigned int loopCount, unsigned int loopStart, unsigned int loopEnd)
{
    Bytes body;
    for (int i = 0; i < 7; i++)
        putLE32(body, i == 3 ? 60 : 0);
    // Only the stored count follows loopCount. One loop record is written whatever it says, so the
    // body is always 60 bytes.
    putLE32(body, loopCount);
    putLE32(body, 0);
    // One loop record: cue id, type, start, end, fraction, play count.
    putLE32(body, 0);
    putLE32(body, 0);
    putLE32(body, loopStart);
    putLE32(body, loopEnd);
    putLE32(body, 0);
    putLE32(body, 0);
    return chunk("smpl", body);
}

Bytes cueChunk(const std::vector<Cue>& cues)
{
    Bytes body;
    putLE32(body, (unsigned int)cues.size());
    for (const Cue& c : cues) {
        putLE32(body, c.id);
        // The offset goes into both the position and the sample offset at the end of the 24-byte
        // record.
        putLE32(body, c.offset);
        body.insert(body.end(), { 'd', 'a', 't', 'a' });
        putLE32(body, 0);
        putLE32(body, 0);
        putLE32(body, c.offset);
    }
    return chunk("cue ", body);
}

Bytes adtlList(const std::vector<std::pair<unsigned int, std::string>>& labels)
{
    Bytes body = { 'a', 'd', 't', 'l' };
    for (const auto& l : labels) {
        Bytes labl;
        putLE32(labl, l.first);
        labl.insert(labl.end(), l.second.begin(), l.second.end());
        // The closing zero counts towards the size: id and "ab" make 4 + 2 + 1 = 7 bytes, which
        // chunk() then pads.
        labl.push_back(0);
        append(body, chunk("labl", labl));
    }
    return chunk("LIST", body);
}

bool writeFile(const std::string& path, const Bytes& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // An empty vector's data() may be null, which fwrite must not be handed.
    bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing comes first so that it happens even after a failed write, and its own failure counts
    // because buffered bytes may only reach the disk then.
    return fclose(f) == 0 && ok;
}

Bytes readFile(const std::string& path)
{
    Bytes b;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return b;
    unsigned char piece[4096];
    size_t n;
    while ((n = fread(piece, 1, sizeof(piece), f)) > 0)
        b.insert(b.end(), piece, piece + n);
    fclose(f);
    return b;
}

Bytes patternBytes(unsigned int frames, unsigned int channels, unsigned int bytesPerSample, unsigned int seed)
{
    Bytes b((size_t)frames * channels * bytesPerSample);
    // The same seed gives the same bytes. Unsigned arithmetic wraps by definition, and the bytes
    // are taken from bits 16 to 23 because the low bits of such a generator repeat after few
    // steps.
    unsigned int x = seed * 2654435761u + 1;
    for (size_t i = 0; i < b.size(); i++) {
        x = x * 1103515245u + 12345u;
        b[i] = (uint8_t)(x >> 16);
    }
    return b;
}

CodecGlobals::CodecGlobals() { EXPECT_EQ(Zevo::Globals::init(), ZEVO_OK); }

CodecGlobals::~CodecGlobals()
{
    // The file threads have to stop before the globals are released.
    Zevo::shutdownFileThreads();
    Zevo::Globals::release();
}

OpenedCodec::~OpenedCodec() { close(); }

void OpenedCodec::close()
{
    if (mCodec) {
        mCodec->release(true);
        // Clearing the pointer makes a second close, such as the destructor's, do nothing.
        mCodec = nullptr;
    }
}

ZEVO_RESULT OpenedCodec::open(const ZEVO_CODEC_DESCRIPTION* description, const Bytes& bytes, unsigned int mode,
                              bool blockBuffer)
{
    // The old codec goes first, because its file was opened on the memory that the next line
    // replaces.
    close();
    mBytes = bytes;
    // Gives empty input some storage, so that the file is opened on a real address with size 0.
    if (mBytes.empty())
        mBytes.reserve(1);
    Zevo::MemoryFile* file = ZEVO_NEW(Zevo::MemoryFile);
    if (!file)
        return ZEVO_ERR_MEMORY;
    file->init(nullptr, 0, 0);
    ZEVO_RESULT result = file->open((const char*)mBytes.data(), (int)mBytes.size(), 0, nullptr);
    if (result != ZEVO_OK) {
        // No codec owns the file yet, so it is deleted here; after this point openOn takes care of
        // it.
        ZEVO_DELETE(file);
        return result;
    }
    return openOn(description, file, (unsigned int)mBytes.size(), mode, blockBuffer);
}

ZEVO_RESULT OpenedCodec::openDisk(const ZEVO_CODEC_DESCRIPTION* description, const std::string& path,
                                  unsigned int blockSize)
{
    close();
    Zevo::DiskFile* file = ZEVO_NEW(Zevo::DiskFile);
    if (!file)
        return ZEVO_ERR_MEMORY;
    file->init(nullptr, 0, blockSize);
    ZEVO_RESULT result = file->open(path.c_str(), 0, 0, nullptr);
    if (result != ZEVO_OK) {
        ZEVO_DELETE(file);
        return result;
    }
    return openOn(description, file, (unsigned int)file->mFileSize, 0, true);
}

ZEVO_RESULT OpenedCodec::openOn(const ZEVO_CODEC_DESCRIPTION* description, Zevo::File* file, unsigned int size,
                                unsigned int mode, bool blockBuffer)
{
    ZEVO_RESULT result = Zevo::createCodecObject(description, &mCodec);
    if (result != ZEVO_OK) {
        // The last failure that disposes of the file here. Once the codec holds it, later errors
        // just return and leave both for close().
        file->close();
        ZEVO_DELETE(file);
        return result;
    }
    mCodec->mFile = file;
    mCodec->filehandle = file;
    mCodec->filesize = size;
    mCodec->mFlags = Zevo::CODEC_FLAG_CREATED;
    mCodec->mMode = mode;
    mCodec->mOriginalMode = mode;
    // The open callback expects to parse from the first byte.
    file->seek(0, 0);
    result = mCodec->mDescription.open(mCodec, mode, nullptr);
    if (result != ZEVO_OK)
        return result;

    ZEVO_CODEC_WAVEFORMAT wf = waveFormat();
    // Block sizes of 0 and 1 need no buffer. The size in bytes is frames * bytes per sample *
    // channels, so 256 stereo 16-bit frames take 1024.
    if (blockBuffer && wf.blocksize > 1) {
        mCodec->mPCMBufferBlock = wf.blocksize;
        mCodec->mPCMBufferBytes = wf.blocksize * (unsigned int)Zevo::codecBytesPerSample(wf.format)
            * (unsigned int)wf.channels;
        mCodec->mPCMBuffer = (unsigned char*)Zevo::codecAllocAligned(mCodec->mPCMBufferBytes, &mCodec->mPCMBufferRaw);
        if (!mCodec->mPCMBuffer)
            return ZEVO_ERR_MEMORY;
    }
    // Sound creation seeks to the start before it reads.
    if (mCodec->mDescription.setposition)
        return mCodec->setPosition(0, 0, ZEVO_TIMEUNIT_PCM);
    return ZEVO_OK;
}

ZEVO_CODEC_WAVEFORMAT OpenedCodec::waveFormat() const
{
    ZEVO_CODEC_WAVEFORMAT wf;
    memset(&wf, 0, sizeof(wf));
    if (mCodec) {
        EXPECT_EQ(mCodec->getWaveFormat(0, &wf), ZEVO_OK);
    }
    return wf;
}

Bytes OpenedCodec::readAll(unsigned int chunkFrames, ZEVO_RESULT* last)
{
    ZEVO_CODEC_WAVEFORMAT wf = waveFormat();
    unsigned int frameBytes = (unsigned int)(Zevo::codecBytesPerSample(wf.format) * wf.channels);
    Bytes out;
    Bytes buffer((size_t)chunkFrames * frameBytes);
    ZEVO_RESULT result = ZEVO_OK;
    // Bounded: a codec that never ends would otherwise keep the test running.
    for (int guard = 0; guard < 1000000; guard++) {
        unsigned int got = 0;
        result = mCodec->read(buffer.data(), chunkFrames, &got);
        // Appended before the result is looked at, since a codec may deliver its last frames
        // together with an end-of-file result.
        out.insert(out.end(), buffer.begin(), buffer.begin() + (size_t)got * frameBytes);
        if (result != ZEVO_OK || got == 0)
            break;
    }
    if (last)
        *last = result;
    return out;
}

Bytes sampleBytes(Zevo::Sound* sound)
{
    unsigned int length = 0;
    if (sound->getLength(&length, ZEVO_TIMEUNIT_PCMBYTES) != ZEVO_OK || length == 0)
        return Bytes();
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    if (sound->lock(0, length, &p1, &p2, &l1, &l2) != ZEVO_OK)
        return Bytes();
    // A lock may return the range in two pieces, which are joined in order. The copy has to be
    // finished before the unlock.
    Bytes out((const uint8_t*)p1, (const uint8_t*)p1 + l1);
    if (p2)
        out.insert(out.end(), (const uint8_t*)p2, (const uint8_t*)p2 + l2);
    sound->unlock(p1, p2, l1, l2);
    return out;
}

std::vector<short> readAllSamples(Zevo::Sound* sound, size_t bufferSamples)
{
    std::vector<short> out;
    std::vector<short> buffer(bufferSamples);
    for (;;) {
        unsigned int got = 0;
        // readData counts in bytes, so the buffer size is doubled on the way in and the count
        // halved on the way out.
        ZEVO_RESULT r = sound->readData(buffer.data(), (unsigned int)(buffer.size() * 2), &got);
        out.insert(out.end(), buffer.begin(), buffer.begin() + got / 2);
        if (r != ZEVO_OK || got == 0)
            break;
    }
    return out;
}

} // namespace ZevoTest
