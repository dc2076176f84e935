// The capture record of a finished bank load: which bank (the null id when the load failed), its public
// handle and the load's result. It marks in a command capture the point at which each bank finished loading;
// executing it changes nothing.
#pragma once

#include "zevo_common.h"

namespace Zevo {

class LoadBankFinishedCommand
{
public:
    static const char* name() { return "Playback::loadBankFinished"; }

    /// Writes the call text: the name, then ", " before the id, the handle (unsigned) and the result
    /// (signed). Answers the length the whole text needs without its terminating zero; a shorter buffer
    /// gets a cut, terminated text.
    int writeText(char* buffer, int size) const;
    /// Reads a call text as writeText writes it; 13 for any other text.
    static ZEVO_RESULT parse(const char* text, LoadBankFinishedCommand* out);

    ZEVO_RESULT executeShadow() { return ZEVO_OK; }
    ZEVO_RESULT executeMain() { return ZEVO_OK; }
    /// Both flags of the command contract; the command system asks one of them whether to capture.
    bool isCaptured() const { return true; }
    bool isRecorded() const { return true; }

    ZEVO_GUID mBank = {};
    uint32_t mHandle = 0;
    int32_t mResult = 0;
};

} // namespace Zevo
