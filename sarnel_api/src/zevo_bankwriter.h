// A whole bank file from a filled bank model: the RIFF form with its version chunk, the project list and,
// when the bank is written with its sample data, one "SND " chunk per sample bank.
#pragma once

#include "zevo_runtime_encoder.h"
#include "zevo_serialization.h"

namespace Zevo {

class RuntimeBankModel;
class SoundBankWriter;

/// The tool's output stream as the chunk writer's output. Bank files keep 32-bit positions, so a position
/// past 4 GiB fails the write with 28 rather than wrap. The position is asked of the stream once and after
/// each seek, and counted in between: fields are written a few bytes at a time.
class OutputStreamSerializer : public Serializer
{
public:
    explicit OutputStreamSerializer(RuntimeAPI::OutputStream* stream) : mStream(stream) { }
    ZEVO_RESULT write(const void* data, unsigned int length) override;
    ZEVO_RESULT tell(unsigned int* position) override;
    ZEVO_RESULT seek(unsigned int position, int origin) override;

private:
    ZEVO_RESULT position(uint64_t* at);

    RuntimeAPI::OutputStream* mStream;
    uint64_t mPosition = 0;
    bool mPositionKnown = false;
};

/// Opens the RIFF form "QRX " at `version` on `output`, writes the project list of `bank` with one "SNDH"
/// entry per sample bank of `soundBanks` (may be null: no sample banks), then, when the bank's export flags
/// have bit 0, each sample bank's "SND " chunk, and closes the form. Stops at the first failure; what was
/// written stays in the output.
ZEVO_RESULT writeBankFile(Serializer* output, RuntimeBankModel* bank, int version, SoundBankWriter* soundBanks);

} // namespace Zevo
