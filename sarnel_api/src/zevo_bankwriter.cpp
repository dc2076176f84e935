/*
 * Turns a filled bank model into a bank file: the project list goes out first through the RIFF
 * writer, then each sample bank writes its data straight to the same output inside its own chunk.
 * The stream adapter underneath counts the position itself, so each operation must either keep
 * that count right or mark it unknown.
 */
#include "zevo_bankwriter.h"

#include "zevo_bankfile.h"
#include "zevo_bankmodel.h"
#include "zevo_riffstream.h"
#include "zevo_soundbankwriter.h"

namespace Zevo {

namespace {

const uint32_t CHUNKID_SOUNDDATA = RIFF::fourCC("SND ");
const uint32_t EXPORT_SAMPLE_DATA = 1u;
const uint64_t MAX_FILE_POSITION = 0xFFFFFFFFu;

} // namespace

ZEVO_RESULT OutputStreamSerializer::position(uint64_t* at)
{
    if (!mPositionKnown) {
        ZEVO_CHECK_RESULT(mStream->tell(&mPosition));
        mPositionKnown = true;
    }
    *at = mPosition;
    return ZEVO_OK;
}

ZEVO_RESULT OutputStreamSerializer::write(const void* data, unsigned int length)
{
    uint64_t at = 0;
    ZEVO_CHECK_RESULT(position(&at));
    // The sum is taken in 64 bits, so it cannot wrap before the test: from 0xFFFFFFF0, 15 more
    // bytes end at 0xFFFFFFFF and pass, while 16 are refused before anything is written.
    if (!ZEVO_ASSERT(at + length <= MAX_FILE_POSITION))
        return ZEVO_ERR_INTERNAL;
    ZEVO_RESULT result = mStream->write(data, length);
    if (result != ZEVO_OK) {
        // A failed write may have moved the stream by part of `length`, so the next call asks for
        // the position again.
        mPositionKnown = false;
        return ZEVO_TRACE(result);
    }
    mPosition += length;
    return ZEVO_OK;
}

ZEVO_RESULT OutputStreamSerializer::tell(unsigned int* position)
{
    uint64_t at = 0;
    ZEVO_CHECK_RESULT(this->position(&at));
    if (!ZEVO_ASSERT(at <= MAX_FILE_POSITION))
        return ZEVO_ERR_INTERNAL;
    *position = (unsigned int)at;
    return ZEVO_OK;
}

ZEVO_RESULT OutputStreamSerializer::seek(unsigned int position, int origin)
{
    // Cleared before the seek, so the old count is dropped even when the seek fails.
    mPositionKnown = false;
    return ZEVO_TRACE(mStream->seek((int64_t)position, origin));
}

ZEVO_RESULT writeBankFile(Serializer* output, RuntimeBankModel* bank, int version, SoundBankWriter* soundBanks)
{
    RIFF::WriteStream stream(output);
    ZEVO_CHECK_RESULT(stream.open(FORMID_QRX, version));
    ZEVO_CHECK_RESULT(serializeProject(&stream, bank, soundBanks));
    if (soundBanks && (bank->mExportFlags & EXPORT_SAMPLE_DATA)) {
        int count = soundBanks->count();
        int j = 0;
        for (LinkedListIterator<PendingSoundBank> it(soundBanks->mSoundBanks); it.isValid(); it.advance(), j++) {
            RIFF::Chunk chunk;
            ZEVO_CHECK_RESULT(stream.beginAtomicChunk(&chunk, CHUNKID_SOUNDDATA));
            ZEVO_CHECK_RESULT((*it)->writeSampleData(output, bank->mExportFlags, j, count));
            ZEVO_CHECK_RESULT(stream.endChunk(&chunk));
        }
    }
    return ZEVO_TRACE(stream.close());
}

} // namespace Zevo
