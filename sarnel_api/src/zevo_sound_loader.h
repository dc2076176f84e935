// Turns a waveform resource into an engine sound: the mode bits from its loading mode and its bank, the
// sound made from the bank's sample data or from a loose audio file; sounds still opening are released
// later instead of blocking the update.
#pragma once

#include "zevo_array.h"
#include "zevo_common.h"

namespace Zevo {

class File;
class Sound;
class System;
class WaveformResourceModel;

// Mode bits that only bank and loose waveforms add.
const unsigned int SOUND_MODE_NO_TAG_SCAN = 0x2000000u;
const unsigned int SOUND_MODE_LOOP = 0x2u;
const unsigned int SOUND_MODE_SKIP_NAMES = 0x8000000u;
const unsigned int SOUND_MODE_MPEG_SEARCH = 0x8000u;
/// The bank load flag asking for compressed samples to be decompressed.
const unsigned int BANK_LOAD_DECOMPRESS_SAMPLES = 0x2u;

class SoundLoader
{
public:
    ~SoundLoader() { mDeferred.clear(); }
    ZEVO_RESULT init(System* system);
    /// The engine mode bits for `resource`, also when it cannot be created (28 then).
    static ZEVO_RESULT modeFor(const WaveformResourceModel* resource, bool nonBlocking, unsigned int* mode);
    /// Creates the sound of `resource`: from its bank (through `sharedFile` when given) or from its file.
    ZEVO_RESULT createSound(const WaveformResourceModel* resource, File* sharedFile, bool nonBlocking, Sound** sound);
    /// Releases `sound` now when it is ready or failed, else when it has finished opening.
    ZEVO_RESULT releaseSound(Sound* sound);
    ZEVO_RESULT update() { return releaseSounds(false); }
    /// Releases the deferred sounds that have finished opening; with `force` all of them.
    ZEVO_RESULT releaseSounds(bool force);
    ZEVO_RESULT releaseAll() { return releaseSounds(true); }
    int deferredCount() const { return mDeferred.count(); }

private:
    System* mSystem = nullptr;
    DynamicArray<Sound*> mDeferred;
};

} // namespace Zevo
