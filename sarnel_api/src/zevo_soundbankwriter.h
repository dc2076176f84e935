// The sample banks of one bank being written: waveforms grouped by encoding format into numbered sample
// banks, the "SNDH" placeholders that locate them and the "SND " chunks the encoder fills.
#pragma once

#include "zevo_linkedlist.h"
#include "zevo_runtime_encoder.h"

#include <stdint.h>

namespace Zevo {

class BankWaveformResourceModel;
class Serializer;
class SoundBankWriter;
namespace RIFF {
class WriteStream;
}

/// One sample bank to be embedded: its waveform entries in the order added.
class PendingSoundBank
{
public:
    /// Appends a copy of `entry` whose file names are copied into pool memory owned by this bank.
    ZEVO_RESULT addWaveform(const RuntimeAPI::SubSoundRecord& entry);
    /// Inside an open "SND " chunk: pads `output` to a multiple of 32, has the encoder write the container
    /// and fills in this bank's "SNDH" entry with the container's start and length.
    ZEVO_RESULT writeSampleData(Serializer* output, uint32_t exportFlags, int index, int count);
    /// The entry at `index` in the order added, or null.
    const RuntimeAPI::SubSoundRecord* entry(int index) const;

    LinkedListNode mNode;
    SoundBankWriter* mList = nullptr;
    uint32_t mFormat = 0;
    int32_t mSoundBankIndex = 0;
    int32_t mEntryCount = 0;
    LinkedListNode mEntries;
    /// File position of this bank's "SNDH" entry; 0 until the offset table is written.
    uint64_t mTableSlotPosition = 0;
};

class SoundBankWriter
{
public:
    explicit SoundBankWriter(RuntimeAPI::EncoderInterface* encoder) : mEncoder(encoder) { }
    ~SoundBankWriter() { clear(); }
    SoundBankWriter(const SoundBankWriter&) = delete;
    SoundBankWriter& operator=(const SoundBankWriter&) = delete;

    /// Appends a new sample bank with the next index, whatever formats the list holds already.
    ZEVO_RESULT addSoundBank(uint32_t format, PendingSoundBank** soundBank);
    /// Puts `waveform` into the first sample bank of `format` (made when none has it) and numbers it.
    ZEVO_RESULT assignWaveform(BankWaveformResourceModel* waveform, uint32_t format,
                               const RuntimeAPI::SubSoundRecord& entry);
    /// Marks a waveform as having no sample data in the bank (both indices -1).
    ZEVO_RESULT setNoSampleData(BankWaveformResourceModel* waveform);
    /// Destroys every sample bank and the copies of their entries.
    void clear();
    /// Inside the open "SNDH" chunk: one zero entry per sample bank, each bank remembering where its lies.
    ZEVO_RESULT writeOffsetTable(RIFF::WriteStream* stream);

    int count() const { return mSoundBankCount; }
    /// The sample bank of `index`, or null.
    PendingSoundBank* soundBank(int index) const;

    RuntimeAPI::EncoderInterface* mEncoder;
    LinkedListNode mSoundBanks;
    int32_t mSoundBankCount = 0;
};

/// The output the encoder writes one container through: the bank file seen from the container's first byte.
class OffsetStream : public RuntimeAPI::OutputStream
{
public:
    OffsetStream(Serializer* output, uint64_t base) : mOutput(output), mBase(base) { }
    ZEVO_RESULT write(const void* data, unsigned int length) override;
    ZEVO_RESULT tell(uint64_t* position) override;
    /// From the start: relative to the container; from the current position: passed on; from the end: 28.
    ZEVO_RESULT seek(int64_t offset, int origin) override;

private:
    Serializer* mOutput;
    uint64_t mBase;
};

} // namespace Zevo
