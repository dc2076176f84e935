#pragma once

#include "zevo_common.h"

#include <QtGlobal>

class QIODevice;

/// Finds, in a built bank file, where its sample-data table's entries start (the "SNDH" chunk of the
/// "PROJ" list, which must hold `offsetCount` entries of 8 bytes) and where the data of its first top-level
/// "SND " chunk starts. Reads only inside the chunks' stated bounds; a bank that breaks them fails.
ZEVO_RESULT findBankSoundInfo(QIODevice& file, int offsetCount, qint64* soundInfoFilePos, qint64* soundChunkFilePos);
