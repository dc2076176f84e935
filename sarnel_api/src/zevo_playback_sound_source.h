// Sounds an instrument instance plays that do not come from a waveform resource: the sound a game hands over
// for a programmer instrument, played once it (or the subsound it names) has opened and handed back to the
// game when the instrument goes.
#pragma once

#include "zevo_common.h"

namespace Zevo {

class EventInstance;
class ProgrammerInstrumentModel;
class Sound;

/// The sound of one instrument instance, owned by it and destroyed with it.
class SoundSource
{
public:
    virtual ~SoundSource() = default;
    /// The sound to play once it can be played (null while it is still opening).
    virtual ZEVO_RESULT readySound(Sound** sound) = 0;
};

/// The sound the event's game supplies for a programmer instrument.
class ProgrammerSoundSource : public SoundSource
{
public:
    /// Asks the event's programmer-sound callback for the sound; without one `*out` is null and the result
    /// ZEVO_OK (the instrument plays nothing).
    static ZEVO_RESULT create(ProgrammerInstrumentModel* instrument, EventInstance* event, SoundSource** out);
    ProgrammerSoundSource(ProgrammerInstrumentModel* instrument, EventInstance* event, Sound* sound, int subsoundIndex);
    /// Hands the sound back through the event's callback.
    ~ProgrammerSoundSource() override;
    ProgrammerSoundSource(const ProgrammerSoundSource&) = delete;
    ProgrammerSoundSource& operator=(const ProgrammerSoundSource&) = delete;
    /// The sound (its subsound when the game named one) once open, set to loop forward so that the
    /// instrument's loop count decides how often it plays.
    ZEVO_RESULT readySound(Sound** sound) override;

private:
    ProgrammerInstrumentModel* mInstrument;
    EventInstance* mParentEvent;
    Sound* mParentSound;
    /// What is played: the parent sound itself for a negative index, else its subsound once fetched.
    Sound* mSubsound;
    int mSubsoundIndex;
};

} // namespace Zevo
