#include "bank_source.h"

#include "bank_resampler.h"
#include "zevo.h"

#include <algorithm>
#include <new>
#include <string.h>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VqzBank {

namespace {

// The system's reason a source cannot be read (its open or a read of it failing), empty when it reads whole: a file
// the engine could not open or read for want of permission, descriptors or a working disk is no file of a bad format.
// A name that is no file (a network address) is the engine's to tell.
std::string unreadableReason(const char* path)
{
    const int descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return errno == ENOENT ? std::string() : std::string(strerror(errno));
    char block[65536];
    ssize_t got = 0;
    do {
        got = ::read(descriptor, block, sizeof block);
    } while (got > 0 || (got < 0 && errno == EINTR));
    const int error = errno;
    ::close(descriptor);
    return got < 0 ? std::string(strerror(error)) : std::string();
}

VQZBANK_RESULT mapOpenResult(ZEVO_RESULT r)
{
    switch (r) {
    case ZEVO_ERR_FILE_NOTFOUND: return VQZBANK_RESULT_FILE_NOT_FOUND;
    case ZEVO_ERR_FILE_BAD:
    case ZEVO_ERR_FILE_EOF:
    case ZEVO_ERR_FORMAT: return VQZBANK_RESULT_BAD_SOURCE;
    case ZEVO_ERR_MEMORY: return VQZBANK_RESULT_OUT_OF_MEMORY;
    default: return VQZBANK_RESULT_ENGINE_ERROR;
    }
}

int16_t toPcm16(const uint8_t* p, int format)
{
    switch (format) {
    case ZEVO_SOUND_FORMAT_PCM8: return (int16_t)((int)(int8_t)p[0] * 256);
    case ZEVO_SOUND_FORMAT_PCM16: return (int16_t)((uint16_t)p[0] | ((uint16_t)p[1] << 8));
    case ZEVO_SOUND_FORMAT_PCM24: return (int16_t)((uint16_t)p[1] | ((uint16_t)p[2] << 8));
    case ZEVO_SOUND_FORMAT_PCM32: return (int16_t)((uint16_t)p[2] | ((uint16_t)p[3] << 8));
    case ZEVO_SOUND_FORMAT_PCMFLOAT: {
        float f;
        memcpy(&f, p, 4);
        float s = f * 32768.0f;
        s = s > 32767.0f ? 32767.0f : s < -32768.0f ? -32768.0f : s;
        return (int16_t)(s < 0 ? s - 0.5f : s + 0.5f);
    }
    default: return 0;
    }
}

} // namespace

VQZBANK_RESULT BankDecoder::init()
{
    if (Zevo::createSystem(&mSystem) != ZEVO_OK)
        return VQZBANK_RESULT_ENGINE_ERROR;
    if (mSystem->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT) != ZEVO_OK || mSystem->init(1, 0, nullptr) != ZEVO_OK) {
        mSystem->release();
        mSystem = nullptr;
        return VQZBANK_RESULT_ENGINE_ERROR;
    }
    return VQZBANK_RESULT_OK;
}

void BankDecoder::release()
{
    if (mSystem)
        mSystem->release();
    mSystem = nullptr;
}

VQZBANK_RESULT BankDecoder::openOne(const VQZBANK_SUBSOUND_DESC& desc, unsigned int index, OpenSource* out,
                                    std::string* message, bool* passing)
{
    // The engine's files count bytes in 32 bits: of a larger file it would read a part, as if it were all.
    struct stat st;
    if (desc.sourcePaths && stat(desc.sourcePaths[index], &st) == 0 && (uint64_t)st.st_size > kMaxSourceBytes) {
        *message = "Source file is larger than 4 GB (" + std::to_string((long long)st.st_size)
            + " bytes), more than a source can hold.";
        return VQZBANK_RESULT_BAD_SOURCE;
    }
    ZEVO_CREATESOUNDEXINFO ex;
    memset(&ex, 0, sizeof(ex));
    ex.cbsize = (int)sizeof(ex);
    // A stream: it is read in pieces, so a source of any length is decoded without a copy of it in memory.
    const unsigned int mode = ZEVO_OPENONLY | ZEVO_CREATESTREAM;
    ZEVO_RESULT r;
    out->path = desc.sourcePaths ? desc.sourcePaths[index] : nullptr;
    if (desc.sourcePaths) {
        r = mSystem->createSound(desc.sourcePaths[index], mode, &ex, &out->sound);
    } else {
        ex.length = desc.sourceBufferSizes[index];
        r = mSystem->createSound((const char*)desc.sourceBuffers[index], mode | ZEVO_OPENMEMORY, &ex, &out->sound);
    }
    if (r != ZEVO_OK) {
        out->sound = nullptr;
        // The engine's codec took the file but found no sound in it to decode.
        if (r == ZEVO_ERR_PLUGIN) {
            *message = "Source file holds no sound to decode (no samples, channels, format or rate).";
            return VQZBANK_RESULT_BAD_SOURCE;
        }
        // A header that claims more channels than a sound may have is a fault of the source, not of the engine.
        if (r == ZEVO_ERR_TOO_MANY_CHANNELS) {
            *message = "Source has more channels than the " + std::to_string(ZEVO_MAX_CHANNEL_WIDTH) + " a sound may have.";
            return VQZBANK_RESULT_BAD_SOURCE;
        }
        if (desc.sourcePaths && r != ZEVO_ERR_FILE_NOTFOUND) {
            const std::string reason = unreadableReason(desc.sourcePaths[index]);
            if (!reason.empty()) {
                *message = "Cannot read source: " + reason + ".";
                return VQZBANK_RESULT_OS_FILE_ERROR;
            }
            if (passing && r == ZEVO_ERR_FILE_BAD)
                *passing = true;
        }
        *message = std::string("Cannot open source: ") + ZEVO_ErrorString(r);
        return mapOpenResult(r);
    }
    int type = 0, bits = 0;
    out->sound->getFormat(&type, &out->format, &out->channels, &bits);
    out->sound->getDefaults(&out->rate, nullptr);
    out->sound->getLength(&out->frames, ZEVO_TIMEUNIT_PCM);
    out->bytes = pcmBytesPerSample(out->format);
    if (!out->bytes || out->channels <= 0) {
        *message = "Source format cannot be decoded.";
        return VQZBANK_RESULT_BAD_SOURCE;
    }
    if (out->frames == 0) {
        *message = "Source file has zero length.";
        return VQZBANK_RESULT_BAD_SOURCE;
    }
    return VQZBANK_RESULT_OK;
}

VQZBANK_RESULT BankDecoder::readOne(const OpenSource& source, std::vector<int16_t>& samples, int stride,
                                    int column, const std::atomic<bool>* cancel, uint32_t* frames,
                                    std::string* message, bool* passing)
{
    // Pieces of whole frames; a read that ends inside a frame keeps its bytes for the next one. The frames
    // grow as they are read (within the room reserved for them), so what a source claims but does not hold
    // is never filled.
    const size_t frameBytes = (size_t)source.channels * (size_t)source.bytes;
    const size_t piece = frameBytes * (kReadBytes / frameBytes > 0 ? kReadBytes / frameBytes : 1);
    std::vector<uint8_t> buffer(piece);
    const uint64_t wanted = (uint64_t)source.frames * frameBytes;
    uint64_t done = 0;
    size_t held = 0;
    uint32_t got = 0;
    while (done < wanted) {
        const size_t ask = (size_t)std::min<uint64_t>(piece - held, wanted - done);
        unsigned int read = 0;
        ZEVO_RESULT r = source.sound->readData(buffer.data() + held, (unsigned int)ask, &read);
        if (r != ZEVO_OK && r != ZEVO_ERR_FILE_EOF) {
            // A read the system failed (a disk going bad, a share gone) is told with its reason, as at the open.
            const std::string reason = source.path ? unreadableReason(source.path) : std::string();
            if (!reason.empty()) {
                *message = "Cannot read source: " + reason + ".";
                return VQZBANK_RESULT_OS_FILE_ERROR;
            }
            if (source.path && r == ZEVO_ERR_FILE_BAD)
                *passing = true;
            *message = std::string("Cannot read source: ") + ZEVO_ErrorString(r);
            return mapOpenResult(r);
        }
        done += read;
        held += read;
        const size_t whole = held / frameBytes;
        const size_t needed = ((size_t)got + whole) * (size_t)stride;
        if (samples.size() < needed)
            samples.resize(needed, 0);
        for (size_t f = 0; f < whole; f++, got++) {
            int16_t* to = samples.data() + (size_t)got * (size_t)stride + (size_t)column;
            const uint8_t* from = buffer.data() + f * frameBytes;
            for (int c = 0; c < source.channels; c++) {
                // A float sample that is no number has no level: the source is refused, naming where it is.
                if (source.format == ZEVO_SOUND_FORMAT_PCMFLOAT) {
                    float value;
                    memcpy(&value, from + (size_t)c * (size_t)source.bytes, 4);
                    if (std::isnan(value)) {
                        *message = "Source holds a float sample that is not a number (NaN) at frame "
                            + std::to_string(got) + ", channel " + std::to_string(c + 1) + ".";
                        return VQZBANK_RESULT_BAD_SOURCE;
                    }
                }
                to[c] = toPcm16(from + (size_t)c * (size_t)source.bytes, source.format);
            }
        }
        held -= whole * frameBytes;
        if (held)
            memmove(buffer.data(), buffer.data() + whole * frameBytes, held);
        if (cancel && cancel->load(std::memory_order_acquire))
            return VQZBANK_RESULT_CANCELLED;
        if (r == ZEVO_ERR_FILE_EOF || read == 0)
            break;
    }
    *frames = got;
    return VQZBANK_RESULT_OK;
}

VQZBANK_RESULT BankDecoder::probe(const VQZBANK_SUBSOUND_DESC& desc, unsigned int index, BankSourceInfo* info,
                                  std::string* message)
{
    std::lock_guard<std::mutex> guard(mLock);
    if (!mSystem)
        return VQZBANK_RESULT_NOT_INITIALIZED;
    OpenSource source;
    const VQZBANK_RESULT r = openOne(desc, index, &source, message);
    if (source.sound)
        source.sound->release();
    if (r == VQZBANK_RESULT_OK)
        *info = { source.channels, (int)source.rate, source.frames };
    return r;
}

VQZBANK_RESULT BankDecoder::decode(const VQZBANK_SUBSOUND_DESC& desc, BankRawSound* out, std::string* message,
                                   const std::atomic<bool>* cancel)
{
    std::lock_guard<std::mutex> guard(mLock);
    if (!mSystem)
        return VQZBANK_RESULT_NOT_INITIALIZED;
    // A read the disk failed once, of a file that reads whole when read again, is no fault of the source: the
    // sources are decoded again, once, from their opens on, so that the sound is all of one whole read. A failure
    // that stays is told as it comes.
    bool passing = false;
    const VQZBANK_RESULT r = decodeOnce(desc, out, message, cancel, &passing);
    if (!passing)
        return r;
    message->clear();
    return decodeOnce(desc, out, message, cancel, &passing);
}

VQZBANK_RESULT BankDecoder::decodeOnce(const VQZBANK_SUBSOUND_DESC& desc, BankRawSound* out, std::string* message,
                                       const std::atomic<bool>* cancel, bool* passing)
{
    std::vector<OpenSource> sources(desc.sourceCount);
    struct Release
    {
        std::vector<OpenSource>& sources;
        ~Release()
        {
            for (OpenSource& s : sources)
                if (s.sound)
                    s.sound->release();
        }
    } release { sources };
    // Several sources become one sub-sound whose channels are theirs in order; the first gives rate, loop and
    // markers, shorter sources are padded with silence.
    int channels = 0;
    uint32_t longest = 0;
    for (unsigned int i = 0; i < desc.sourceCount; i++) {
        VQZBANK_RESULT r = openOne(desc, i, &sources[i], message, passing);
        if (r != VQZBANK_RESULT_OK)
            return r;
        if ((int)sources[i].rate != (int)sources[0].rate) {
            *message = "Sources of one sub-sound differ in sample rate.";
            return VQZBANK_RESULT_BAD_SOURCE;
        }
        channels += sources[i].channels;
        longest = std::max(longest, sources[i].frames);
    }
    try {
        out->samples.clear();
        out->samples.reserve((size_t)longest * (size_t)channels);
    } catch (const std::bad_alloc&) {
        *message = "Not enough memory for the decoded source.";
        return VQZBANK_RESULT_OUT_OF_MEMORY;
    }
    // The frames each source gave: one that ends early gives fewer than it claimed.
    uint32_t frames = 0, firstFrames = 0;
    int column = 0;
    for (unsigned int i = 0; i < desc.sourceCount; i++) {
        uint32_t got = 0;
        VQZBANK_RESULT r = readOne(sources[i], out->samples, channels, column, cancel, &got, message, passing);
        if (r != VQZBANK_RESULT_OK)
            return r;
        column += sources[i].channels;
        frames = std::max(frames, got);
        if (i == 0)
            firstFrames = got;
    }
    out->channels = channels;
    out->rate = (int)sources[0].rate;
    out->frames = frames;
    Zevo::Sound* first = sources[0].sound;
    unsigned int ls = 0, le = 0;
    first->getLoopPoints(&ls, ZEVO_TIMEUNIT_PCM, &le, ZEVO_TIMEUNIT_PCM);
    out->loopStart = ls < firstFrames ? ls : 0;
    out->loopEnd = le < firstFrames && le >= out->loopStart ? le : firstFrames - 1;
    out->markers.clear();
    int syncs = 0;
    first->getNumSyncPoints(&syncs);
    for (int i = 0; i < syncs; i++) {
        ZEVO_SYNCPOINT* point = nullptr;
        char name[256] = {};
        unsigned int at = 0;
        if (first->getSyncPoint(i, &point) == ZEVO_OK
            && first->getSyncPointInfo(point, name, sizeof(name), &at, ZEVO_TIMEUNIT_PCM) == ZEVO_OK)
            out->markers.push_back({ at, name });
    }
    return VQZBANK_RESULT_OK;
}

} // namespace VqzBank
