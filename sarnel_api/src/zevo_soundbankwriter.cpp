/*
 * Collects waveforms into one pending sound bank per format and writes each bank's encoded sample
 * data into the output. Waveforms are assigned first, which fixes their bank and sub-sound
 * indices. writeOffsetTable then reserves a zeroed table and tells each bank where its slot lies,
 * and writeSampleData later encodes a bank and fills that slot in. The encoder writes through an
 * OffsetStream, which makes positions relative to the bank's start. Banks and entries belong to
 * the writer until clear frees them.
 */
#include "zevo_soundbankwriter.h"

#include "zevo_array.h"
#include "zevo_resourcemodel.h"
#include "zevo_riffstream.h"
#include "zevo_serialization.h"

#include <new>
#include <string.h>

namespace Zevo {

namespace {

/// A waveform entry's list node; the entry's file names point into pool memory the node owns.
struct EntryNode
{
    LinkedListNode node;
    RuntimeAPI::SubSoundRecord entry;
};

const uint64_t MAX_FILE_POSITION = 0xFFFFFFFFu;

// Skips null slots, so addWaveform can also use it on a table that was only partly filled when
// memory ran out.
void freeNames(const char* const* names, uint32_t count)
{
    if (!names)
        return;
    for (uint32_t i = 0; i < count; i++)
        if (names[i])
            ZEVO_Memory_Free(const_cast<char*>(names[i]));
    ZEVO_Memory_Free(const_cast<char**>(names));
}

} // namespace

// Deep-copies the file names, so the caller's strings need not outlive the call. A missing name
// becomes an empty string, and an entry with no files still gets a one-slot table, which keeps a
// null pointer as the sign of failed allocation.
ZEVO_RESULT PendingSoundBank::addWaveform(const RuntimeAPI::SubSoundRecord& entry)
{
    uint32_t n = entry.fileCount;
    char** names = static_cast<char**>(ZEVO_Memory_Alloc(sizeof(char*) * (n ? n : 1)));
    if (!names) {
        ZEVO_ASSERT_FAILED("fileNames");
        return ZEVO_ERR_MEMORY;
    }
    memset(names, 0, sizeof(char*) * (n ? n : 1));
    for (uint32_t i = 0; i < n; i++) {
        const char* name = entry.fileNames && entry.fileNames[i] ? entry.fileNames[i] : "";
        size_t length = strlen(name) + 1;
        names[i] = static_cast<char*>(ZEVO_Memory_Alloc(length));
        if (!names[i]) {
            ZEVO_ASSERT_FAILED("fileNames[i]");
            freeNames(names, n);
            return ZEVO_ERR_MEMORY;
        }
        memcpy(names[i], name, length);
    }
    void* memory = ZEVO_Memory_Alloc(sizeof(EntryNode));
    if (!memory) {
        ZEVO_ASSERT_FAILED("_memory");
        freeNames(names, n);
        return ZEVO_TRACE(ZEVO_ERR_MEMORY);
    }
    EntryNode* node = new (memory) EntryNode();
    node->entry = entry;
    // The assignment above copied the caller's table pointer; it is replaced by the node's own
    // copy, the one clear will free.
    node->entry.fileNames = names;
    node->node.setData(node);
    mEntries.addTail(&node->node);
    mEntryCount++;
    return ZEVO_OK;
}

const RuntimeAPI::SubSoundRecord* PendingSoundBank::entry(int index) const
{
    LinkedListNode* node = mEntries.getNodeAt(index);
    return node ? &static_cast<EntryNode*>(node->getData())->entry : nullptr;
}

ZEVO_RESULT PendingSoundBank::writeSampleData(Serializer* output, uint32_t exportFlags, int index, int count)
{
    DynamicArray<RuntimeAPI::SubSoundRecord> records;
    ZEVO_CHECK_RESULT(records.reserve(mEntryCount));
    // These copies share the name tables of the nodes, so the entries must stay in place until the
    // encoder has returned.
    for (LinkedListIterator<EntryNode> it(mEntries); it.isValid(); it.advance())
        ZEVO_CHECK_RESULT(records.add((*it)->entry));

    unsigned int position = 0;
    ZEVO_CHECK_RESULT(output->tell(&position));
    // Pads to the next multiple of 32: at position 100 the remainder is 4, so 28 zeros are written
    // and the data starts at 128. An aligned position gets no padding.
    if (position % 32) {
        static const uint8_t zeros[32] = {};
        ZEVO_CHECK_RESULT(output->write(zeros, 32 - position % 32));
    }
    unsigned int start = 0;
    ZEVO_CHECK_RESULT(output->tell(&start));
    if (start % 32) {
        ZEVO_ASSERT_FAILED("(fsbPos % 32) == 0");
        return ZEVO_ERR_INTERNAL;
    }
    if (!mList || !mList->mEncoder) {
        ZEVO_ASSERT_FAILED("mEncoder");
        return ZEVO_ERR_INTERNAL;
    }
    OffsetStream window(output, start);
    unsigned int buildFlags = (exportFlags & 2u) ? RuntimeAPI::BUILD_FLAGS_WITH_NAMES : RuntimeAPI::BUILD_FLAGS_WITHOUT_NAMES;
    ZEVO_CHECK_RESULT(mList->mEncoder->encodeSoundBank(records.data(), records.count(), (int32_t)mFormat, buildFlags,
                                                       index, count, &window));
    // Slot position 0 means that no table was reserved, and the data is then written without an
    // entry. Otherwise the slot gets start and size: data from 128 to 1128 is recorded as 128 and
    // 1000, so the padding is not counted. The final seek returns to the end, so that the next
    // write does not land in the table.
    if (mTableSlotPosition != 0) {
        unsigned int end = 0;
        ZEVO_CHECK_RESULT(output->tell(&end));
        ZEVO_CHECK_RESULT(output->seek((unsigned int)mTableSlotPosition, 0));
        ZEVO_CHECK_RESULT(output->writeU32(start));
        ZEVO_CHECK_RESULT(output->writeU32(end - start));
        ZEVO_CHECK_RESULT(output->seek(end, 0));
    }
    return ZEVO_OK;
}

ZEVO_RESULT SoundBankWriter::addSoundBank(uint32_t format, PendingSoundBank** soundBank)
{
    void* memory = ZEVO_Memory_Alloc(sizeof(PendingSoundBank));
    if (!memory) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    PendingSoundBank* bank = new (memory) PendingSoundBank();
    bank->mList = this;
    bank->mFormat = format;
    // The index is the bank's place in the list, because banks are only appended; soundBank(index)
    // and the table slots rely on that order.
    bank->mSoundBankIndex = mSoundBankCount;
    bank->mNode.setData(bank);
    mSoundBanks.addTail(&bank->mNode);
    mSoundBankCount++;
    if (soundBank)
        *soundBank = bank;
    return ZEVO_OK;
}

// Uses the first bank of the given format and opens one if there is none.
ZEVO_RESULT SoundBankWriter::assignWaveform(BankWaveformResourceModel* waveform, uint32_t format,
                                            const RuntimeAPI::SubSoundRecord& entry)
{
    PendingSoundBank* bank = nullptr;
    for (LinkedListIterator<PendingSoundBank> it(mSoundBanks); it.isValid(); it.advance()) {
        if ((*it)->mFormat == format) {
            bank = *it;
            break;
        }
    }
    if (!bank)
        ZEVO_CHECK_RESULT(addSoundBank(format, &bank));
    waveform->mSource.mSoundBankIndex = (uint32_t)bank->mSoundBankIndex;
    // Read before addWaveform raises the count: the first waveform of a bank gets 0, the next 1.
    waveform->mSource.mSubsoundIndex = (uint32_t)bank->mEntryCount;
    ZEVO_CHECK_RESULT(bank->addWaveform(entry));
    return ZEVO_OK;
}

ZEVO_RESULT SoundBankWriter::setNoSampleData(BankWaveformResourceModel* waveform)
{
    // Read as a signed number this is negative, which SoundLoader::createSound checks for and
    // refuses.
    waveform->mSource.mSoundBankIndex = (uint32_t)-1;
    waveform->mSource.mSubsoundIndex = (uint32_t)-1;
    return ZEVO_OK;
}

// Frees the names before their node, since the node holds the only pointer to them. Pointers
// obtained from addSoundBank, soundBank or entry are dangling afterwards, while the writer itself
// can take new banks, numbered from 0 again.
void SoundBankWriter::clear()
{
    while (!mSoundBanks.isEmpty()) {
        PendingSoundBank* bank = static_cast<PendingSoundBank*>(mSoundBanks.getNext()->getData());
        while (!bank->mEntries.isEmpty()) {
            EntryNode* node = static_cast<EntryNode*>(bank->mEntries.getNext()->getData());
            node->node.removeNode();
            freeNames(node->entry.fileNames, node->entry.fileCount);
            node->~EntryNode();
            ZEVO_Memory_Free(node);
        }
        bank->mNode.removeNode();
        bank->~PendingSoundBank();
        ZEVO_Memory_Free(bank);
    }
    mSoundBankCount = 0;
}

PendingSoundBank* SoundBankWriter::soundBank(int index) const
{
    LinkedListNode* node = mSoundBanks.getNodeAt(index);
    return node ? static_cast<PendingSoundBank*>(node->getData()) : nullptr;
}

ZEVO_RESULT SoundBankWriter::writeOffsetTable(RIFF::WriteStream* stream)
{
    DynamicArray<SampleDataLocation> zeros;
    ZEVO_CHECK_RESULT(zeros.resize(mSoundBankCount));
    // Offset then size, 4 bytes each: writeSampleData later overwrites the slot in this same
    // order.
    auto entry = [](RIFF::WriteStream* s, SampleDataLocation* l) {
        ZEVO_CHECK_RESULT(s->serializeU32(&l->offset));
        return ZEVO_TRACE(s->serializeU32(&l->size));
    };
    ZEVO_CHECK_RESULT(stream->serializeArray(&zeros, entry, true));
    unsigned int end = 0;
    ZEVO_CHECK_RESULT(stream->output()->tell(&end));
    // Finds the first slot by counting back from the end of the array, so whatever serializeArray
    // writes ahead of the elements does not matter. With three banks and an end of 124, the slots
    // lie at 100, 108 and 116. Banks added after this call have no slot.
    uint64_t first = (uint64_t)end - 8u * (uint64_t)mSoundBankCount;
    int i = 0;
    for (LinkedListIterator<PendingSoundBank> it(mSoundBanks); it.isValid(); it.advance(), i++)
        (*it)->mTableSlotPosition = first + 8u * (uint64_t)i;
    return ZEVO_OK;
}

ZEVO_RESULT OffsetStream::write(const void* data, unsigned int length)
{
    return ZEVO_TRACE(mOutput->write(data, length));
}

ZEVO_RESULT OffsetStream::tell(uint64_t* position)
{
    unsigned int at = 0;
    ZEVO_CHECK_RESULT(mOutput->tell(&at));
    *position = (uint64_t)at - mBase;
    return ZEVO_OK;
}

// Turns the encoder's position into one of the underlying output. With a base of 128, offset 16
// from the start becomes 144; offset -8 from a current output position of 200 becomes 192, with no
// base added because that position already includes it. Seeking from the end is refused.
ZEVO_RESULT OffsetStream::seek(int64_t offset, int origin)
{
    if (origin == 2) {
        ZEVO_ASSERT_FAILED("mode != 2");
        return ZEVO_ERR_INTERNAL;
    }
    int64_t target = offset;
    if (origin == 1) {
        unsigned int at = 0;
        ZEVO_CHECK_RESULT(mOutput->tell(&at));
        target += (int64_t)at;
    } else {
        target += (int64_t)mBase;
    }
    // The bank file's positions are 32-bit; a target outside them would wrap.
    if (target < 0 || (uint64_t)target > MAX_FILE_POSITION)
        return ZEVO_TRACE(ZEVO_ERR_INVALID_POSITION);
    return ZEVO_TRACE(mOutput->seek((unsigned int)target, 0));
}

} // namespace Zevo
