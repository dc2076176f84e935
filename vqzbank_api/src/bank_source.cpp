#include "bank_source.h"

#include "bank_resampler.h"
#include "zevo.h"

#include <string.h>

namespace VqzBank {

namespace {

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

VQZBANK_RESULT BankDecoder::decodeOne(const VQZBANK_SUBSOUND_DESC& desc, unsigned int index, BankRawSound* out,
                                      std::string* message)
{
    ZEVO_CREATESOUNDEXINFO ex;
    memset(&ex, 0, sizeof(ex));
    ex.cbsize = (int)sizeof(ex);
    Zevo::Sound* sound = nullptr;
    ZEVO_RESULT r;
    const unsigned int mode = ZEVO_OPENONLY | ZEVO_CREATESAMPLE;
    if (desc.sourcePaths) {
        r = mSystem->createSound(desc.sourcePaths[index], mode, &ex, &sound);
    } else {
        ex.length = desc.sourceBufferSizes[index];
        r = mSystem->createSound((const char*)desc.sourceBuffers[index], mode | ZEVO_OPENMEMORY, &ex, &sound);
    }
    if (r != ZEVO_OK) {
        // The engine's codec took the file but found no sound in it to decode.
        if (r == ZEVO_ERR_PLUGIN) {
            *message = "Source file holds no sound to decode (no samples, channels, format or rate).";
            return VQZBANK_RESULT_BAD_SOURCE;
        }
        *message = std::string("Cannot open source: ") + ZEVO_ErrorString(r);
        return mapOpenResult(r);
    }
    int type = 0, format = 0, channels = 0, bits = 0;
    float rate = 0;
    unsigned int frames = 0;
    sound->getFormat(&type, &format, &channels, &bits);
    sound->getDefaults(&rate, nullptr);
    sound->getLength(&frames, ZEVO_TIMEUNIT_PCM);
    const int bytes = pcmBytesPerSample(format);
    if (!bytes || channels <= 0) {
        sound->release();
        *message = "Source format cannot be decoded.";
        return VQZBANK_RESULT_BAD_SOURCE;
    }
    if (frames == 0) {
        sound->release();
        *message = "Source file has zero length.";
        return VQZBANK_RESULT_BAD_SOURCE;
    }
    std::vector<uint8_t> raw((size_t)frames * (size_t)channels * (size_t)bytes);
    unsigned int read = 0;
    r = sound->readData(raw.data(), (unsigned int)raw.size(), &read);
    if (r != ZEVO_OK && r != ZEVO_ERR_FILE_EOF) {
        sound->release();
        *message = std::string("Cannot read source: ") + ZEVO_ErrorString(r);
        return mapOpenResult(r);
    }
    const unsigned int got = read / (unsigned int)(channels * bytes);
    out->channels = channels;
    out->rate = (int)rate;
    out->frames = got;
    out->samples.resize((size_t)got * (size_t)channels);
    for (size_t i = 0; i < out->samples.size(); i++)
        out->samples[i] = toPcm16(raw.data() + i * (size_t)bytes, format);
    unsigned int ls = 0, le = 0;
    sound->getLoopPoints(&ls, ZEVO_TIMEUNIT_PCM, &le, ZEVO_TIMEUNIT_PCM);
    out->loopStart = ls < got ? ls : 0;
    out->loopEnd = le < got && le >= out->loopStart ? le : got - 1;
    int syncs = 0;
    sound->getNumSyncPoints(&syncs);
    for (int i = 0; i < syncs; i++) {
        ZEVO_SYNCPOINT* point = nullptr;
        char name[256] = {};
        unsigned int at = 0;
        if (sound->getSyncPoint(i, &point) == ZEVO_OK
            && sound->getSyncPointInfo(point, name, sizeof(name), &at, ZEVO_TIMEUNIT_PCM) == ZEVO_OK)
            out->markers.push_back({ at, name });
    }
    sound->release();
    return VQZBANK_RESULT_OK;
}

VQZBANK_RESULT BankDecoder::decode(const VQZBANK_SUBSOUND_DESC& desc, BankRawSound* out, std::string* message)
{
    std::lock_guard<std::mutex> guard(mLock);
    if (!mSystem)
        return VQZBANK_RESULT_NOT_INITIALIZED;
    std::vector<BankRawSound> parts(desc.sourceCount);
    for (unsigned int i = 0; i < desc.sourceCount; i++) {
        VQZBANK_RESULT r = decodeOne(desc, i, &parts[i], message);
        if (r != VQZBANK_RESULT_OK)
            return r;
    }
    if (parts.size() == 1) {
        *out = std::move(parts[0]);
        return VQZBANK_RESULT_OK;
    }
    // Several sources become one sub-sound whose channels are theirs in order; the first gives rate, loop and
    // markers, shorter sources are padded with silence.
    BankRawSound& first = parts[0];
    out->rate = first.rate;
    out->loopStart = first.loopStart;
    out->loopEnd = first.loopEnd;
    out->markers = first.markers;
    out->channels = 0;
    out->frames = 0;
    for (const BankRawSound& p : parts) {
        if (p.rate != first.rate) {
            *message = "Sources of one sub-sound differ in sample rate.";
            return VQZBANK_RESULT_BAD_SOURCE;
        }
        out->channels += p.channels;
        if (p.frames > out->frames)
            out->frames = p.frames;
    }
    out->samples.assign((size_t)out->frames * (size_t)out->channels, 0);
    int base = 0;
    for (const BankRawSound& p : parts) {
        for (uint32_t f = 0; f < p.frames; f++)
            for (int c = 0; c < p.channels; c++)
                out->samples[(size_t)f * (size_t)out->channels + (size_t)(base + c)] =
                    p.samples[(size_t)f * (size_t)p.channels + (size_t)c];
        base += p.channels;
    }
    return VQZBANK_RESULT_OK;
}

} // namespace VqzBank
