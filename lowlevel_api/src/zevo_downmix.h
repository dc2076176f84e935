// Downmixers that convert the software speaker mode to the output's. The conversions themselves
// belong to the output layer; until it provides them, init refuses (68) and so does every downmix.
#pragma once

#include "zevo_common.h"

namespace Zevo {

class SystemI;

class DownMix
{
public:
    enum Kind
    {
        KIND_PLAIN,
        KIND_PL2,
        KIND_CIRCLE_SURROUND
    };

    explicit DownMix(Kind kind = KIND_PLAIN) : mKind(kind) { }
    virtual ~DownMix() { }

    virtual ZEVO_RESULT init(SystemI* system, unsigned int blockLength, int rate, int inSpeakerMode, int inChannels,
                             int outSpeakerMode, int outChannels, int flags);
    /// Destroys and frees the downmixer.
    ZEVO_RESULT release();

    Kind getKind() const { return mKind; }

private:
    Kind mKind;
};

class DownMixPL2 : public DownMix
{
public:
    DownMixPL2() : DownMix(KIND_PL2) { }
};

class DownMixCircleSurround : public DownMix
{
public:
    DownMixCircleSurround() : DownMix(KIND_CIRCLE_SURROUND) { }
};

} // namespace Zevo
