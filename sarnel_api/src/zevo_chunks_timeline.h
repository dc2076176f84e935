// Timeline chunks: "TMLN" with its body "TLNB", its transition regions "TRNS" / "TRAN" (body "TRNB" and the
// transition timeline "TRTL") and its controllers "CTRO".
#pragma once

#include "zevo_riffstream.h"

namespace Zevo {

class TimelineModel;

const uint32_t ID_TMLN = RIFF::fourCC("TMLN");
const uint32_t ID_TLNS = RIFF::fourCC("TLNS");

template <typename Stream> ZEVO_RESULT serializeTimeline(Stream* stream, TimelineModel* timeline);

} // namespace Zevo
