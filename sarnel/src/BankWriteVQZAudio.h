#pragma once

#include "zevo_common.h"

#include <set>
#include <string>

namespace Zevo {
class System;
}

// The file names one bank's extraction has written so far, shared by all its containers.
using BankWrittenNames = std::set<std::string>;

// Decodes the sample-bank container that lies `length` bytes at `offset` inside "<bankDir>/<bankFileName>"
// through `system`, and writes one WAV file per sub-sound into "<outDir>/audio" (which must exist) and the
// list "<outDir>/<bankFileName>.<containerIndex>.txt" of their paths relative to `outDir`, one per line.
// `overallSoundIndex` counts the sub-sounds of the whole bank and names those without a name ("%05d").
// Sub-sound names become plain file names inside "audio"; a name the bank already wrote (as listed in
// `writtenNames`, when given) gets "_%05d" with the overall index appended. A path of 256 bytes or more
// is refused with ZEVO_ERR_FILE_BAD. The WAV files are written on threads of the writer's own, each over
// an existing file of that name. Files written before a failure stay on disk; after a file that cannot be
// written nothing more is listed or counted (a file being written beside it may still be written).
ZEVO_RESULT BankWriteVQZAudio(Zevo::System* system, const char* bankDir, const char* bankFileName, const char* outDir,
                              int containerIndex, unsigned int offset, unsigned int length, int* overallSoundIndex,
                              BankWrittenNames* writtenNames = nullptr);

// The file name (without ".wav") a sub-sound's name becomes: "/", "\", ":" and control bytes as "_",
// "", "." and ".." as the overall index in five digits, and "_%05d" appended when already taken.
std::string bankSubSoundFileName(const char* name, int overallSoundIndex, const BankWrittenNames* writtenNames);
